// The music players: which music plays on which screen, pausing with the app, the endless repeat,
// the sound setting, and a player that leaves the display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellRoads.h"
#include "game/shell/MusicPlayer.h"
#include "support/GameHarness.h"

namespace {

using namespace shell_roads;
using testing_support::GameHarness;
using Files = std::vector<std::string>;

game::MusicPlayer* player(GameHarness& game, const char* name) {
  return game.root().childAs<game::MusicPlayer>(name);
}

TEST(ShellMusic, OneMainMusicFromInitThroughTheOpeningToTheFloor) {
  GameHarness game;
  toTitle(game);
  EXPECT_EQ(game.sound().playing(), Files{"op.mp3"});
  EXPECT_EQ(player(game, "bgmc"), nullptr);
  ASSERT_TRUE(game.tap("startBtn"));
  game.wait(kSettleMs);
  ASSERT_EQ(game.label(), "opening");
  EXPECT_EQ(game.sound().playing(), Files{"bgm1.mp3"});
  handOver(game);
  sendAndPageThrough(game);
  ASSERT_EQ(game.label(), "game");
  // The same player went along: the main music never restarted on the way.
  EXPECT_EQ(game.sound().starts("bgm1.mp3"), 1);
  EXPECT_EQ(game.sound().starts("op.mp3"), 1);
  EXPECT_EQ(game.sound().music().front().repeatCount, 10);
}

TEST(ShellMusic, AMoveToTheFrameShownDoesNothing) {
  GameHarness game;
  start(game);
  game::MusicPlayer* bgmc = player(game, "bgmc");
  ASSERT_NE(bgmc, nullptr);
  bgmc->gotoAndStop(1);
  bgmc->gotoAndStop(1);
  EXPECT_EQ(game.sound().starts("bgm1.mp3"), 1);
  EXPECT_EQ(game.sound().playing(), Files{"bgm1.mp3"});
  bgmc->gotoAndStop(2);
  bgmc->gotoAndStop(2);
  EXPECT_EQ(game.sound().playing(), Files{});
  int stops = 0;
  for (const auto& record : game.sound().music()) stops += record.stoppedMs >= 0;
  EXPECT_EQ(stops, 2);  // the title music and the main music, once each
  // Back to frame 1 starts it again, once.
  bgmc->gotoAndStop(1);
  bgmc->gotoAndStop(1);
  EXPECT_EQ(game.sound().starts("bgm1.mp3"), 2);
}

TEST(ShellMusic, ActivateStartsThePlayingMusicAgainFromTheBeginning) {
  GameHarness game;
  start(game);
  game.wait(3000);
  game.deactivate();
  EXPECT_EQ(game.sound().playing(), Files{});
  game.wait(1000);
  game.activate();
  EXPECT_EQ(game.sound().playing(), Files{"bgm1.mp3"});
  EXPECT_EQ(game.sound().starts("bgm1.mp3"), 2);
  // A new stream, started now: the file plays from its beginning, not from where it was.
  EXPECT_EQ(game.sound().music().back().startedMs, game.clock().runMs());
  // An activate without a deactivate before it adds nothing.
  game.activate();
  EXPECT_EQ(game.sound().starts("bgm1.mp3"), 2);
}

TEST(ShellMusic, APlayerStoppedWhilePausedStaysSilent) {
  GameHarness game;
  start(game);
  game.deactivate();
  player(game, "bgmc")->gotoAndStop(2);
  game.activate();
  EXPECT_EQ(game.sound().playing(), Files{});
  EXPECT_EQ(game.sound().starts("bgm1.mp3"), 1);
}

TEST(ShellMusic, TheRushPlayerIdlesPlaysAndIgnoresTheAppsEvents) {
  GameHarness game;
  toTitle(game);
  // The rush player, shown where nothing else drives it.
  auto* rush = dynamic_cast<game::MusicPlayer*>(game.root().addChild("シンボル766_44", "testRush"));
  ASSERT_NE(rush, nullptr);
  game.frames(3);
  EXPECT_EQ(rush->currentFrame(), 1);
  EXPECT_EQ(game.sound().starts("bgm13.mp3"), 0);
  rush->gotoAndStop(2);
  rush->gotoAndStop(2);
  EXPECT_EQ(game.sound().starts("bgm13.mp3"), 1);
  game.deactivate();
  game.activate();
  EXPECT_EQ(game.sound().starts("bgm13.mp3"), 1);
  EXPECT_TRUE(rush->playingNow());
  rush->Reset();
  EXPECT_FALSE(rush->playingNow());
  EXPECT_EQ(rush->currentFrame(), 1);
  EXPECT_EQ(game.sound().playing(), Files{"op.mp3"});
}

TEST(ShellMusic, TheMusicNeverEndsByItself) {
  GameHarness game;
  toTitle(game);
  for (int playback = 1; playback <= 3; ++playback) {
    ASSERT_EQ(game.sound().starts("op.mp3"), playback);
    // The playback's ten passes run out: the player asks for the next ten at once.
    ASSERT_TRUE(game.sound().finish(game.sound().music().back().id));
    game.frames(1);
    EXPECT_EQ(game.sound().playing(), Files{"op.mp3"});
    EXPECT_EQ(game.sound().music().back().repeatCount, 10);
  }
}

TEST(ShellMusic, EveryPlayerAppliesTheSoundSettingWhenItStarts) {
  GameHarness game;
  game.store().setBool("soundd", true);
  toTitle(game);
  EXPECT_EQ(game.sound().volume(), 0);
  EXPECT_TRUE(player(game, "opbgm")->sound);
  // The settings panel writes the setting, then asks the main music to apply it.
  ASSERT_TRUE(game.tap("startBtn"));
  game.wait(kSettleMs);
  EXPECT_EQ(game.sound().volume(), 0);
  game.store().setBool("soundd", false);
  player(game, "bgmc")->SoundSwich();
  EXPECT_DOUBLE_EQ(game.sound().volume(), 0.4);
  // Muting acts on every sound, event sounds included.
  game.store().setBool("soundd", true);
  player(game, "bgmc")->SoundSwich();
  EXPECT_EQ(game.sound().volume(), 0);
}

TEST(ShellMusic, SoundIsOnWhenTheSettingIsAbsentOrFalse) {
  for (int setting : {-1, 0}) {
    GameHarness game;
    if (setting == 0) game.store().setBool("soundd", false);
    toTitle(game);
    EXPECT_DOUBLE_EQ(game.sound().volume(), 0.4) << setting;
  }
}

TEST(ShellMusic, APlayerThatLeavesTheDisplayStops) {
  GameHarness game;
  start(game);
  ASSERT_EQ(game.sound().playing(), Files{"bgm1.mp3"});
  // A host that forgets to stop the main music before moving to a screen without it (a first
  // meeting, which plays its own music).
  app(game).kflag = 1;
  app(game).moveTo("k2c");
  EXPECT_EQ(game.sound().playing(), Files{"bgm10.mp3"});
  game.wait(kSettleMs);
  EXPECT_EQ(game.sound().playing(), Files{"bgm10.mp3"});
  // Nor does an app event wake it.
  game.deactivate();
  game.activate();
  EXPECT_EQ(game.sound().playing(), Files{"bgm10.mp3"});
}

TEST(ShellMusic, EachReturnToTheTitleStartsItsMusicAfresh) {
  GameHarness game;
  start(game);
  player(game, "bgmc")->gotoAndStop(2);
  app(game).moveTo("title");
  game.wait(kSettleMs);
  EXPECT_EQ(game.sound().playing(), Files{"op.mp3"});
  EXPECT_EQ(game.sound().starts("op.mp3"), 2);
}

}  // namespace
