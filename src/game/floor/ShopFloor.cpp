// The shop floor: entry and set-up, the main loop, spawning, saving and pausing, the buttons, the
// banner and the video reward.
#include "game/floor/ShopFloor.h"

#include <algorithm>
#include <cmath>

#include "game/GameData.h"
#include "game/floor/CoinPop.h"
#include "game/floor/DayButton.h"
#include "game/floor/FloorActor.h"
#include "game/floor/OfflineArrivals.h"
#include "game/floor/ShopLevel.h"
#include "game/floor/VisitCharges.h"
#include "game/floor/VisitingBoy.h"
#include "game/shell/AppRoot.h"
#include "game/shell/MusicPlayer.h"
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
// The banner reloads when its seconds exceed this.
constexpr int kBannerReload = 45;
// The floor's buttons, coin display and rush button, shown and hidden together.
constexpr const char* kButtons[] = {"albumBtn", "setupBtn", "cusBtn", "dayBtn", "bar1", "movead"};

}  // namespace

ShopFloor::ShopFloor() {
  // Frame 1 shows for one frame; the floor's entry runs on frame 2.
  frameScript(2, [this] { enter(); });
}

ShopFloor::~ShopFloor() {
  if (banner_) disown(banner_.get());
}

AppRoot& ShopFloor::root() const {
  return AppRoot::of(*this);
}

platform::Clip* ShopFloor::rootChild(const char* name) const {
  return root().child(name);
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
  sh = so->getInt("sh");
  sw = so->getInt("sw");
  ssh = so->getInt("ssh");
  ssw = so->getInt("ssw");
  hhhh = so->getReal("hhhh");
  hhhhh = so->getReal("hhhhh");
  pad = so->getReal("pad");
  ps = so->getReal("ps");
  createBanner();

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
  dBox = child("dBox");
  bar1_ = rootChild("bar1");

  SetUP();
  hookVideo(true);
  if (platform::Clip* movead = rootChild("movead")) {
    movead->addTouch(platform::TouchType::Tap, "moveadClick",
                     [self = platform::Handle<ShopFloor>(this)](const platform::TouchEvent&) {
                       if (ShopFloor* floor = self.get()) floor->moveadClick();
                     });
  }
  if (platform::Clip* dayBtn = rootChild("dayBtn")) {
    dayBtn->addTouch(platform::TouchType::Tap, "dayBtnClick",
                     [self = platform::Handle<ShopFloor>(this)](const platform::TouchEvent&) {
                       if (ShopFloor* floor = self.get()) floor->dayBtnClick();
                     });
  }
  bst_timer = std::make_unique<platform::Timer>(*this, 1000);
  charatimer = std::make_unique<platform::Timer>(*this, 1000);
  charatimer->onTick([this] { charatimerHandler(); });
  charatimer->start();
  fruit_timer = std::make_unique<platform::Timer>(*this, fruitTime);
  fruit_timer->onTick([this] { fruitTimerHandler(); });
  fruit_timer->start();
  addEnterFrame("displayListDepthOrder", [this] { displayListDepthOrder(); });
  hookButtons(true);
}

void ShopFloor::SetUP() {
  // Layout: the coin display at the top, the three bottom buttons above the visible bottom edge.
  const bool squarer = pad < 1.5;
  if (bar1_) bar1_->y = squarer ? 45 : -(hhhh - 45);
  for (const char* name : {"cusBtn", "albumBtn", "setupBtn"}) {
    if (platform::Clip* button = rootChild(name)) button->y = squarer ? ssh - 167 : hhhhh - 167;
  }

  coldt = so->getInt("coldt");
  count = so->getInt("count");
  oldt1 = so->getInt("oldtime");
  num1 = so->getInt("num");
  cp = so->getInt("cp");
  car = so->getInt("car");
  coin = so->getInt("coin");
  cmc = so->getInt("cmc");
  kpkp = so->getInt("kpkp");

  carlev = 0;
  readShop();
  maxFruitCount = ShopLevel::cap(carlev);
  eee = ShopLevel::pay(carlev);

  if (oldt1 == 0) {
    // The first entry ever: the floor opens full.
    so->setInt("oldtime", now());
    so->flushOrRetryLater();
    fruitSet(maxFruitCount);
  } else {
    fruitSet(OfflineArrivals::onEntry(num1, oldt1, now(), maxFruitCount, ttime));
    cuSet();
  }

  if (kpkp >= 1) {
    tint(color);
  } else {
    esp = kSpawnNoCharge;
    tint(color_transform);
  }
  cmc += 1;  // stored at the next save point
}

void ShopFloor::readShop() {
  const ShopRow* shop = ShopLevel::shop(car);
  if (shop == nullptr) return;
  carlev = so->getInt(shop->levelKey);
  if (platform::Clip* bg = child("bg")) bg->gotoAndStop(shop->page);
}

void ShopFloor::carset() {
  car = so->getInt("car");
  readShop();
  if (carlev >= 1 && carlev <= 3) maxFruitCount = ShopLevel::cap(carlev);
}

// ---------------------------------------------------------------------------------------------------
// Visit charges and arrivals

void ShopFloor::cuSet() {
  coldt = so->getInt("coldt");
  const ChargeRecount recount = VisitCharges::recount(kpkp, coldt, now(), kpc);
  kpkp = recount.kpkp;
  if (recount.clockMoved) {
    so->setInt("coldt", recount.coldt);
    so->flushOrRetryLater();
  }
  so->setInt("kpkp", kpkp);
  so->flushOrRetryLater();
}

void ShopFloor::AddSet() {
  oldt1 = so->getInt("oldtime");
  num1 = so->getInt("num");
  fruitSet(OfflineArrivals::onResume(num1, oldt1, now(), maxFruitCount, ttime));
}

void ShopFloor::recharge() {
  coldt = so->getInt("coldt");
  const int64_t tt = now() - coldt;
  const int64_t ctime = VisitCharges::secondsToNext(tt, kpc);
  if (VisitCharges::chargeDue(tt, chaflag, kpc)) {
    so->setInt("coldt", coldt + kpc);
    so->flushOrRetryLater();
    kpkp += 1;  // stored at the next save point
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
  if (kpkp < VisitCharges::kMax) recharge();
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
    if (platform::Clip* bgmc = rootChild("bgmc")) bgmc->gotoAndStop(2);
    if (platform::Clip* bgmc3 = rootChild("bgmc3")) bgmc3->gotoAndStop(2);
    return;
  }
  if (kpkp < 1) return;  // no charge: kcount keeps counting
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
  if (platform::Clip* eff = rootChild("eff")) eff->gotoAndStop(1);
  bst_timer->stop();
  bst_timer->onTick(nullptr);
  if (auto* bgmc3 = dynamic_cast<MusicPlayer*>(rootChild("bgmc3"))) bgmc3->Reset();
  if (platform::Clip* bgmc = rootChild("bgmc")) bgmc->gotoAndStop(1);
  esp = kpkp >= 1 ? kSpawnNormal : kSpawnNoCharge;
  root().m2flag = false;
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
  const int64_t dayold = so->getInt("dayold");
  platform::VideoAds* video = stage().services().video;
  const bool available = video != nullptr && video->isAvailable();
  if (available && now() - dayold >= kDaySkipCooldown) {
    openLater(movedouTimer_, 1000, "movedou");
    movedouScheduled_ = true;
  } else {
    app.mflag = false;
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
  if (fruitMcList.empty() && cont) {
    if (cmc == 1) {
      btoff();
      openLater(cm1Timer_, 500, "cm1");
    } else if (cmc >= 5) {
      cmc = 0;
    }
    cmc += 1;
    cont = false;
  }
  if (!fruitMcList.empty()) cont = true;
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
    if (FloorActor* actor = handle.get()) order_.emplace_back(actor->y, actor);
  }
  std::stable_sort(order_.begin(), order_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < order_.size(); ++i) {
    if (childIndex(order_[i].second) != static_cast<int>(i))
      setChildIndex(order_[i].second, static_cast<int>(i));
  }
  if (platform::Clip* bg = child("bg"); bg != nullptr && childIndex(bg) != 0) setChildIndex(bg, 0);
}

void ShopFloor::openLater(std::unique_ptr<platform::Timer>& timer, int64_t delayMs, const char* panel) {
  if (timer && timer->running()) return;
  timer = std::make_unique<platform::Timer>(*this, delayMs, 1);
  timer->onTick([this, panel] {
    if (platform::Clip* target = rootChild(panel)) target->gotoAndStop(2);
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

int ShopFloor::coinsInFlight() const {
  int coins = 0;
  for (int i = 0; i < numChildren(); ++i) {
    auto* pop = dynamic_cast<CoinPop*>(childAt(i));
    if (pop != nullptr && !pop->credited && !pop->discarded()) coins += eee;
  }
  return coins;
}

// ---------------------------------------------------------------------------------------------------
// Save, pause and leave

void ShopFloor::pauseControl() {
  so->setInt("num", static_cast<int64_t>(fruitMcList.size()));
  so->setInt("count", count);
  so->setInt("oldtime", now());
  // A customer whose coin pop is still playing has paid: those coins are saved with the balance.
  so->setInt("coin", coin + coinsInFlight());
  so->setInt("cp", cp);
  so->setInt("kpkp", kpkp);
  so->setInt("cmc", cmc);
  so->flushOrRetryLater();
  const auto actors = fruitMcList;
  for (const auto& handle : actors) {
    if (FloorActor* actor = handle.get()) actor->Pause();
  }
  Pause();
}

void ShopFloor::unPauseControl() {
  AddSet();
  cuSet();
  const auto actors = fruitMcList;
  for (const auto& handle : actors) {
    if (FloorActor* actor = handle.get()) actor->unPause();
  }
  unPause();
}

void ShopFloor::Pause() {
  removeEnterFrame("displayListDepthOrder");
  if (fruit_timer) fruit_timer->stop();
  if (charatimer) charatimer->stop();
}

void ShopFloor::unPause() {
  cuSet();
  addEnterFrame("displayListDepthOrder", [this] { displayListDepthOrder(); });
  if (fruit_timer) fruit_timer->start();
  if (charatimer) charatimer->start();
}

void ShopFloor::Reset() {
  hookVideo(false);
  hookButtons(false);
  if (auto* dayBtn = dynamic_cast<DayButton*>(rootChild("dayBtn"))) dayBtn->end();
  adoff();
  if (platform::Clip* iconad = child("iconad")) iconad->gotoAndStop(2);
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
  for (const char* name : kButtons) {
    if (platform::Clip* clip = rootChild(name)) clip->visible = true;
  }
  if (platform::Clip* iconad = child("iconad")) iconad->gotoAndStop(1);
}

void ShopFloor::btoff() {
  for (const char* name : kButtons) {
    if (platform::Clip* clip = rootChild(name)) clip->visible = false;
  }
  if (platform::Clip* iconad = child("iconad")) iconad->gotoAndStop(2);
}

void ShopFloor::cusBtnClick() {
  if (platform::Clip* button = rootChild("cusBtn")) button->gotoAndPlay("off");
  btoff();
  so->setInt("coin", coin);
  so->flushOrRetryLater();
  if (platform::Clip* panel = rootChild("shopwin")) panel->gotoAndStop(2);
}

void ShopFloor::albumBtnClick() {
  if (platform::Clip* button = rootChild("albumBtn")) button->gotoAndPlay("off");
  Reset();
  root().moveTo("album");
}

void ShopFloor::setupBtnClick() {
  if (platform::Clip* button = rootChild("setupBtn")) button->gotoAndPlay("off");
  btoff();
  if (platform::Clip* panel = rootChild("setup")) panel->gotoAndStop(2);
}

void ShopFloor::moveadClick() {
  btoff();
  if (platform::Clip* panel = rootChild("movew")) panel->gotoAndStop(2);
}

void ShopFloor::dayBtnClick() {
  btoff();
  if (platform::Clip* panel = rootChild("dayw")) panel->gotoAndStop(2);
}

void ShopFloor::hookButtons(bool on) {
  struct Hook {
    const char* button;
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
    platform::Clip* button = rootChild(hook.button);
    if (button == nullptr) continue;
    if (!on) {
      button->removeTouch(platform::TouchType::Tap, hook.tag);
      continue;
    }
    // movead and dayBtn are hooked earlier in the entry; adding a listener twice changes nothing.
    button->addTouch(
        platform::TouchType::Tap, hook.tag,
        [self = platform::Handle<ShopFloor>(this), handler = hook.handler](const platform::TouchEvent&) {
          if (ShopFloor* floor = self.get()) (floor->*handler)();
        });
  }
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
    if (platform::Clip* eff2 = rootChild("eff2")) eff2->gotoAndPlay(2);
    kpkp = VisitCharges::kMax;
    so->setInt("coldt", coldt - VisitCharges::kMax * kpc);
    so->flushOrRetryLater();
    app.m1flag = false;
  }
  if (app.m2flag) {
    // The rush: the overlay shows and the main loop runs the rush from the next frame.
    if (platform::Clip* eff = rootChild("eff")) eff->gotoAndStop(2);
    flagad = true;
  }
}

// ---------------------------------------------------------------------------------------------------
// The banner

void ShopFloor::createBanner() {
  platform::Services& services = stage().services();
  if (services.webViews == nullptr) return;
  const bool squarer = pad < 1.5;
  const char* page = squarer ? "ad2.html" : "ad.html";
  // The view-port is in stage units. A tall screen shows the stage's full width, so the banner spans
  // it at the visible bottom edge. A squarer screen shows the whole stage height with margins at the
  // sides: the banner spans the visible width (screen pixels turned into stage units), from the left
  // margin's edge, at the stage's bottom.
  platform::Rect viewport{0, hhhhh - 100, static_cast<double>(ssw), 100};
  if (squarer) {
    const double scale = std::min(static_cast<double>(sw) / ssw, static_cast<double>(sh) / ssh);
    const double width = scale > 0 && std::isfinite(scale) ? sw / scale : sw;
    viewport = {-(width - ssw) / 2, ssh - 100.0, width, 100};
  }
  const char* os = services.screen.maker.find("iOS") != std::string::npos ? "ios" : "android";
  bannerUrl = GameData::of(*this).config.adHost + "/ad/" + os + "/velkorn/" + page + "?" +
              std::to_string(stage().clock().wallMs());

  banner_ = services.webViews->create();
  if (!banner_) return;
  swv = banner_.get();
  own(swv);
  bannerLoaded_ = false;
  platform::Handle<ShopFloor> self(this);
  platform::WebView::Events events;
  events.error = [self] {
    if (ShopFloor* floor = self.get()) floor->adoff();
  };
  events.loadComplete = [self] {
    if (ShopFloor* floor = self.get()) floor->bannerLoaded_ = true;
  };
  // After the first load every navigation the page starts opens in the system browser instead.
  events.locationChanging = [self](const std::string& url) {
    ShopFloor* floor = self.get();
    if (floor == nullptr || !floor->bannerLoaded_) return true;
    if (platform::Browser* browser = floor->stage().services().browser) browser->open(url);
    return false;
  };
  swv->setEvents(std::move(events));
  swv->setViewport(viewport);
  swv->load(bannerUrl);

  adtimer = std::make_unique<platform::Timer>(*this, 1000);
  adtimer->onTick([this] { AdTime(); });
  adtm = 0;
  adtimer->start();
}

void ShopFloor::AdTime() {
  ++adtm;
  if (adtm > kBannerReload) {
    if (swv != nullptr) swv->reload();
    adtm = 0;
  }
}

void ShopFloor::adoff() {
  if (swv == nullptr) return;
  swv->setViewport({});
  disown(swv);
  swv->dispose();
  swv = nullptr;
  // Destroyed after the current event has returned: the error report may come from the view itself.
  stage().post([view = std::shared_ptr<platform::WebView>(std::move(banner_))] {});
  if (adtimer) {
    adtimer->stop();
    adtimer->onTick(nullptr);
  }
}

}  // namespace game
