// Launch, the start-up step, the start-up router's metrics and routing, and the title screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ShellRoads.h"
#include "game/Config.h"
#include "game/GameData.h"
#include "game/shell/AppRoot.h"
#include "game/shell/TitleScreen.h"
#include "platform/Stage.h"
#include "support/GameHarness.h"

namespace {

using namespace shell_roads;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

TEST(ShellStartup, LaunchRunsTheStartUpStepOnTheTitle) {
  GameHarness game;
  toTitle(game);
  game::AppRoot& root = app(game);
  EXPECT_EQ(root.currentFrame(), root.symbol().frameOf("title"));
  EXPECT_FALSE(root.isPlaying());
  EXPECT_TRUE(root.opf);
  EXPECT_EQ(root.appid, game::Config{}.appId);
  EXPECT_EQ(root.so, &game.store());
  EXPECT_TRUE(game.sound().ambient());
  EXPECT_EQ(game.video().appIds(), game::Config{}.videoAppIds);
  EXPECT_EQ(game.video().startCalls(), 1);
  // Every other flag starts false or 0.
  EXPECT_FALSE(root.m1flag || root.m2flag || root.aflag || root.bflag || root.mflag);
  EXPECT_EQ(root.pflag + root.kflag + root.rand_old, 0);
  // The title music plays while the title shows.
  EXPECT_EQ(game.sound().playing(), std::vector<std::string>{"op.mp3"});
}

TEST(ShellStartup, EveryLabelHaltsOnItsOwnFrame) {
  GameHarness game;
  toTitle(game);
  const platform::Symbol& symbol = game.root().symbol();
  EXPECT_EQ(symbol.frames, 130);
  EXPECT_EQ(symbol.frameOf("title"), 5);
  std::set<int> used;
  for (const char* label :
       {"title", "init", "opening", "tyut", "game", "cm",  "album", "plf", "k1a", "k2a",
        "k3a",   "k4a",  "k1b",     "k2b",  "k3b",  "k4b", "k1c",   "k2c", "k3c", "k4c"}) {
    int frame = symbol.frameOf(label);
    EXPECT_TRUE(frame >= 5 && frame % 5 == 0) << label << " on frame " << frame;
    EXPECT_TRUE(used.insert(frame).second) << label << " shares frame " << frame;
  }
  // Every labelled frame halts: a move there leaves AppRoot stopped; the frames between play on.
  for (int frame = 2; frame <= symbol.frames; ++frame) {
    const bool labelled = symbol.frameOf(symbol.labelAt(frame)) == frame;
    game.root().gotoAndPlay(frame);
    EXPECT_EQ(game.root().isPlaying(), !labelled) << "frame " << frame;
  }
}

TEST(ShellStartup, AVideoServiceThatFailsToStartIsSwallowed) {
  HarnessOptions options;
  options.video = frontend::VideoMode::FailToStart;
  GameHarness game(options);
  start(game);
  EXPECT_TRUE(app(game).opf);
  EXPECT_EQ(game.video().startCalls(), 1);
  EXPECT_EQ(game.label(), "opening");
}

// The screen metrics as the router computes and stores them, for the worked values of the design.
struct MetricsCase {
  const char* what;
  double visibleW, visibleH, resolutionX, resolutionY, stageW, stageH;
  int sw, sh;
  double ssw, ssh, marginAbove, bottomEdgeY, pad, ps;
};

TEST(ShellStartup, RouterStoresTheScreenMetrics) {
  const MetricsCase cases[] = {
      {"600 x 960", 600, 960, 600, 960, 640, 960, 600, 960, 640, 960, 32, 992, 1.6, -20},
      {"720 x 960", 720, 960, 720, 960, 640, 960, 720, 960, 640, 960, -160.0 / 3, 960 - 160.0 / 3, 4.0 / 3,
       40},
      {"640 x 960", 640, 960, 640, 960, 640, 960, 640, 960, 640, 960, 0, 960, 1.5, 0},
      {"every measurement 0", 0, 0, 0, 0, 0, 0, 640, 960, 640, 960, 0, 960, 1.5, 0},
      {"visible area 0: the resolution", 0, 0, 750.9, 1334.2, 640, 960, 750, 1334, 640, 960,
       (1334 * 640.0 / 750 - 960) / 2, 960 + (1334 * 640.0 / 750 - 960) / 2, 1334.0 / 750, 55},
      {"fractions of a pixel are cut", 600.99, 960.7, 600, 960, 640, 960, 600, 960, 640, 960, 32, 992, 1.6,
       -20},
  };
  for (const MetricsCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness game;
    platform::ScreenInfo& screen = game.stage().services().screen;
    screen.visibleWidth = c.visibleW;
    screen.visibleHeight = c.visibleH;
    screen.resolutionX = c.resolutionX;
    screen.resolutionY = c.resolutionY;
    screen.stageWidth = c.stageW;
    screen.stageHeight = c.stageH;
    start(game);
    platform::Store& store = game.store();
    EXPECT_EQ(store.getInt("sw"), c.sw);
    EXPECT_EQ(store.getInt("sh"), c.sh);
    EXPECT_DOUBLE_EQ(store.getReal("ssw"), c.ssw);
    EXPECT_DOUBLE_EQ(store.getReal("ssh"), c.ssh);
    EXPECT_NEAR(store.getReal("hhhh"), c.marginAbove, 1e-9);
    EXPECT_NEAR(store.getReal("hhhhh"), c.bottomEdgeY, 1e-9);
    EXPECT_NEAR(store.getReal("pad"), c.pad, 1e-12);
    EXPECT_DOUBLE_EQ(store.getReal("ps"), c.ps);
    // Stored with the types the screens read them with: sizes in pixels whole, the rest real.
    auto entries = store.entries();
    EXPECT_TRUE(std::holds_alternative<int64_t>(entries.at("sw")));
    EXPECT_TRUE(std::holds_alternative<int64_t>(entries.at("sh")));
    for (const char* key : {"ssw", "ssh", "hhhh", "hhhhh", "pad", "ps"}) {
      EXPECT_TRUE(std::holds_alternative<double>(entries.at(key))) << key;
    }
    // The router writes the eight metrics and nothing else, and flushes them before moving on.
    EXPECT_EQ(entries.size(), 8u);
    EXPECT_EQ(game.saved(), entries);
  }
}

TEST(ShellStartup, PadOfExactlyOneAndAHalfIsExact) {
  GameHarness game;
  start(game);
  // 960 / 640 is exactly representable: the layout switch sees 1.5, not a hair below it.
  EXPECT_EQ(game.store().getReal("pad"), 1.5);
}

TEST(ShellStartup, TheRouterRoutesByFt) {
  struct Case {
    const char* what;
    int ft;  // -1: absent
    const char* label;
  } cases[] = {{"absent", -1, "opening"}, {"false", 0, "opening"}, {"true", 1, "game"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness game;
    if (c.ft >= 0) game.store().setBool("ft", c.ft == 1);
    start(game);
    EXPECT_EQ(game.label(), c.label);
  }
}

TEST(ShellStartup, MetricsAreMeasuredAgainOnEveryLaunch) {
  GameHarness game;
  game.store().setInt("sw", 1);
  game.store().setReal("pad", 9);
  game.store().setBool("ft", true);
  start(game);
  EXPECT_EQ(game.store().getInt("sw"), 640);
  EXPECT_EQ(game.store().getReal("pad"), 1.5);
}

TEST(ShellTitle, StartStopsTheTitleMusicAndLeavesForInit) {
  GameHarness game;
  toTitle(game);
  ASSERT_TRUE(game.tap("startBtn"));
  // The router shows its frame 1 for one frame: the tap itself lands on "init".
  EXPECT_EQ(game.label(), "init");
  EXPECT_EQ(game.sound().starts("op.mp3"), 1);
  const std::vector<std::string> playing = game.sound().playing();
  EXPECT_EQ(std::count(playing.begin(), playing.end(), "op.mp3"), 0);
  game.wait(kSettleMs);
  EXPECT_EQ(game.label(), "opening");
}

TEST(ShellTitle, TheSocialButtonOpensThePageEveryTimeAndStays) {
  GameHarness game;
  toTitle(game);
  for (int press = 1; press <= 2; ++press) {
    ASSERT_TRUE(game.tap("twitterBtn"));
    game.wait(kSettleMs);
    EXPECT_EQ(game.browser().opened().size(), static_cast<size_t>(press));
    EXPECT_EQ(game.browser().opened().back(), game::Config{}.socialUrl);
    EXPECT_EQ(game.label(), "title");
  }
  size_t presses = 0;
  for (const auto& effect : game.sound().effects()) presses += effect.name == "setSE";
  EXPECT_EQ(presses, 2u);
  // The press animation ends idle on frame 1.
  platform::Clip* button = game.find("twitterBtn");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->currentFrame(), 1);
  EXPECT_FALSE(button->isPlaying());
}

TEST(ShellTitle, ReturningToTheTitleMakesTheLaunchInterstitialDueAgain) {
  GameHarness game;
  toNameEntry(game);
  sendAndPageThrough(game);
  ASSERT_EQ(game.label(), "game");
  EXPECT_FALSE(app(game).opf);
  // The settings panel's title button stops the main music and moves AppRoot to "title".
  game.root().child("bgmc")->gotoAndStop(2);
  app(game).moveTo("title");
  game.wait(kSettleMs);
  EXPECT_TRUE(app(game).opf);
  EXPECT_EQ(game.video().startCalls(), 2);
  EXPECT_EQ(game.sound().starts("op.mp3"), 2);
  // A later start goes straight to the floor.
  ASSERT_TRUE(game.tap("startBtn"));
  game.wait(kSettleMs);
  EXPECT_EQ(game.label(), "game");
}

}  // namespace
