// Shop panels: the table of the three panels, the price table, and buying, upgrading and choosing.
#include "game/floor/ShopPanel.h"

#include <algorithm>

#include "game/floor/ShopFloor.h"
#include "game/floor/ShopWindow.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "game/shell/TapHook.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

namespace {
// Runs the shop window's panels from one table: frame scripts set a panel up, and tap handlers act
// on it. The stored level decides what a panel shows, so a sold shop starts on its offer frame and
// moves to "buy" once owned. A purchase takes the price from the floor's live balance, stores
// level and balance together, then sets the panel up again from the store. Changing the shop in
// use leaves the floor and goes through "init". A refused purchase plays "husoku" with the taps
// unhooked until the last frame returns the panel to its working frame.
constexpr const char* kTapTag = "ShopPanel";
// Every button a panel hooks, wherever it sits.
constexpr const char* kButtons[] = {"setBtn", "buyBtn", "cmwind_btn", "cmwind2btn"};
}  // namespace

const std::vector<ShopPanel::Member>& ShopPanel::members() {
  // The third row's level key is empty because the placeholder's frame never reads a level. The
  // close button named here serves the "buy" frame; the offer frame hooks cmwind_btn itself, so
  // shop 2 closes through a different button once it is owned.
  static const std::vector<Member> table = {
      {1, "シンボル821_49", "car1lev", Kind::Owned, true, "cmwind_btn"},
      {2, "シンボル819_52", "car2lev", Kind::Sold, false, "cmwind2btn"},
      {3, "シンボル822_53", "", Kind::Placeholder, false, "cmwind_btn"},
  };
  return table;
}

int ShopPanel::upgradePrice(int level) {
  if (level <= 1) return 2000;
  if (level == 2) return 4000;
  // 0 means there is nothing left to buy: setup() hides the upgrade group and levupBtnClick()
  // stops on it.
  return 0;
}

// Works out price and frames from the stored level alone. A sold shop stored at 1 gives level 1,
// price 2000, meFrame 1 and pictureFrame 2; a shop owned from the start and stored at 0 gives
// level 1, price 2000 and pictureFrame 1. A placeholder would count as owned, so callers must not
// ask for one.
ShopState ShopPanel::stateOf(const Member& member, int64_t storedLevel) {
  ShopState state;
  if (member.kind == Kind::Sold && storedLevel < 1) {
    state.price = kShopPrice;
    state.pictureFrame = 1;
    return state;
  }
  // A shop owned from the start is at level 1 at least, whatever its key says.
  state.owned = true;
  state.level = static_cast<int>(std::clamp<int64_t>(storedLevel, 1, kMaxLevel));
  state.price = upgradePrice(state.level);
  state.meFrame = state.level;
  // A sold shop's pictures start with the truck on sale.
  state.pictureFrame = member.kind == Kind::Sold ? state.level + 1 : state.level;
  return state;
}

// Both keys are set before the single flush, so the new level and the reduced balance go out
// together. The balance must be read after the payment.
void ShopPanel::storePurchase(platform::Store& store, const Member& member, int newLevel, int balance) {
  store.setInt(member.levelKey, newLevel);
  store.setInt("coin", balance);
  store.flushOrRetryLater();
}

ShopPanel::ShopPanel(const Member& member) : member_(member) {
  switch (member_.kind) {
    case Kind::Owned:
      frameScript("buy", [this] { working(); });
      break;
    case Kind::Sold:
      frameScript(1, [this] { offerShop(); });
      frameScript("buy", [this] { working(); });
      break;
    case Kind::Placeholder:
      frameScript(1, [this] { placeholder(); });
      break;
  }
}

void ShopPanel::onCreated() {
  // The last frame ends the refusal animation. A placeholder sells nothing, so it gets no such
  // script.
  if (member_.kind != Kind::Placeholder) frameScript(totalFrames(), [this] { refused(); });
}

ShopWindow* ShopPanel::window() const {
  return dynamic_cast<ShopWindow*>(parent());
}

ShopFloor* ShopPanel::floor() const {
  return AppRoot::of(*this).instanceAs<ShopFloor>("game");
}

void ShopPanel::sound(const char* name) {
  if (platform::Sound* out = stage().services().sound) out->playEffect(name);
}

void ShopPanel::hook(Clip* button, void (ShopPanel::*handler)()) {
  hookTap(button, kTapTag, this, handler, true);
}

void ShopPanel::unhookAll() {
  for (const char* name : kButtons) {
    // No panel state has all of these buttons, so a missing one is skipped.
    if (Clip* button = child(name)) button->removeTouch(platform::TouchType::Tap, kTapTag);
  }
  // The upgrade button sits inside the group "bt", out of reach of the loop above.
  if (Clip* group = child("bt")) {
    if (Clip* button = group->child("levupBtn")) button->removeTouch(platform::TouchType::Tap, kTapTag);
  }
}

// ---------------------------------------------------------------------------------------------------
// Frames

void ShopPanel::offerShop() {
  stop();
  refusing_ = false;
  platform::Store& store = SaveStore(*this);
  coin = static_cast<int>(readSavedInt(store, "coin"));
  const ShopState state = stateOf(member_, readSavedInt(store, member_.levelKey));
  if (state.owned) {
    // The "buy" frame's script does the rest of the set-up, so nothing of the offer may be hooked
    // here.
    gotoAndStop("buy");
    return;
  }
  level = 0;
  price = state.price;
  if (ShopWindow* shown = window()) {
    if (Clip* picture = shown->instance("shopMc")) picture->gotoAndStop(state.pictureFrame);
  }
  if (platform::TextField* field = textField("scoreTextField")) field->text = std::to_string(price);
  hook(instance("buyBtn"), &ShopPanel::buyBtnClick);
  hook(instance("cmwind_btn"), &ShopPanel::closeClick);
}

void ShopPanel::working() {
  stop();
  refusing_ = false;
  // The truck's price belongs to the offer frame only.
  if (platform::TextField* field = textField("scoreTextField")) field->text.clear();
  price = 0;
  setup();
  if (Clip* group = instance("bt")) hook(group->instance("levupBtn"), &ShopPanel::levupBtnClick);
  hook(instance(member_.closeButton), &ShopPanel::closeClick);
}

void ShopPanel::setup() {
  platform::Store& store = SaveStore(*this);
  coin = static_cast<int>(readSavedInt(store, "coin"));
  const int64_t inUse = readSavedInt(store, "car");
  // Shops are numbered from 1, so 0 matches no panel and leaves the use button enabled.
  car = inUse >= 1 && inUse <= 3 ? static_cast<int>(inUse) : 0;  // 0: no shop of the window in use
  const ShopState state = stateOf(member_, readSavedInt(store, member_.levelKey));
  level = state.level;
  price = state.price;
  if (Clip* display = instance("me")) display->gotoAndStop(state.meFrame);
  if (ShopWindow* shown = window()) {
    if (Clip* picture = shown->instance("shopMc")) picture->gotoAndStop(state.pictureFrame);
  }
  Clip* group = instance("bt");
  if (group != nullptr) {
    // At the top level the price is 0, which hides the whole upgrade group.
    group->visible = price > 0;
    if (platform::TextField* field = group->textField("scoreTextField")) field->text = std::to_string(price);
  }
  if (Clip* use = instance("setBtn")) {
    // The shop in use cannot be chosen again: its use button is dimmed and takes no tap.
    if (car == member_.car) {
      use->alpha = 0.3;
      use->removeTouch(platform::TouchType::Tap, kTapTag);
    } else {
      use->alpha = 1;
      hook(use, &ShopPanel::setBtnClick);
    }
  }
}

void ShopPanel::placeholder() {
  stop();
  hook(instance("cmwind_btn"), &ShopPanel::closeClick);
}

void ShopPanel::refused() {
  refusing_ = false;
  // Ownership is read again from the store, so one script serves refusals from both the offer and
  // the "buy" frame.
  const bool owned = stateOf(member_, readSavedInt(SaveStore(*this), member_.levelKey)).owned;
  if (owned) {
    gotoAndStop("buy");
  } else {
    gotoAndStop(1);
  }
}

void ShopPanel::refuse() {
  sound("buSE");
  // Even the close button is unhooked; the frame shown after the animation hooks its own buttons
  // again.
  unhookAll();
  refusing_ = true;
  // The animation covers the panel; the truck's price comes back with its offer frame.
  if (platform::TextField* field = textField("scoreTextField")) field->text.clear();
  gotoAndPlay("husoku");
}

// ---------------------------------------------------------------------------------------------------
// Buttons

void ShopPanel::levupBtnClick() {
  if (refusing_ || currentLabel() != "buy") return;
  if (member_.pressesUpgrade) {
    if (Clip* group = instance("bt")) {
      if (Clip* button = group->instance("levupBtn")) button->gotoAndPlay("off");
    }
  }
  if (price <= 0) return;  // the top level has nothing to buy
  ShopFloor* shopFloor = floor();
  if (shopFloor == nullptr) return;
  // The live balance pays: coins earned since the panel was set up are not lost.
  coin = shopFloor->coins();
  if (!shopFloor->pay(price)) {
    refuse();
    return;
  }
  // With 2500 live coins and 50 in flight, an upgrade at 2000 leaves 500 live and stores 550.
  storePurchase(SaveStore(*this), member_, level + 1, shopFloor->savedCoins());
  sound("tyaSE");
  if (car == member_.car) {
    // The shop in use: the floor is rebuilt at the new level through the start-up router.
    unhookAll();
    // The new level is already stored by now, and the floor reads it when it is entered again.
    shopFloor->Reset();
    AppRoot::of(*this).moveTo("init");
    return;
  }
  // Reads the stored level back, so a shop just raised from 1 to 2 now shows 4000.
  setup();
}

void ShopPanel::buyBtnClick() {
  if (refusing_ || member_.kind != Kind::Sold || currentFrame() != 1) return;
  ShopFloor* shopFloor = floor();
  if (shopFloor == nullptr) return;
  coin = shopFloor->coins();
  if (!shopFloor->pay(price)) {
    refuse();
    return;
  }
  sound("tyaSE");
  // Must come before the jump to "buy", whose script reads the level to set up the panel. The key
  // `car` is untouched: buying a shop does not put it in use.
  storePurchase(SaveStore(*this), member_, 1, shopFloor->savedCoins());
  unhookAll();
  gotoAndStop("buy");
}

void ShopPanel::setBtnClick() {
  if (refusing_ || currentLabel() != "buy" || car == member_.car) return;
  if (Clip* use = instance("setBtn")) use->gotoAndPlay("off");
  platform::Store& store = SaveStore(*this);
  // Stored before the move to "init", because the floor rebuilds itself from the store on entry.
  store.setInt("car", member_.car);
  store.flushOrRetryLater();
  unhookAll();
  if (ShopFloor* shopFloor = floor()) shopFloor->Reset();
  AppRoot::of(*this).moveTo("init");
}

void ShopPanel::closeClick() {
  if (refusing_) return;
  for (const char* name : {"cmwind_btn", "cmwind2btn"}) {
    // Which close button exists depends on the panel and its frame, so both names are tried.
    if (Clip* button = child(name)) button->gotoAndPlay("off");
  }
  unhookAll();
  if (ShopWindow* shown = window()) shown->Reset();
}

}  // namespace game
