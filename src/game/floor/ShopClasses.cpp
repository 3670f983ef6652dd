// Binds the shop window's classes to their symbols in the asset library (data/assets/shops.json), each
// with the wiring its code relies on: the instances it reaches on which frames, and the labels it moves
// clips to.
#include <memory>
#include <string>

#include "game/floor/ShopPanel.h"
#include "game/floor/ShopWindow.h"
#include "game/shell/AppRoot.h"
#include "game/shell/HaltingClip.h"
#include "game/shell/PressButton.h"

namespace game {

namespace {

// The frame of AppRoot that shows the floor and the window over it.
constexpr const char* kFloorLabel = "game";

// The shop window's art: the paging buttons, the panels' buttons and the pictures that only their
// hosts move.
constexpr const char* kWindow = "シンボル814_45";
constexpr const char* kPageButton[] = {"ショップ_左", "ショップ_右"};
constexpr const char* kUpgradeGroup = "ショップ_レベルアップ枠";
constexpr const char* kUpgradeButton = "ショップ_レベルアップ";
constexpr const char* kUseButton = "ショップ_使う";
constexpr const char* kCloseButton = "ショップ_とじる";

// The shop window: its paging buttons, its pages with the indicator and the picture, and the floor
// and coin display it reaches on AppRoot.
platform::Wiring windowWiring() {
  platform::Wiring w;
  for (const char* name : {"leftBtn", "rightBtn"}) w.instances.push_back({"2", name, ""});
  for (int page = 1; page <= ShopWindow::kPages; ++page) {
    const std::string label = ShopWindow::pageLabel(page);
    w.labels.push_back({label, ""});
    w.instances.push_back({label, "ss", ""});
  }
  for (const char* button : kPageButton) w.labels.push_back({"off", button});
  w.instances.push_back({kFloorLabel, "game", kRootSymbol});
  w.instances.push_back({kFloorLabel, "bar1", kRootSymbol});
  return w;
}

// A shop panel: the buttons of its frames, the window's shop picture on its page, the floor, and the
// labels of its states, of its buttons' presses and AppRoot's "init".
platform::Wiring panelWiring(const ShopPanel::Member& m) {
  platform::Wiring w;
  w.labels.push_back({"off", kCloseButton});
  if (m.kind == ShopPanel::Kind::Placeholder) {
    w.instances.push_back({"1", "cmwind_btn", ""});
    w.instances.push_back({kFloorLabel, "game", kRootSymbol});
    return w;
  }
  const std::string page = ShopWindow::pageLabel(m.car);
  w.labels.insert(
      w.labels.end(),
      {{"buy", ""}, {"husoku", ""}, {"off", kUpgradeButton}, {"off", kUseButton}, {"init", kRootSymbol}});
  for (const char* name : {"me", "bt", "setBtn"}) w.instances.push_back({"buy", name, ""});
  w.instances.push_back({"buy", m.closeButton, ""});
  if (m.kind == ShopPanel::Kind::Sold) {
    w.instances.push_back({"1", "buyBtn", ""});
    w.instances.push_back({"1", "cmwind_btn", ""});
  }
  w.instances.push_back({"1", "levupBtn", kUpgradeGroup});
  w.instances.push_back({page, "shopMc", kWindow});
  w.instances.push_back({kFloorLabel, "game", kRootSymbol});
  return w;
}

}  // namespace

void registerShopClasses(platform::ClassRegistry& registry) {
  registry.bind<ShopWindow>(kWindow, windowWiring());
  for (const ShopPanel::Member& m : ShopPanel::members()) {
    registry.bind(
        m.symbol, [&m] { return std::make_unique<ShopPanel>(m); }, panelWiring(m));
  }
  for (const char* button : kPageButton) PressButton::bind(registry, button, "ClickSE");
  for (const char* button : {kUpgradeButton, kUseButton, kCloseButton}) {
    PressButton::bind(registry, button, "ClickSE");
  }
  // Each truck has its own picture clip (the pages place one each under the one name shopMc).
  for (const char* picture :
       {"ショップ_ページ", "ショップ_絵", "ショップ_絵2", "ショップ_絵3", "ショップ_レベル"}) {
    registry.bind<HaltingClip>(picture);
  }
}

}  // namespace game
