// Binds the shop floor's classes to their symbols in the asset library (data/assets/floor.json).
#include <memory>

#include "game/Game.h"
#include "game/floor/CoinPop.h"
#include "game/floor/Customer.h"
#include "game/floor/DayButton.h"
#include "game/floor/FloorBackground.h"
#include "game/floor/PlaceholderPanel.h"
#include "game/floor/ShopFloor.h"
#include "game/floor/VisitingBoy.h"
#include "game/shell/HaltingClip.h"
#include "game/shell/PressButton.h"

namespace game {

void registerFloorClasses(platform::ClassRegistry& registry) {
  registry.bind<ShopFloor>("ゲーム画面_39");
  registry.bind<FloorBackground>("背景_14");
  registry.bind<DayButton>("シンボル896_43");
  registry.bind<Customer>("kare1Mc");
  registry.bind<Customer>("kare2Mc");
  for (int number = 1; number <= VisitingBoy::kBoys; ++number) {
    const BoyRow& boy = VisitingBoy::row(number);
    registry.bind(std::string(boy.symbol), [&boy] { return std::make_unique<VisitingBoy>(boy); });
  }
  registry.bind<CoinPop>("coinMc");

  // Pictures that only their hosts move: actors' art, shop pictures, the counter, the icon advert.
  for (const char* symbol : {"kare1Art", "kare2Art", "k1Art", "k2Art", "k3Art", "k4Art", "shop1Pic",
                             "shop2Pic", "shop3Pic", "シンボル191_41"}) {
    registry.bind<HaltingClip>(symbol);
  }

  // The panels over the floor, on their closed frame 1 until their own screens are bound.
  for (const char* symbol :
       {"シンボル814_45", "シンボル859_66", "シンボル767_63", "シンボル900_74", "シンボル189_62"}) {
    registry.bind(symbol, [] { return std::make_unique<PlaceholderPanel>(PlaceholderPanel::Kind{}); });
  }
  for (const char* symbol : {"シンボル1259_78", "シンボル1255_75"}) {
    registry.bind(symbol, [] {
      return std::make_unique<PlaceholderPanel>(PlaceholderPanel::Kind{true, false});
    });
  }
  for (const char* symbol : {"rushOverlay", "シンボル1055_55"}) {
    registry.bind(symbol, [] {
      return std::make_unique<PlaceholderPanel>(PlaceholderPanel::Kind{false, true});
    });
  }

  // The floor's buttons with a press animation; the rush button has none and needs no class.
  PressButton::bind(registry, "cusBtnSkin", "ClickSE");
  PressButton::bind(registry, "albumBtnSkin", "ClickSE");
  PressButton::bind(registry, "setupBtnSkin", "ClickSE");
}

}  // namespace game
