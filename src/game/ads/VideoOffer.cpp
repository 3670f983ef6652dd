// The rewarded-video offers: set-up, status, watch and close, and the day skip's effect.
#include "game/ads/VideoOffer.h"

#include <climits>
#include <cmath>

#include "game/ads/RewardedVideo.h"
#include "game/floor/CountdownText.h"
#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "game/shell/TapHook.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

namespace {

constexpr const char* kStatusTag = "playListDepthOrder";
constexpr const char* kWatchTag = "movepClick";
constexpr const char* kCloseTag = "Click_cmw";
// A dimmed button: no listener, and shown faded.
constexpr double kDimmed = 0.3;

// The not-available state's reason: 1 no video, 2 visits still left today (the day skip is only for
// a day with none left).
void showWhy(platform::Clip& ttc, bool chargesLeft) {
  if (platform::Clip* why = ttc.instance("why")) why->gotoAndStop(chargesLeft ? 2 : 1);
}

// Whole seconds from a stored start to now; a start that is no number counts as 0 (never).
int64_t secondsSince(double start, int64_t now) {
  if (!std::isfinite(start)) start = 0;
  const double elapsed = static_cast<double>(now) - start;
  if (elapsed >= static_cast<double>(INT64_MAX)) return INT64_MAX;
  if (elapsed <= static_cast<double>(INT64_MIN)) return INT64_MIN;
  return static_cast<int64_t>(elapsed);
}

}  // namespace

const std::vector<VideoOffer::Member>& VideoOffer::members() {
  static const std::vector<Member> table = {
      {"シンボル767_63", 3600, "ct", true, false, &AppRoot::rushVideoAsked},
      {"シンボル900_74", 1800, "dayold", false, true, &AppRoot::daySkipVideoAsked},
  };
  return table;
}

VideoOffer::VideoOffer(const Member& member) : m_(member) {
  frameScript(1, [this] { stop(); });
  frameScript(2, [this] { open(); });
}

VideoOffer::Status VideoOffer::status(const Member& m, bool available, int charges, int64_t elapsed,
                                      int64_t& left) {
  left = 0;
  if (!available || (m.needsNoCharge && charges != 0)) return Status::NoVideo;
  if (elapsed <= m.tc) {
    // The lock's real time left: a start ahead of the clock (the clock set back) adds the time until
    // the clock reaches it, so the countdown runs from above the whole period and keeps moving.
    left = elapsed <= m.tc - INT64_MAX ? INT64_MAX : m.tc - elapsed;
    return Status::Countdown;
  }
  return Status::Ready;
}

void VideoOffer::open() {
  stop();
  so = &SaveStore(*this);
  if (m_.readOnOpen) ct = readSavedReal(*so, m_.coolKey, stage().clock().nowSeconds());
  tc = m_.tc;
  hookWatch(true);
  if (platform::Clip* button = instance("movep")) button->alpha = 1;
  addEnterFrame(kStatusTag, [this] { playListDepthOrder(); });
  parentObject = &AppRoot::of(*this);
  hookTap(instance("cmwind_btn"), kCloseTag, this, &VideoOffer::Click_cmw, true);
  // The opening frame shows its state too, so no tap can reach a button the status would dim.
  playListDepthOrder();
}

void VideoOffer::hookWatch(bool on) {
  hookTap(instance("movep"), kWatchTag, this, &VideoOffer::movepClick, on);
}

void VideoOffer::playListDepthOrder() {
  platform::VideoAds* video = stage().services().video;
  available = video != nullptr && video->isAvailable();
  const ShopFloor* floor = shownFloor(*this);
  const int charges = floor != nullptr ? floor->charges() : 0;
  const double start =
      m_.readOnOpen ? ct : static_cast<double>(readSavedInt(*so, m_.coolKey, stage().clock().nowSeconds()));
  const int64_t elapsed = secondsSince(start, stage().clock().nowSeconds());
  const Status now = status(m_, available, charges, elapsed, ctime);
  platform::Clip* ttc = instance("ttc");
  platform::Clip* movep = instance("movep");
  if (ttc != nullptr) ttc->gotoAndStop(static_cast<int>(now));
  if (now == Status::NoVideo && ttc != nullptr) showWhy(*ttc, m_.needsNoCharge && charges != 0);
  // The countdown's text shows on the countdown only.
  str = now == Status::Countdown ? TimeGetTimeString(ctime) : "";
  if (ttc != nullptr) {
    if (platform::TextField* field = ttc->textField("timcount"); field != nullptr && field->text != str)
      field->text = str;
  }
  if (now == Status::Ready) {
    // Ready: the watch button is back, whatever an earlier frame of this opening showed.
    if (movep != nullptr) movep->alpha = 1;
    hookWatch(true);
    return;
  }
  if (movep != nullptr) movep->alpha = kDimmed;
  hookWatch(false);
}

void VideoOffer::movepClick() {
  // Both cool-down keys hold seconds as reals. With no video there is no finish to bring the floor's
  // buttons back: they come back now, and the request waits for the next finish of any video.
  if (!watchRewardedVideo(*this, *so, m_.askVideo, m_.coolKey)) {
    if (ShopFloor* floor = shownFloor(*this)) floor->bton();
  }
  end();
}

void VideoOffer::Click_cmw() {
  if (platform::Clip* button = instance("cmwind_btn")) button->gotoAndPlay("off");
  if (ShopFloor* floor = shownFloor(*this)) floor->bton();
  end();
}

void VideoOffer::end() {
  removeEnterFrame(kStatusTag);
  hookWatch(false);
  if (platform::Clip* close = instance("cmwind_btn")) close->removeTouch(platform::TouchType::Tap, kCloseTag);
  gotoAndStop(1);
}

// ---------------------------------------------------------------------------------------------------
// DaySkipEffect

DaySkipEffect::DaySkipEffect() {
  frameScript(1, [this] { stop(); });
  frameScript(kSoundFrame, [this] {
    if (platform::Sound* sound = stage().services().sound) sound->playEffect("henSE");
  });
  frameScript(kLastFrame, [this] {
    if (ShopFloor* floor = shownFloor(*this)) floor->bton();
    gotoAndStop(1);
  });
}

void DaySkipEffect::onCreated() {
  mouseEnabled = false;
  mouseChildren = false;
}

}  // namespace game
