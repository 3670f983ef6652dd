// The game harness boots the real game: its screen, device and store options reach the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/GameHarness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

// A fresh run shows the title with its music; the start button leads on, and the start-up router
// stores the emulated screen's size.
TEST(GameHarness, BootsTheGameOnTheScreenAsked) {
  HarnessOptions o;
  o.screenWidth = 720;
  o.screenHeight = 1280;
  GameHarness game(o);
  game.wait(500);
  EXPECT_EQ(game.label(), "title");
  EXPECT_EQ(game.sound().playing(), std::vector<std::string>{"op.mp3"});
  EXPECT_TRUE(game.video().started());
  ASSERT_TRUE(game.tap("startBtn"));
  game.wait(500);
  EXPECT_NE(game.label(), "title");
  EXPECT_EQ(game.store().getInt("sw"), 720);
  EXPECT_EQ(game.store().getInt("sh"), 1280);
  EXPECT_EQ(game.dump()["store"]["sw"], 720);
}

// A harness on a given save keeps the file; another harness on it reads what the first flushed. The
// fresh store of a harness without a save goes away with it.
TEST(GameHarness, RelaunchOnTheSameSave) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kc-harness-relaunch-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  HarnessOptions o;
  o.savePath = (dir / "save.sqlite").string();
  {
    GameHarness first(o);
    first.store().setInt("probe", 7);
    ASSERT_TRUE(first.store().flush());
  }
  {
    GameHarness second(o);
    EXPECT_EQ(second.store().getInt("probe"), 7);
  }
  std::string fresh;
  {
    GameHarness temporary;
    fresh = temporary.savePath();
    temporary.store().setInt("x", 1);
    ASSERT_TRUE(temporary.store().flush());
    EXPECT_TRUE(std::filesystem::exists(fresh));
  }
  EXPECT_FALSE(std::filesystem::exists(fresh));
  std::filesystem::remove_all(dir);
}

}  // namespace
