// Present shops: the table of the four shops, opening and closing.
#include "game/boys/PresentShop.h"

#include "game/boys/PresentOffer.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "platform/Stage.h"

namespace game {

namespace {
constexpr const char* kTapTag = "PresentShop";
}  // namespace

const std::vector<PresentShop::Member>& PresentShop::members() {
  static const std::vector<Member> table = {
      {1, "シンボル798_151"},
      {2, "シンボル953_171"},
      {3, "シンボル985_187"},
      {4, "シンボル1017_202"},
  };
  return table;
}

PresentShop::PresentShop(const Member& member) : member_(member) {
  frameScript(1, [this] { stop(); });
  frameScript(2, [this] { open(); });
}

void PresentShop::open() {
  stop();
  // The floor saved its coins when the boy was swiped, so the stored balance is current.
  coin = static_cast<int>(readSavedInt(SaveStore(*this), "coin"));
  if (Clip* display = instance("bar1")) {
    if (platform::TextField* field = display->textField("scoreTextField")) field->text = std::to_string(coin);
  }
  if (Clip* back = instance("backBtn")) {
    back->addTouch(platform::TouchType::Tap, kTapTag,
                   [this](const platform::TouchEvent&) { backBtnClick(); });
  }
}

void PresentShop::Reset() {
  if (currentFrame() != 2) return;  // the back button exists on the open frame only
  if (Clip* back = instance("backBtn")) back->removeTouch(platform::TouchType::Tap, kTapTag);
  for (int present = 1; present <= kOffers; ++present) {
    if (auto* offer = instanceAs<PresentOffer>(offerName(present))) offer->off();
  }
}

std::string PresentShop::offerName(int present) {
  return "p" + std::to_string(present);
}

void PresentShop::buyse() {
  if (platform::Sound* out = stage().services().sound) out->playEffect("tyaSE");
}

void PresentShop::buse() {
  if (platform::Sound* out = stage().services().sound) out->playEffect("buSE");
}

void PresentShop::backBtnClick() {
  Reset();
  gotoAndStop(1);
}

}  // namespace game
