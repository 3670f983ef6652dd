// Present offers and badges: the table of the twenty offers and four badges, the present, the
// confirmation and the purchase.
#include "game/boys/PresentOffer.h"

#include <algorithm>

#include "game/boys/PresentShop.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "game/shell/TapHook.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

namespace {

// Listeners are added and removed under this one tag, so hook, off and Reset must share it.
constexpr const char* kTapTag = "PresentOffer";

// One row of the offers as written below: boy, present, symbol, gate, price.
struct Row {
  int boy;
  int present;
  const char* symbol;
  int gate;
  int price;
};

// Each boy's gates run 2, 3, 4, 5, 5, so his last two presents open at the same level. A gate
// needs a badge with an equal threshold, which the binding rule checks.
constexpr Row kRows[] = {
    {1, 1, "シンボル1093_160", 2, 1000}, {1, 2, "シンボル1094_158", 3, 200},
    {1, 3, "シンボル1095_156", 4, 1500}, {1, 4, "シンボル1096_155", 5, 600},
    {1, 5, "シンボル1097_152", 5, 2000}, {2, 1, "シンボル1231_176", 2, 1200},
    {2, 2, "シンボル1232_175", 3, 600},  {2, 3, "シンボル1233_174", 4, 2000},
    {2, 4, "シンボル1234_173", 5, 2000}, {2, 5, "シンボル1235_172", 5, 600},
    {3, 1, "シンボル1236_192", 2, 100},  {3, 2, "シンボル1237_191", 3, 150},
    {3, 3, "シンボル1238_190", 4, 1000}, {3, 4, "シンボル1239_189", 5, 2000},
    {3, 5, "シンボル1240_188", 5, 800},  {4, 1, "シンボル1241_207", 2, 1000},
    {4, 2, "シンボル1242_206", 3, 500},  {4, 3, "シンボル1243_205", 4, 1000},
    {4, 4, "シンボル1244_204", 5, 800},  {4, 5, "シンボル1245_203", 5, 1500},
};

}  // namespace

const std::vector<PresentOffer::Member>& PresentOffer::members() {
  static const std::vector<Member> table = [] {
    std::vector<Member> out;
    for (const Row& row : kRows) {
      const std::string boy = std::to_string(row.boy);
      // The values follow the field order of Member. Boy 2's present 3 gets the bought key k2p3,
      // the level key k2lev, the label k2b and the visit label k2a.
      out.push_back({row.boy, row.present, row.symbol, row.gate, row.price,
                     "k" + boy + "p" + std::to_string(row.present), "k" + boy + "lev", "k" + boy + "b",
                     "k" + boy + "a"});
    }
    return out;
  }();
  return table;
}

// The gate is tested before the key. With gate 3, level 2 gives Locked even when bought is true,
// and level 3 gives Bought or Available by the key.
PresentOffer::State PresentOffer::stateOf(const Member& member, int64_t level, bool bought) {
  if (level < member.gate) return State::Locked;
  return bought ? State::Bought : State::Available;
}

std::string PresentOffer::priceCaption(int price) {
  return std::to_string(price) + " コイン";
}

PresentOffer::PresentOffer(const Member& member) : member_(member) {
  frameScript(1, [this] { showPresent(); });
  frameScript(2, [this] { confirm(); });
}

// Null when the parent is not a shop; the purchase then skips the sounds and the shop's release
// but still goes through.
PresentShop* PresentOffer::shop() const {
  return dynamic_cast<PresentShop*>(parent());
}

void PresentOffer::hook(Clip* button, void (PresentOffer::*handler)()) {
  hookTap(button, kTapTag, this, handler, true);
}

void PresentOffer::showPresent() {
  stop();
  platform::Store& store = SaveStore(*this);
  // Both fields are set before the button is looked up, because the badge takes its state from
  // them and not from the store.
  lev = readSavedInt(store, member_.levelKey);
  kp = store.getBool(member_.boughtKey);
  if (platform::TextField* field = textField("priceText")) field->text = priceCaption(member_.price);
  Clip* button = instance("p1Btn");
  if (button == nullptr) return;
  if (stateOf(member_, lev, kp) == State::Available) {
    button->alpha = 1;
    hook(button, &PresentOffer::p1BtnClick);
  } else {
    // Locked and Bought look alike on the button; only the badge tells them apart.
    button->alpha = 0.3;
  }
}

void PresentOffer::p1BtnClick() {
  if (currentFrame() != 1) return;
  // The listener is released before the jump, while the offer is still on the frame that holds the
  // button.
  off();
  gotoAndStop(2);
}

void PresentOffer::confirm() {
  stop();
  // This is the balance at opening only. Another offer's confirmation may be open too, so the
  // purchase reads the store again.
  coin = readSavedInt(SaveStore(*this), "coin");
  hook(instance("buyBtn"), &PresentOffer::buyBtnClick);
  hook(instance("cancelBtn"), &PresentOffer::cancelBtnClick);
}

void PresentOffer::buyBtnClick() {
  if (currentFrame() != 2) return;
  PresentShop* owner = shop();
  platform::Store& store = SaveStore(*this);
  // The balance as it stands now: nothing else on the visit screen spends coins, but one truth holds.
  coin = readSavedInt(store, "coin");
  // A balance equal to the price is enough: 1000 coins buy a present of 1000 and leave 0, while
  // 999 are refused. A refusal changes neither the store nor the frame, so the buttons stay armed.
  if (coin < member_.price) {
    if (owner != nullptr) owner->buse();
    return;
  }
  if (owner != nullptr) owner->buyse();
  AppRoot& root = AppRoot::of(*this);
  if (Clip* music = root.instance("bgmc")) music->gotoAndStop(2);
  // The payment and the bought key are both set before the flush, so one write carries them
  // together. With 1500 coins and a price of 600, 900 are stored.
  store.setInt("coin", coin - member_.price);
  store.setBool(member_.boughtKey, true);
  store.flushOrRetryLater();
  Reset();
  if (owner != nullptr) owner->Reset();
  // The present number must be set before the move, since the router on the target label reads it
  // on its first frame to pick the episode.
  root.presentBought(member_.present);
  root.moveTo(member_.label);
}

void PresentOffer::cancelBtnClick() {
  if (currentFrame() != 2) return;
  if (Clip* button = instance("cancelBtn")) button->gotoAndStop("off");
  Reset();
  // Returning to frame 1 runs showPresent again, which reads the level and key afresh and arms the
  // present button that p1BtnClick released.
  gotoAndStop(1);
}

// The shop also calls this for each of its offers when it closes or a purchase ends, whether or
// not the button was armed.
void PresentOffer::off() {
  if (Clip* button = child("p1Btn")) button->removeTouch(platform::TouchType::Tap, kTapTag);
}

void PresentOffer::Reset() {
  for (const char* name : {"cancelBtn", "buyBtn"}) {
    if (Clip* button = child(name)) button->removeTouch(platform::TouchType::Tap, kTapTag);
  }
}

// ---------------------------------------------------------------------------------------------------
// Badges

const std::vector<PresentBadge::Member>& PresentBadge::members() {
  static const std::vector<Member> table = {
      {"シンボル1211_161", 2},
      {"シンボル1212_159", 3},
      {"シンボル1253_157", 4},
      {"シンボル1254_153", 5},
  };
  return table;
}

PresentBadge::PresentBadge(const Member& member) : member_(member) {
  frameScript(1, [this] { show(); });
  frameScript(2, [this] { stop(); });
  frameScript(3, [this] { stop(); });
}

void PresentBadge::show() {
  stop();
  const auto* offer = dynamic_cast<const PresentOffer*>(parent());
  // With threshold 4, level 3 stays on frame 1, and level 4 goes to frame 2, or to frame 3 once
  // bought. This agrees with stateOf only while the threshold equals the offer's gate.
  if (offer == nullptr || offer->lev < member_.threshold) return;
  gotoAndStop(offer->kp ? 3 : 2);
}

}  // namespace game
