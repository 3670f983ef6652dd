// Binds the shop floor's classes to their symbols in the asset library (data/assets/floor.json), each
// with the wiring its code relies on: the instances it reaches on which frames, and the labels it moves
// clips to. The start-up check holds these against the library.
#include "game/floor/FloorClasses.h"

#include <memory>
#include <string>

#include "game/floor/CoinPop.h"
#include "game/floor/Customer.h"
#include "game/floor/DayButton.h"
#include "game/floor/FloorBackground.h"
#include "game/floor/RushEffect.h"
#include "game/floor/ShopFloor.h"
#include "game/floor/ShopLevel.h"
#include "game/floor/ShopWindow.h"
#include "game/floor/VisitingBoy.h"
#include "game/shell/AppRoot.h"
#include "game/shell/HaltingClip.h"
#include "game/shell/PressButton.h"

namespace game {

namespace {

using Instance = platform::Wiring::Instance;
using Label = platform::Wiring::Label;

// The frame of AppRoot that shows the floor, its buttons and its panels.
constexpr const char* kFloorLabel = "game";
// The counter's symbol, whose hit box the customers test against.
constexpr const char* kCounter = "カウンター";

// The floor: its own instances on its running frame 2, AppRoot's on "game" (buttons, coin display,
// effects, panels, music players), the press animation of the three buttons that have one, the
// background's shop pages and AppRoot's album label.
platform::Wiring floorWiring() {
  platform::Wiring w;
  for (const char* name : {"bg", "dBox", "iconad"}) w.instances.push_back({"2", name, ""});
  for (const char* name :
       {"bar1", "dayBtn", "movead", "cusBtn", "albumBtn", "setupBtn", "eff", "eff2", "shopwin", "setup",
        "movew", "dayw", "movedou", "rebdou", "cm1", "bgmc", "bgmc3"}) {
    w.instances.push_back({kFloorLabel, name, kRootSymbol});
  }
  for (const char* skin : {"cusBtnSkin", "albumBtnSkin", "setupBtnSkin"}) w.labels.push_back({"off", skin});
  for (int car = 1; car <= 3; ++car) w.labels.push_back({std::string(ShopLevel::shop(car)->page), "背景_14"});
  w.labels.push_back({"album", kRootSymbol});
  return w;
}

// An actor: its art and hit box on frame 1, and the art's walking and standing poses.
platform::Wiring actorWiring(std::string_view art) {
  platform::Wiring w;
  w.instances = {{"1", "app", ""}, {"1", "hitMc", ""}};
  w.labels = {{"lm", std::string(art)}, {"ls", std::string(art)}};
  return w;
}

}  // namespace

void registerFloorClasses(platform::ClassRegistry& registry) {
  registry.bind<ShopFloor>("ゲーム画面_39", floorWiring());

  platform::Wiring background;
  for (int car = 1; car <= 3; ++car) {
    const ShopRow& shop = *ShopLevel::shop(car);
    background.instances.push_back({std::string(shop.page), "shopMc", ""});
    for (const char* level : {"level1", "level2", "level3"}) {
      background.labels.push_back({level, "shop" + std::to_string(car) + "Pic"});
    }
  }
  registry.bind<FloorBackground>("背景_14", std::move(background));

  registry.bind<DayButton>("シンボル896_43", {{}, {{"2", "ten", ""}, {kFloorLabel, "game", kRootSymbol}}});

  // Customers also reach the counter's hit box.
  for (const char* look : {"kare1", "kare2"}) {
    platform::Wiring w = actorWiring(std::string(look) + "Art");
    w.instances.push_back({"1", "hitMc", kCounter});
    registry.bind<Customer>(std::string(look) + "Mc", std::move(w));
  }
  // A boy also stops the main music and takes AppRoot to his first meeting or his visit screen.
  for (int number = 1; number <= VisitingBoy::kBoys; ++number) {
    const BoyRow& boy = VisitingBoy::row(number);
    platform::Wiring w = actorWiring(boy.art);
    w.instances.push_back({kFloorLabel, "bgmc", kRootSymbol});
    w.labels.push_back({std::string(boy.storyLabel), kRootSymbol});
    w.labels.push_back({std::string(boy.visitLabel), kRootSymbol});
    registry.bind(
        std::string(boy.symbol), [&boy] { return std::make_unique<VisitingBoy>(boy); }, std::move(w));
  }
  registry.bind<CoinPop>("coinMc");

  // Pictures that only their hosts move: actors' art, shop pictures, the counter.
  for (const char* symbol :
       {"kare1Art", "kare2Art", "k1Art", "k2Art", "k3Art", "k4Art", "shop1Pic", "shop2Pic", "shop3Pic"}) {
    registry.bind<HaltingClip>(symbol);
  }

  registry.bind<RushEffect>("rushOverlay");

  registerShopClasses(registry);

  // The floor's buttons with a press animation; the rush button has none and needs no class.
  PressButton::bind(registry, "cusBtnSkin", "ClickSE");
  PressButton::bind(registry, "albumBtnSkin", "ClickSE");
  PressButton::bind(registry, "setupBtnSkin", "ClickSE");
}

}  // namespace game
