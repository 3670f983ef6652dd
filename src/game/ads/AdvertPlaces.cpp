// The icon advert, the interstitial panels and the interstitial screen.
#include "game/ads/AdvertPlaces.h"

#include <cmath>

#include "game/ads/RewardedVideo.h"
#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "game/shell/ScreenMetrics.h"
#include "game/shell/TapHook.h"

namespace game {

namespace {

// The game's folder on the ad host for every place here.
constexpr const char* kFolder = "velkorn";
// The close buttons' listener tag.
constexpr const char* kCloseTag = "close";

// Listens for taps on a button of a host, calling the host's handler while the host lives.
template <class Host>
void listen(Host& host, const char* button, void (Host::*handler)()) {
  hookTap(host.instance(button), kCloseTag, &host, handler, true);
}

// Stops listening to a button of a host.
void unlisten(platform::Clip& host, const char* button) {
  if (platform::Clip* clip = host.instance(button)) clip->removeTouch(platform::TouchType::Tap, kCloseTag);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// IconAd

IconAd::IconAd() {
  frameScript(1, [this] { show(); });
  frameScript(2, [this] { hide(); });
}

double IconAd::top(double marginAbove, double pad) {
  if (pad < 1.5) return 15;
  return std::trunc(-(marginAbove - 15));
}

void IconAd::show() {
  stop();
  const ScreenMetrics metrics = ScreenMetrics::read(SaveStore(*this));
  const double top = IconAd::top(metrics.marginAbove, metrics.pad);
  y = std::isfinite(top) ? static_cast<int>(top) : 15;
  if (platform::Clip* old = Adm.get()) removeChild(old);
  if (platform::Clip* picture = addChild(kPicture, kPicture)) {
    picture->x = kX;
    picture->y = y;
    Adm = picture;
  }
  swv.create({kPage, kFolder, {kX, static_cast<double>(y), kWidth, kHeight}, false});
}

void IconAd::hide() {
  stop();
  swv.dispose();
  if (platform::Clip* picture = Adm.get()) removeChild(picture);
  Adm.reset();
}

// ---------------------------------------------------------------------------------------------------
// InterstitialPanel

const std::vector<InterstitialPanel::Member>& InterstitialPanel::members() {
  static const std::vector<Member> table = {
      {"シンボル189_62", "ad7.html", 2, false},
      {"シンボル22_59", "cm1.html", 3, true},
  };
  return table;
}

InterstitialPanel::InterstitialPanel(const Member& member) : m_(member) {
  frameScript(1, [this] { closedFrame(); });
  frameScript(m_.openFrame, [this] { open(); });
}

void InterstitialPanel::closedFrame() {
  stop();
  if (!m_.launch) return;
  AppRoot& root = AppRoot::of(*this);
  if (root.opf) {
    root.launchInterstitialDone();
    play();  // the frames before the open frame only pass
  }
}

void InterstitialPanel::open() {
  stop();
  if (m_.launch) {
    if (ShopFloor* floor = shownFloor(*this)) floor->btoff();
  }
  swv.create({m_.page, kFolder, kViewport, false});
  listen(*this, "cmwind_btn", &InterstitialPanel::Click_cmw);
}

void InterstitialPanel::Click_cmw() {
  if (platform::Clip* button = instance("cmwind_btn")) button->gotoAndPlay("off");
  swv.dispose();
  unlisten(*this, "cmwind_btn");
  // Another panel still open over the floor keeps the floor's buttons hidden; its own close brings
  // them back.
  if (ShopFloor* floor = shownFloor(*this); floor != nullptr && !floor->panelOpen(this)) floor->bton();
  gotoAndStop(1);
}

// ---------------------------------------------------------------------------------------------------
// InterstitialScreen

InterstitialScreen::InterstitialScreen() : timer(*this, kCloseDelayMs, 1) {
  frameScript(1, [this] { enter(); });
  timer.onTick([this] { showClose(); });
}

void InterstitialScreen::enter() {
  stop();
  swv.create({kPage, kFolder, kViewport, false});
  // A link tapped in the page has gone to the browser: the player may leave at once.
  swv.onIntercept([this] { showClose(); });
  if (platform::Clip* button = instance("closebtn")) button->visible = false;
  timer.reset();
  timer.start();
  listen(*this, "closebtn", &InterstitialScreen::closebtnClick);
}

void InterstitialScreen::showClose() {
  timer.stop();
  if (platform::Clip* button = instance("closebtn")) button->visible = true;
}

void InterstitialScreen::closebtnClick() {
  platform::Clip* button = instance("closebtn");
  if (button == nullptr || !button->visible) return;
  button->gotoAndPlay("off");
  swv.dispose();
  timer.stop();
  unlisten(*this, "closebtn");
  AppRoot& root = AppRoot::of(*this);
  root.moveTo(root.aflag ? "plf" : "game");
}

}  // namespace game
