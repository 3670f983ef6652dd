// The shop floor: entry and set-up, the main loop, spawning, saving and pausing, the buttons, the
// banner and the video reward.
#include "game/floor/ShopFloor.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "game/floor/CoinPop.h"
#include "game/floor/DayButton.h"
#include "game/floor/FloorActor.h"
#include "game/floor/OfflineArrivals.h"
#include "game/floor/ShopLevel.h"
#include "game/floor/VisitCharges.h"
#include "game/floor/VisitingBoy.h"
#include "game/shell/AppRoot.h"
#include "game/shell/MusicPlayer.h"
#include "game/shell/SavedValues.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

namespace {

// Where new actors appear and where coin pops play.
constexpr double kCustomerX = 750, kBoyX = 800, kSpawnTop = 550, kSpawnRows = 200;
constexpr double kCoinX = 356, kCoinY = 380;
// A boy is tried once this many boy ticks (seconds) have passed.
constexpr int kBoyTicks = 5;
// The rush ends once its tick count exceeds this.
constexpr int kRushTicks = 10;
// Spawn intervals in spawn ticks: normal, with no charge at entry, during a rush.
constexpr int kSpawnNormal = 60, kSpawnNoCharge = 120, kSpawnRush = 3;
// The video request waits this long after the last day-skip video.
constexpr int64_t kDaySkipCooldown = 1800;
// AppRoot's panels over the floor, each closed on its frame 1.
constexpr const char* kPanels[] = {"shopwin", "setup", "movew", "dayw", "movedou", "rebdou", "launch", "cm1"};

// What a save point writes for a stored field.
enum class Saved {
  Never,   // read on entry only; others write it (the recharge clock, the shop in use)
  Field,   // the field as it stands
  Now,     // the time of the save, in whole seconds
  Actors,  // the number of actors on the floor, a visiting boy included
  Earned,  // the balance with the coins of the coin pops still in flight
};

// One stored field of the floor: its key, the field it is read into and what a save writes to it.
// Every key is a whole-number key of the store, read into its range by the one checked reader.
struct StoredField {
  const char* key;
  std::variant<int ShopFloor::*, int64_t ShopFloor::*> field;
  Saved saved;
};

}  // namespace

// Names the floor's private fields for the table of its stored fields (the floor befriends it).
struct ShopFloorStoredFields {
  static const StoredField kRows[];
};

// The floor's stored fields, read by every entry and written by every save point. Keys written
// elsewhere (the first entry's `oldtime`, `coldt` and `kpkp` by the recount, `coin` by the shop
// button) are written with these same keys.
const StoredField ShopFloorStoredFields::kRows[] = {
    {"coldt", &ShopFloor::coldt, Saved::Never},   {"count", &ShopFloor::count, Saved::Field},
    {"oldtime", &ShopFloor::oldt1, Saved::Now},   {"num", &ShopFloor::num1, Saved::Actors},
    {"cp", &ShopFloor::cp, Saved::Field},         {"car", &ShopFloor::car, Saved::Never},
    {"coin", &ShopFloor::coin, Saved::Earned},    {"cmc", &ShopFloor::cmc, Saved::Field},
    {"kpkp", &ShopFloor::charges_, Saved::Field},
};

namespace {

const auto& kStoredFields = ShopFloorStoredFields::kRows;

// The saturated sum of a field and an amount, kept within 0..max.
int addWithin(int field, int64_t amount, int64_t max) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(field) + amount, 0, max));
}

}  // namespace

ShopFloor::ShopFloor() {
  // Frame 1 shows for one frame; the floor's entry runs on frame 2.
  frameScript(2, [this] { enter(); });
}

AppRoot& ShopFloor::root() const {
  return AppRoot::of(*this);
}

platform::Clip* ShopFloor::rootInstance(std::string_view name) const {
  return root().instance(name);
}

double ShopFloor::random() const {
  platform::Random* source = stage().services().random;
  return source != nullptr ? source->next() : 0.0;
}

int64_t ShopFloor::now() const {
  return stage().clock().nowSeconds();
}

// ---------------------------------------------------------------------------------------------------
// Entry

void ShopFloor::enter() {
  stop();
  hookApp(true);
  appid = stage().services().appId;
  so = &SaveStore(*this);
  metrics = ScreenMetrics::read(*so);
  swv.create(WebAdvert::banner(metrics));

  fruitMcList.clear();
  color_transform = {1, 0.5, 0.2};
  color = {};
  parentObject = &root();
  fruitTime = 100;
  ttime = OfflineArrivals::kSecondsPerArrival;
  esp = kSpawnNormal;
  kpc = VisitCharges::kPeriod;
  cflag = false;
  flagad = false;
  chaflag = 0;
  dBox = instance("dBox");
  bar1_ = rootInstance("bar1");

  SetUP();
  hookVideo(true);
  hookButtons(true, {"movead", "dayBtn"});
  bst_timer = std::make_unique<platform::Timer>(*this, 1000);
  charatimer = std::make_unique<platform::Timer>(*this, 1000);
  charatimer->onTick([this] { charatimerHandler(); });
  charatimer->start();
  fruit_timer = std::make_unique<platform::Timer>(*this, fruitTime);
  fruit_timer->onTick([this] { fruitTimerHandler(); });
  fruit_timer->start();
  addEnterFrame("displayListDepthOrder", [this] { displayListDepthOrder(); });
  hookButtons(true, {"cusBtn", "albumBtn", "setupBtn"});
  // Entered while the app is in the background (the tap or timer that brought the floor came after
  // the deactivate): save and pause now, as that deactivate would have, so the activate adds only the
  // arrivals since this save to the crowd just made.
  if (!stage().active()) pauseControl();
}

void ShopFloor::SetUP() {
  // Layout: the coin display at the top, the three bottom buttons above the visible bottom edge.
  if (bar1_) bar1_->y = metrics.pad < 1.5 ? 45 : -(metrics.marginAbove - 45);
  for (const char* name : {"cusBtn", "albumBtn", "setupBtn"}) {
    if (platform::Clip* button = rootInstance(name)) button->y = metrics.bottomY(167);
  }

  loadFields();

  carlev = 0;
  readShop();
  maxFruitCount = ShopLevel::cap(carlev);
  coinsPerCustomer_ = ShopLevel::pay(carlev);

  if (oldt1 == 0) {
    // The first entry ever: the floor opens full.
    so->setInt("oldtime", now());
    so->flushOrRetryLater();
    fruitSet(maxFruitCount);
  } else {
    fruitSet(OfflineArrivals::onEntry(num1, oldt1, now(), maxFruitCount, ttime));
    cuSet();
  }

  if (charges_ >= 1) {
    tint(color);
  } else {
    esp = kSpawnNoCharge;
    tint(color_transform);
  }
  cmc = addWithin(cmc, 1, kMaxCount);  // stored at the next save point
}

void ShopFloor::readShop() {
  const ShopRow* shop = ShopLevel::shop(car);
  if (shop == nullptr) return;
  // Any level reads as one of the three (below 1 as 1, above 3 as 3); only its int range is kept here.
  carlev = static_cast<int>(readSavedInt(*so, shop->levelKey));
  if (platform::Clip* bg = instance("bg")) bg->gotoAndStop(shop->page);
}

void ShopFloor::loadFields() {
  // A save is outside input: each value is read into its key's range (the table of saved values),
  // and one that was not usable as it stood is reported once and stored again as read, with one
  // flush, so every later reader sees that value.
  std::vector<std::string_view> keys;
  for (const StoredField& stored : kStoredFields) keys.push_back(stored.key);
  const std::vector<int64_t> values = readSavedInts(*so, keys, now());
  for (size_t i = 0; i < keys.size(); ++i) {
    // Every range lies within the field's type.
    std::visit(
        [&](auto field) {
          this->*field = static_cast<std::remove_reference_t<decltype(this->*field)>>(values[i]);
        },
        kStoredFields[i].field);
  }
}

int64_t ShopFloor::reread(std::string_view key) {
  return readSavedInt(*so, key, now());
}

void ShopFloor::saveFields() {
  for (const StoredField& stored : kStoredFields) {
    int64_t value = 0;
    switch (stored.saved) {
      case Saved::Never:
        continue;
      case Saved::Field:
        value = std::visit([&](auto field) { return static_cast<int64_t>(this->*field); }, stored.field);
        break;
      case Saved::Now:
        value = now();
        break;
      case Saved::Actors:
        value = static_cast<int64_t>(fruitMcList.size());
        break;
      case Saved::Earned:
        value = savedCoins();
        break;
    }
    so->setInt(stored.key, value);
  }
  so->flushOrRetryLater();
}

void ShopFloor::carset() {
  car = static_cast<int>(reread("car"));
  readShop();
  if (carlev >= 1 && carlev <= 3) maxFruitCount = ShopLevel::cap(carlev);
}

// ---------------------------------------------------------------------------------------------------
// Visit charges and arrivals

void ShopFloor::cuSet() {
  coldt = reread("coldt");
  const ChargeRecount recount = VisitCharges::recount(charges_, coldt, now(), kpc);
  charges_ = recount.charges;
  // The moved clock goes with the charges it gave in one flush: stored apart, a kill between the two
  // would keep the clock and lose the charges.
  if (recount.clockMoved) so->setInt("coldt", recount.coldt);
  so->setInt("kpkp", charges_);
  so->flushOrRetryLater();
}

void ShopFloor::AddSet() {
  oldt1 = reread("oldtime");
  num1 = static_cast<int>(reread("num"));
  // The save was made of the crowd still on the floor; the arrivals never take it past the cap.
  const int room = std::max(0, maxFruitCount - static_cast<int>(fruitMcList.size()));
  fruitSet(std::min(OfflineArrivals::onResume(num1, oldt1, now(), maxFruitCount, ttime), room));
}

void ShopFloor::recharge() {
  coldt = reread("coldt");
  const int64_t tt = now() - coldt;
  const int64_t ctime = VisitCharges::secondsToNext(tt, kpc);
  if (VisitCharges::chargeDue(tt, chaflag, kpc)) {
    // The charge goes with its clock in one flush: stored apart, a kill between the two would move
    // the clock and lose the charge.
    const ChargeRecount next = VisitCharges::periodEnded(charges_, coldt, kpc);
    charges_ = next.charges;
    so->setInt("coldt", next.coldt);
    so->setInt("kpkp", charges_);
    so->flushOrRetryLater();
    chaflag = 1;
  }
  if (ctime != kpc) chaflag = 0;
}

// ---------------------------------------------------------------------------------------------------
// The main loop

void ShopFloor::displayListDepthOrder() {
  // 1. A running rush (bar shown, its tick, fast spawning, rush music), or else a boy attempt.
  rushOrBoys();
  // 2. The rush ends after its 11th tick.
  rushEnd();
  // 3. A customer when the spawn ticks reach the interval.
  spawnCustomer();
  // 4-5. The video request after the last visit charge, the review request after a first meeting.
  videoRequest();
  reviewRequest();
  // 6. The recharge, while the stock is not full.
  if (charges_ < VisitCharges::kMax) recharge();
  // 7. The interstitial panel on its cadence of emptyings.
  interstitialCadence();
  // 8. The coin display.
  coinText();
  // 9. Nearer actors in front.
  depthOrder();
}

void ShopFloor::rushOrBoys() {
  if (flagad) {
    if (bar1_) bar1_->visible = true;
    bst_timer->onTick([this] { bsttHandler(); });
    bst_timer->start();  // keeps its phase once running
    esp = kSpawnRush;
    if (platform::Clip* bgmc = rootInstance("bgmc")) bgmc->gotoAndStop(2);
    if (platform::Clip* bgmc3 = rootInstance("bgmc3")) bgmc3->gotoAndStop(2);
    return;
  }
  if (charges_ < 1) return;  // no charge: kcount keeps counting
  tint(color);
  if (kcount >= kBoyTicks) {
    if (!cflag) {
      if (car == 1) chara1Set();
      if (car == 2) chara2Set();
    }
    kcount = 0;
  }
}

void ShopFloor::rushEnd() {
  if (bstcount <= kRushTicks) return;
  bton();
  if (platform::Clip* eff = rootInstance("eff")) eff->gotoAndStop(1);
  bst_timer->stop();
  bst_timer->onTick(nullptr);
  if (auto* bgmc3 = root().instanceAs<MusicPlayer>("bgmc3")) bgmc3->Reset();
  if (platform::Clip* bgmc = rootInstance("bgmc")) bgmc->gotoAndStop(1);
  esp = charges_ >= 1 ? kSpawnNormal : kSpawnNoCharge;
  root().rushEnded();
  bstcount = 0;
  flagad = false;
}

void ShopFloor::spawnCustomer() {
  if (count < esp) return;
  // At most the cap before the spawn, so live spawning reaches the cap plus one.
  if (static_cast<int>(fruitMcList.size()) <= maxFruitCount) fruitSet(1);
  count = 0;
}

void ShopFloor::videoRequest() {
  AppRoot& app = root();
  if (!app.mflag) {
    movedouScheduled_ = false;
    return;
  }
  btoff();
  if (movedouScheduled_) return;  // one opening per raised flag
  const int64_t dayold = readSavedInt(*so, "dayold", now());
  platform::VideoAds* video = stage().services().video;
  const bool available = video != nullptr && video->isAvailable();
  if (available && now() - dayold >= kDaySkipCooldown) {
    openLater(movedouTimer_, 1000, "movedou");
    movedouScheduled_ = true;
  } else {
    app.videoRequestDropped();
    bton();
  }
}

void ShopFloor::reviewRequest() {
  if (!root().bflag) {
    rebdouScheduled_ = false;
    return;
  }
  btoff();
  if (rebdouScheduled_) return;
  openLater(rebdouTimer_, 1000, "rebdou");
  rebdouScheduled_ = true;
}

void ShopFloor::interstitialCadence() {
  if (cm1Waiting_ && !panelOpen()) openInterstitial();
  if (fruitMcList.empty() && cont) {
    if (cmc == 1) {
      btoff();
      if (!cm1Timer_ || !cm1Timer_->running()) {
        cm1Timer_ = std::make_unique<platform::Timer>(*this, 500, 1);
        cm1Timer_->onTick([this] { openInterstitial(); });
        cm1Timer_->start();
      }
    } else if (cmc >= 5) {
      cmc = 0;
    }
    cmc = addWithin(cmc, 1, kMaxCount);
    cont = false;
  }
  if (!fruitMcList.empty()) cont = true;
}

void ShopFloor::openInterstitial() {
  cm1Waiting_ = panelOpen();
  if (cm1Waiting_) return;
  // The panel that was open brought the buttons back as it closed; the interstitial hides them again.
  btoff();
  if (platform::Clip* cm1 = rootInstance("cm1")) cm1->gotoAndStop(2);
}

bool ShopFloor::panelOpen(const platform::Clip* except) const {
  for (const char* name : kPanels) {
    const platform::Clip* panel = root().instance(name);
    if (panel != nullptr && panel != except && panel->currentFrame() != 1) return true;
  }
  return false;
}

void ShopFloor::coinText() {
  if (!bar1_) return;
  if (platform::TextField* field = bar1_->textField("scoreTextField")) {
    std::string text = std::to_string(coin);
    if (field->text != text) field->text = std::move(text);
  }
}

void ShopFloor::depthOrder() {
  order_.clear();
  for (const auto& handle : fruitMcList) {
    if (platform::Clip* actor = platform::resolveClip(handle.id())) order_.emplace_back(actor->y, actor);
  }
  // Nearer (lower) actors last, ties kept in creation order. The order changes little from one frame
  // to the next, so an insertion sort finds it in one pass when nobody changed rank.
  for (size_t i = 1; i < order_.size(); ++i) {
    for (size_t j = i; j > 0 && order_[j].first < order_[j - 1].first; --j)
      std::swap(order_[j], order_[j - 1]);
  }
  // The background first, then the actors, then everything else: only a child not yet at its place
  // is moved, so a frame in which nobody changed rank moves nothing.
  int next = 0;
  if (platform::Clip* bg = instance("bg")) {
    if (childAt(0) != bg) setChildIndex(bg, 0);
    next = 1;
  }
  for (const auto& [y, actor] : order_) {
    if (childAt(next) != actor) setChildIndex(actor, next);
    ++next;
  }
}

void ShopFloor::openLater(std::unique_ptr<platform::Timer>& timer, int64_t delayMs, const char* panel) {
  if (timer && timer->running()) return;
  timer = std::make_unique<platform::Timer>(*this, delayMs, 1);
  timer->onTick([this, panel] {
    if (platform::Clip* target = rootInstance(panel)) target->gotoAndStop(2);
  });
  timer->start();
}

// ---------------------------------------------------------------------------------------------------
// Actors

void ShopFloor::fruitSet(int n) {
  for (int i = 0; i < n; ++i) {
    const int look = static_cast<int>(random() * 2) + 1;
    const double y0 = kSpawnTop + std::floor(random() * kSpawnRows);
    auto* actor = dynamic_cast<FloorActor*>(addChild(look == 2 ? "kare2Mc" : "kare1Mc"));
    if (actor == nullptr) continue;
    actor->x = kCustomerX;
    actor->y = y0;
    fruitMcList.emplace_back(actor);
  }
}

void ShopFloor::chara1Set() {
  charaSet(1);
}

void ShopFloor::chara2Set() {
  charaSet(3);
}

void ShopFloor::charaSet(int firstBoy) {
  const int r = root().RandGetInt(2);
  const BoyRow& boy = VisitingBoy::row(firstBoy + r - 1);
  const double y0 = kSpawnTop + std::floor(random() * kSpawnRows);
  auto* actor = dynamic_cast<FloorActor*>(addChild(boy.symbol));
  if (actor == nullptr) return;
  actor->x = kBoyX;
  actor->y = y0;
  fruitMcList.emplace_back(actor);
}

void ShopFloor::coinSet() {
  if (platform::Clip* pop = addChild("coinMc")) {
    pop->x = kCoinX;
    pop->y = kCoinY;
  }
}

void ShopFloor::removeActor(const FloorActor* actor) {
  std::erase_if(fruitMcList, [&](const platform::Handle<FloorActor>& h) {
    FloorActor* a = h.get();
    return a == nullptr || a == actor;
  });
}

int ShopFloor::savedCoins() const {
  // A customer whose coin pop is still playing has paid: those coins are saved with the balance.
  return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(coin) + coinsInFlight(), kMaxCoins));
}

void ShopFloor::addCoins(int coins) {
  coin = addWithin(coin, coins, kMaxCoins);
}

void ShopFloor::creditCoinPop() {
  addCoins(coinsPerCustomer_);
}

bool ShopFloor::pay(int price) {
  if (coin < price) return false;
  coin -= price;
  return true;
}

void ShopFloor::countServed() {
  cp = addWithin(cp, 1, kMaxCount);
}

int ShopFloor::coinsInFlight() const {
  int coins = 0;
  for (int i = 0; i < numChildren(); ++i) {
    auto* pop = dynamic_cast<CoinPop*>(childAt(i));
    if (pop != nullptr && !pop->credited && !pop->discarded()) coins += coinsPerCustomer_;
  }
  return coins;
}

// ---------------------------------------------------------------------------------------------------
// Save, pause and leave

void ShopFloor::pauseControl() {
  saveFields();
  everyActor(&FloorActor::Pause);
  Pause();
}

void ShopFloor::unPauseControl() {
  AddSet();
  cuSet();
  everyActor(&FloorActor::unPause);
  unPause();
}

void ShopFloor::everyActor(void (FloorActor::*call)()) {
  const auto actors = fruitMcList;  // an actor may leave the list as it is called
  for (const auto& handle : actors) {
    if (FloorActor* actor = handle.get()) (actor->*call)();
  }
}

void ShopFloor::Pause() {
  paused_ = true;
  removeEnterFrame("displayListDepthOrder");
  if (fruit_timer) fruit_timer->stop();
  if (charatimer) charatimer->stop();
}

void ShopFloor::unPause() {
  paused_ = false;
  cuSet();
  addEnterFrame("displayListDepthOrder", [this] { displayListDepthOrder(); });
  if (fruit_timer) fruit_timer->start();
  if (charatimer) charatimer->start();
}

void ShopFloor::Reset() {
  hookVideo(false);
  hookButtons(false, {"cusBtn", "albumBtn", "setupBtn", "movead", "dayBtn"});
  if (auto* dayBtn = root().instanceAs<DayButton>("dayBtn")) dayBtn->end();
  adoff();
  if (platform::Clip* iconad = instance("iconad")) iconad->gotoAndStop(2);
  hookApp(false);
  // A panel opening still pending would open over a floor being left and swallow its request flag;
  // the flag stays raised instead, and the next floor asks again.
  for (auto* timer : {&movedouTimer_, &rebdouTimer_, &cm1Timer_}) {
    if (*timer) (*timer)->stop();
  }
  pauseControl();
}

// ---------------------------------------------------------------------------------------------------
// Buttons, hooks and the video reward

void ShopFloor::bton() {
  showButtons(true);
}

void ShopFloor::btoff() {
  showButtons(false);
}

void ShopFloor::showButtons(bool shown) {
  root().showFloorButtons(shown);
  // The icon advert loads on its frame 1 and is disposed on its frame 2.
  if (platform::Clip* iconad = instance("iconad")) iconad->gotoAndStop(shown ? 1 : 2);
}

void ShopFloor::openPanel(const char* pressed, const char* panel) {
  if (pressed != nullptr) {
    if (platform::Clip* button = rootInstance(pressed)) button->gotoAndPlay("off");
  }
  btoff();
  if (platform::Clip* opened = rootInstance(panel)) opened->gotoAndStop(2);
}

void ShopFloor::cusBtnClick() {
  so->setInt("coin", savedCoins());
  so->flushOrRetryLater();
  openPanel("cusBtn", "shopwin");
}

void ShopFloor::albumBtnClick() {
  if (platform::Clip* button = rootInstance("albumBtn")) button->gotoAndPlay("off");
  Reset();
  root().moveTo("album");
}

void ShopFloor::setupBtnClick() {
  openPanel("setupBtn", "setup");
}

void ShopFloor::moveadClick() {
  openPanel(nullptr, "movew");
}

void ShopFloor::dayBtnClick() {
  openPanel(nullptr, "dayw");
}

void ShopFloor::hookButtons(bool on, std::initializer_list<std::string_view> buttons) {
  struct Hook {
    std::string_view button;
    const char* tag;
    void (ShopFloor::*handler)();
  };
  static constexpr Hook kHooks[] = {
      {"cusBtn", "cusBtnClick", &ShopFloor::cusBtnClick},
      {"albumBtn", "albumBtnClick", &ShopFloor::albumBtnClick},
      {"setupBtn", "setupBtnClick", &ShopFloor::setupBtnClick},
      {"movead", "moveadClick", &ShopFloor::moveadClick},
      {"dayBtn", "dayBtnClick", &ShopFloor::dayBtnClick},
  };
  for (const Hook& hook : kHooks) {
    if (std::find(buttons.begin(), buttons.end(), hook.button) == buttons.end()) continue;
    hookFloorButton(rootInstance(hook.button), hook.tag, hook.handler, on);
  }
}

void ShopFloor::hookFloorButton(platform::Clip* button, const char* tag, void (ShopFloor::*handler)(),
                                bool on) {
  using platform::TouchType;
  if (button == nullptr) return;
  constexpr const char* kPressTag = "floorButtonPress";
  if (!on) {
    button->removeTouch(TouchType::Tap, tag);
    button->removeTouch(TouchType::Press, kPressTag);
    return;
  }
  const platform::Handle<ShopFloor> self(this);
  button->addTouch(TouchType::Press, kPressTag, [self](const platform::TouchEvent&) {
    if (ShopFloor* floor = self.get()) floor->pressedMs_ = floor->stage().clock().runMs();
  });
  button->addTouch(TouchType::Tap, tag, [self, handler](const platform::TouchEvent&) {
    ShopFloor* floor = self.get();
    if (floor != nullptr && floor->pressedMs_ - floor->enteredMs_ >= kEntryGuardMs) (floor->*handler)();
  });
}

void ShopFloor::onCreated() {
  enteredMs_ = stage().clock().runMs();
}

void ShopFloor::hookVideo(bool on) {
  using platform::AppEvent;
  if (!on) {
    removeAppListener(AppEvent::VideoPlayable, "adPlayable");
    removeAppListener(AppEvent::VideoStarted, "adStarted");
    removeAppListener(AppEvent::VideoFinished, "onAdFinished");
    return;
  }
  addAppListener(AppEvent::VideoPlayable, "adPlayable", [] {});
  addAppListener(AppEvent::VideoStarted, "adStarted", [] {});
  addAppListener(AppEvent::VideoFinished, "onAdFinished", [this] { onAdFinished(); });
}

void ShopFloor::hookApp(bool on) {
  using platform::AppEvent;
  if (!on) {
    removeAppListener(AppEvent::Deactivate, "onDeactivate");
    removeAppListener(AppEvent::Activate, "onActivate");
    return;
  }
  addAppListener(AppEvent::Deactivate, "onDeactivate", [this] { pauseControl(); });
  addAppListener(AppEvent::Activate, "onActivate", [this] { unPauseControl(); });
}

void ShopFloor::onAdFinished() {
  AppRoot& app = root();
  if (app.m1flag) {
    // The day skip: all three charges, and the clock moved three periods back.
    if (platform::Clip* eff2 = rootInstance("eff2")) eff2->gotoAndPlay(2);
    const ChargeRecount granted = VisitCharges::daySkip(coldt, kpc);
    charges_ = granted.charges;
    so->setInt("coldt", granted.coldt);
    so->flushOrRetryLater();
    app.daySkipGranted();
  }
  if (app.m2flag) {
    // The rush: the overlay shows and the main loop runs the rush from the next frame.
    if (platform::Clip* eff = rootInstance("eff")) eff->gotoAndStop(2);
    flagad = true;
  }
}

}  // namespace game
