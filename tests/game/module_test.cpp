// The game's module as the harness and main hand it to a front end: each game instance keeps the
// configuration and the texts it was booted with, even with another game running in the same process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameData.h"
#include "game/ShellRoads.h"
#include "support/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_roads;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

// The prologue as a data folder's opening texts give it.
std::string prologueIn(const fs::path& dataDir) {
  std::ifstream in(dataDir / "text" / "opening.json");
  return nlohmann::json::parse(in).at("prologue").at("line").get<std::string>();
}

// Starts a first run and lets the prologue type out; returns what the text box shows.
std::string shownPrologue(GameHarness& game) {
  start(game);
  game::TypingTextBox* textBox = box(game);
  if (textBox == nullptr) return "<no text box>";
  game.wait(50LL * (textBox->dataLen + 1));
  return textBox->textField("myField")->shownText();
}

// A copy of the game's data folder whose prologue reads otherwise, removed at the end.
class TwoGames : public ::testing::Test {
 protected:
  void SetUp() override {
    other = fs::temp_directory_path() / ("kc-other-data-" + std::to_string(getpid()));
    fs::remove_all(other);
    fs::copy(KC_DATA_DIR, other, fs::copy_options::recursive);
    std::ifstream in(other / "text" / "opening.json");
    nlohmann::json opening = nlohmann::json::parse(in);
    in.close();
    opening["prologue"]["line"] = kOtherPrologue;
    std::ofstream(other / "text" / "opening.json") << opening.dump(2);
  }
  void TearDown() override { fs::remove_all(other); }

  static constexpr const char* kOtherPrologue = "別の街の、別の公園。今日もキッチンカーがやってきました。";
  fs::path other;
};

// Two games alive at once, one on another data folder: each shows its own prologue, and booting the
// second changes nothing of the first.
TEST_F(TwoGames, EachKeepsTheTextsOfItsOwnDataFolder) {
  const std::string ours = prologueIn(KC_DATA_DIR);
  ASSERT_NE(ours, kOtherPrologue);
  GameHarness first;
  HarnessOptions options;
  options.game.config.dataDir = other.string();
  GameHarness second(options);
  EXPECT_EQ(shownPrologue(second), kOtherPrologue);
  EXPECT_EQ(shownPrologue(first), ours);
  EXPECT_EQ(game::GameData::of(first.root()).config.dataDir, KC_DATA_DIR);
  EXPECT_EQ(game::GameData::of(second.root()).config.dataDir, other.string());
}

// The identifier and the URLs a harness configures are the ones its game uses; a game beside it on
// the defaults keeps them.
TEST(GameModule, TheConfigurationGivenIsTheOneTheGameUses) {
  const frontend::GameModule defaults = program::gameModule();
  game::Config config;
  config.appId = "jp.example.another";
  config.socialUrl = "https://social.example.org/another";
  HarnessOptions options;
  options.game = program::gameModule(config);
  GameHarness configured(options);
  GameHarness plain;
  for (GameHarness* game : {&configured, &plain}) {
    toTitle(*game);
    ASSERT_TRUE(game->tap("twitterBtn"));
  }
  EXPECT_EQ(configured.browser().opened(), std::vector<std::string>{"https://social.example.org/another"});
  EXPECT_EQ(plain.browser().opened(), std::vector<std::string>{game::Config{}.socialUrl});
  EXPECT_EQ(app(configured).appid, "jp.example.another");
  EXPECT_EQ(app(plain).appid, defaults.config.appId);
}

}  // namespace
