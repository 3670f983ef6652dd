// The coin pop's credit.
#include "game/floor/CoinPop.h"

#include "game/floor/ShopFloor.h"
#include "platform/Services.h"
#include "platform/Stage.h"

namespace game {

CoinPop::CoinPop() {
  frameScript(kCreditFrame, [this] { credit(); });
}

void CoinPop::credit() {
  stop();
  if (platform::Sound* sound = stage().services().sound) sound->playEffect("tyaSE");
  // Needs the parent, so it comes before discard(); under a parent that is no ShopFloor nothing is
  // added, yet the pop still ends as credited.
  if (auto* floor = dynamic_cast<ShopFloor*>(parent())) floor->creditCoinPop();
  credited = true;
  discard();
}

}  // namespace game
