// The two rewarded-video offers through the real game: the state each frame shows (countdown, no
// video, ready) from the cool-down and the charges, the watch button brought back when the state
// turns ready, the watch tap with and without a video, the close, and the rewards a finish grants.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "game/ads/VideoOffer.h"
#include "game/ads_harness.h"

namespace {

using ads_test::buttonsShown;
using floor_test::FloorGame;
using game::VideoOffer;

// The floor of a new game with the store changed by `extra`, an offer opened by its floor button.
struct OfferGame {
  FloorGame g;
  const char* panelName;

  // `extra` gets the store and the time now, in whole seconds.
  OfferGame(bool rush, const std::function<void(platform::Store&, int64_t)>& extra = nullptr,
            frontend::VideoMode video = frontend::VideoMode::Available)
      : panelName(rush ? "movew" : "dayw") {
    g.enter([&](platform::Store& s) {
      if (extra) extra(s, g.now());
    });
    g.game.video().setMode(video);
  }
  // Opens the offer with its floor button and lets a frame show its state.
  void open() {
    ASSERT_TRUE(g.game.tap(panelName == std::string("movew") ? "movead" : "dayBtn"));
    g.game.frames(1);
    ASSERT_EQ(panel()->currentFrame(), 2);
  }
  VideoOffer* panel() { return g.app().childAs<VideoOffer>(panelName); }
  int status() { return panel()->child("ttc")->currentFrame(); }
  double watchAlpha() { return panel()->child("movep")->alpha; }
  std::string countdown() { return panel()->child("ttc")->textField("timcount")->text; }
  bool watchHooked() { return panel()->child("movep")->hasTouch(platform::TouchType::Tap); }
};

constexpr int kCountdown = 1, kNoVideo = 2, kReady = 3;

TEST(AdsOffers, EachFrameShowsTheStateOfTheCooldownTheVideoAndTheCharges) {
  struct Case {
    const char* name;
    bool rush;
    int64_t sinceStart;  // seconds since the cool-down's start (below 0: it lies ahead of the clock)
    int charges;
    bool video;
    int status;
    const char* text;
  };
  constexpr int64_t kNewGame = INT64_MIN;  // the new game's start: ct 1800, no dayold
  const Case cases[] = {
      {"rush, new game", true, kNewGame, 3, true, kReady, ""},
      {"rush, a minute after a request", true, 60, 3, true, kCountdown, " 59:00 "},
      {"rush, at the hour", true, 3600, 3, true, kCountdown, " 00:00 "},
      {"rush, past the hour", true, 3601, 3, true, kReady, ""},
      {"rush, no video", true, 60, 3, false, kNoVideo, ""},
      {"rush, charges don't matter", true, 4000, 0, true, kReady, ""},
      {"rush, the start 500 s ahead (the clock set back)", true, -500, 3, true, kCountdown, " 68:20 "},
      {"day skip, charges left", false, kNewGame, 2, true, kNoVideo, ""},
      {"day skip, new game, no charge", false, kNewGame, 0, true, kReady, ""},
      {"day skip, 100 s after a request", false, 100, 0, true, kCountdown, " 28:20 "},
      {"day skip, past the half hour", false, 1801, 0, true, kReady, ""},
      {"day skip, no video", false, 1801, 0, false, kNoVideo, ""},
      {"day skip, the start 100 s ahead", false, -100, 0, true, kCountdown, " 31:40 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfferGame o(
        c.rush,
        [&](platform::Store& s, int64_t now) {
          s.setInt("kpkp", c.charges);
          s.setInt("coldt", now - 10);
          if (c.sinceStart != kNewGame)
            s.setReal(c.rush ? "ct" : "dayold", static_cast<double>(now - c.sinceStart));
        },
        c.video ? frontend::VideoMode::Available : frontend::VideoMode::None);
    o.open();
    EXPECT_EQ(o.status(), c.status);
    EXPECT_EQ(o.countdown(), c.text);
    EXPECT_DOUBLE_EQ(o.watchAlpha(), c.status == kReady ? 1 : 0.3);
    EXPECT_EQ(o.watchHooked(), c.status == kReady);
    // Not available says why: visits still left today for the day skip, else no video.
    if (c.status == kNoVideo) {
      EXPECT_EQ(o.panel()->child("ttc")->child("why")->currentFrame(), !c.rush && c.charges != 0 ? 2 : 1);
    }
  }
}

TEST(AdsOffers, ACooldownStartAheadOfTheClockCountsDownTheLockUntilItOpens) {
  // The clock was set back 10 s past the start: the lock has 3610 s left, and they run down.
  OfferGame o(true, [](platform::Store& s, int64_t now) { s.setReal("ct", static_cast<double>(now + 10)); });
  o.open();
  EXPECT_EQ(o.countdown(), " 60:10 ");
  o.g.game.wait(3000);
  EXPECT_EQ(o.countdown(), " 60:07 ");
  o.g.game.wait(3610LL * 1000 - 3000);
  EXPECT_EQ(o.countdown(), " 00:00 ");
  EXPECT_EQ(o.status(), kCountdown);
  o.g.game.wait(1000);
  EXPECT_EQ(o.status(), kReady);
}

TEST(AdsOffers, TheWatchButtonComesBackWhenTheStateTurnsReadyWhileOpen) {
  struct Case {
    const char* name;
    bool rush;
  };
  for (const Case& c :
       {Case{"the rush's countdown runs out", true}, Case{"a video comes for the day skip", false}}) {
    SCOPED_TRACE(c.name);
    OfferGame o(c.rush, [&](platform::Store& s, int64_t now) {
      if (c.rush) s.setReal("ct", static_cast<double>(now - 3598));
      if (!c.rush) s.setInt("kpkp", 0);
    });
    if (!c.rush) o.g.game.video().setMode(frontend::VideoMode::None);
    o.open();
    EXPECT_EQ(o.status(), c.rush ? kCountdown : kNoVideo);
    EXPECT_FALSE(o.watchHooked());
    if (c.rush) {
      o.g.game.wait(4000);
    } else {
      o.g.game.video().setMode(frontend::VideoMode::Available);
      o.g.game.frames(1);
    }
    EXPECT_EQ(o.status(), kReady);
    EXPECT_DOUBLE_EQ(o.watchAlpha(), 1);
    ASSERT_TRUE(o.g.game.tap(std::string(o.panelName) + ".movep"));
    EXPECT_EQ(o.g.game.video().plays(), 1);
    EXPECT_EQ(o.panel()->currentFrame(), 1);
  }
}

TEST(AdsOffers, AWatchTapStartsTheVideoStoresTheCooldownAndTheFinishGrantsTheReward) {
  for (bool rush : {true, false}) {
    SCOPED_TRACE(rush ? "rush" : "day skip");
    OfferGame o(rush, [&](platform::Store& s, int64_t) { s.setInt("kpkp", rush ? 3 : 0); });
    o.open();
    ASSERT_EQ(o.status(), kReady);
    const int64_t t = o.g.now();
    ASSERT_TRUE(o.g.game.tap(std::string(o.panelName) + ".movep"));
    EXPECT_EQ(o.g.game.video().plays(), 1);
    EXPECT_EQ(o.panel()->currentFrame(), 1);
    EXPECT_TRUE(rush ? o.g.app().m2flag : o.g.app().m1flag);
    EXPECT_EQ(o.g.game.store().getInt(rush ? "ct" : "dayold"), t);
    // Flushed with the tap: a kill during the video must not give the cool-down back.
    EXPECT_EQ(o.g.game.savedNumber(rush ? "ct" : "dayold"), static_cast<double>(t));
    EXPECT_FALSE(buttonsShown(o.g));  // the reward brings them back
    o.g.game.wait(5000);
    EXPECT_FALSE(buttonsShown(o.g));
    o.g.game.video().finish();
    o.g.game.frames(1);
    if (rush) {
      EXPECT_TRUE(o.g.floor()->rushRunning());
      EXPECT_EQ(o.g.app().child("eff")->currentFrame(), 2);
      o.g.game.wait(12'000);
      EXPECT_FALSE(o.g.floor()->rushRunning());
      EXPECT_FALSE(o.g.app().m2flag);
    } else {
      EXPECT_EQ(o.g.floor()->charges(), 3);
      EXPECT_FALSE(o.g.app().m1flag);
      EXPECT_FALSE(buttonsShown(o.g));
      o.g.game.wait(1100);  // the effect's 31 frames
      EXPECT_EQ(o.g.app().child("eff2")->currentFrame(), 1);
    }
    EXPECT_TRUE(buttonsShown(o.g));
    // Reopened: the cool-down counts from the request.
    o.open();
    EXPECT_EQ(o.status(), rush ? kCountdown : kNoVideo);  // the day skip: charges are back
  }
}

TEST(AdsOffers, AWatchTapWithNoVideoKeepsTheRequestButBringsTheFloorsButtonsBackAtOnce) {
  for (bool rush : {true, false}) {
    SCOPED_TRACE(rush ? "rush" : "day skip");
    OfferGame o(rush, [&](platform::Store& s, int64_t) { s.setInt("kpkp", rush ? 3 : 0); });
    o.open();
    ASSERT_EQ(o.status(), kReady);
    // The video goes between the last frame's state and the tap.
    o.g.game.video().setMode(frontend::VideoMode::None);
    const int64_t t = o.g.now();
    ASSERT_TRUE(o.g.game.tap(std::string(o.panelName) + ".movep"));
    EXPECT_EQ(o.g.game.video().plays(), 0);
    EXPECT_TRUE(rush ? o.g.app().m2flag : o.g.app().m1flag);
    EXPECT_EQ(o.g.game.store().getInt(rush ? "ct" : "dayold"), t);
    // Flushed with the tap: a kill during the video must not give the cool-down back.
    EXPECT_EQ(o.g.game.savedNumber(rush ? "ct" : "dayold"), static_cast<double>(t));
    EXPECT_EQ(o.panel()->currentFrame(), 1);
    EXPECT_TRUE(buttonsShown(o.g));
    // The flag waits for the next finish of any video.
    o.g.game.frames(1);
    o.g.game.video().finish();
    o.g.game.frames(1);
    EXPECT_EQ(rush ? o.g.floor()->rushRunning() : o.g.floor()->charges() == 3, true);
  }
}

TEST(AdsOffers, OneFinishGrantsEveryRaisedRequest) {
  OfferGame o(true, [&](platform::Store& s, int64_t) { s.setInt("kpkp", 0); });
  o.g.app().m2flag = true;  // a rush video that never reported its finish
  o.g.game.frames(1);
  ASSERT_TRUE(o.g.game.tap("dayBtn"));
  o.g.game.frames(1);
  ASSERT_TRUE(o.g.game.tap("dayw.movep"));
  o.g.game.video().finish();
  o.g.game.frames(1);
  EXPECT_EQ(o.g.floor()->charges(), 3);
  EXPECT_TRUE(o.g.floor()->rushRunning());
  EXPECT_FALSE(o.g.app().m1flag);
  EXPECT_TRUE(o.g.app().m2flag);  // until the rush ends
}

TEST(AdsOffers, TheCloseBringsTheButtonsBackAndStoresNothing) {
  for (bool rush : {true, false}) {
    SCOPED_TRACE(rush ? "rush" : "day skip");
    OfferGame o(rush);
    o.open();
    EXPECT_FALSE(buttonsShown(o.g));
    const auto before = o.g.game.store().entries();
    ASSERT_TRUE(o.g.game.tap(std::string(o.panelName) + ".cmwind_btn"));
    EXPECT_EQ(o.panel()->currentFrame(), 1);
    EXPECT_TRUE(buttonsShown(o.g));
    EXPECT_FALSE(o.g.app().m1flag || o.g.app().m2flag);
    EXPECT_EQ(o.g.game.store().has("dayold"), before.contains("dayold"));
    EXPECT_EQ(o.g.game.store().getReal("ct"), std::get<double>(before.at("ct")));
    const int queries = o.g.game.video().queries();
    o.g.game.frames(5);
    EXPECT_EQ(o.g.game.video().queries(), queries);  // the status runs no more
  }
}

TEST(AdsOffers, AServiceThatFailedToStartShowsNoVideo) {
  testing_support::HarnessOptions options;
  options.video = frontend::VideoMode::FailToStart;
  FloorGame g(options);
  g.enter([](platform::Store& s) { s.setInt("kpkp", 0); });
  for (const char* button : {"movead", "dayBtn"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(g.game.tap(button));
    g.game.frames(1);
    const char* name = std::string(button) == "movead" ? "movew" : "dayw";
    EXPECT_EQ(g.app().child(name)->child("ttc")->currentFrame(), kNoVideo);
    EXPECT_FALSE(g.game.tap(std::string(name) + ".movep") && g.game.video().plays() > 0);
    ASSERT_TRUE(g.game.tap(std::string(name) + ".cmwind_btn"));
    g.game.frames(10);
  }
}

}  // namespace
