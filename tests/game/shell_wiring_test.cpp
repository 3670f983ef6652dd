// The shell's wiring at start-up: the real bindings hold against the real library, and a misspelt
// binding, a missing instance or a missing label stops the game before anything runs, naming them.
// AppRoot halts on the labels the library gives it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/KitchenCarGame.h"
#include "game/shell/TitleScreen.h"
#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "support/GameHarness.h"

namespace {

namespace fs = std::filesystem;

// A copy of the game's data folder in a temporary folder, with the shell's library edited.
class DataCopy {
 public:
  // Copies data/ and applies the edit to the symbols of assets/shell.json.
  explicit DataCopy(const std::function<void(nlohmann::json& symbols)>& edit) {
    static int count = 0;
    dir_ =
        fs::temp_directory_path() / ("kc-wiring-" + std::to_string(getpid()) + "-" + std::to_string(++count));
    fs::remove_all(dir_);
    fs::copy(KC_DATA_DIR, dir_, fs::copy_options::recursive);
    const fs::path shell = dir_ / "assets" / "shell.json";
    nlohmann::json doc;
    {
      std::ifstream in(shell);
      doc = nlohmann::json::parse(in);
    }
    edit(doc["symbols"]);
    std::ofstream(shell) << doc.dump(1);
  }
  ~DataCopy() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  DataCopy(const DataCopy&) = delete;
  DataCopy& operator=(const DataCopy&) = delete;
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

// Renames the first placement of an instance name inside a symbol.
void renameInstance(nlohmann::json& symbols, const std::string& symbol, const std::string& from,
                    const std::string& to) {
  for (nlohmann::json& placement : symbols.at(symbol).at("placements")) {
    if (placement.value("name", "") == from) {
      placement["name"] = to;
      return;
    }
  }
  FAIL() << symbol << " places no " << from;
}

// The message the real start-up gives for a library, with more bindings after the game's own when
// given (empty when it starts).
std::string startUpFault(const std::string& dataDir,
                         std::function<void(platform::ClassRegistry&)> more = {}) {
  testing_support::HarnessOptions options;
  options.dataDir = dataDir;
  if (more) {
    options.game.bindClasses = [game = options.game.bindClasses, more](platform::ClassRegistry& registry,
                                                                       const frontend::GameConfig& config) {
      game(registry, config);
      more(registry);
    };
  }
  try {
    testing_support::GameHarness game(options);
  } catch (const platform::AssetError& e) {
    return e.what();
  }
  return {};
}

TEST(ShellWiring, TheGamesBindingsHoldAgainstItsLibrary) {
  platform::ClassRegistry registry;
  frontend::GameModule module = program::gameModule();
  module.config.dataDir = KC_DATA_DIR;
  module.bindClasses(registry, module.config);
  const platform::AssetLibrary assets = testing_support::gameLibrary();
  std::vector<std::string> faults = registry.check(assets);
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_EQ(startUpFault(KC_DATA_DIR), "");
}

struct StartUpFaultCase {
  const char* what;
  std::function<void(nlohmann::json&)> edit;              // of the shell's library
  std::function<void(platform::ClassRegistry&)> classes;  // more bindings after the game's, or null
  std::vector<std::string> named;                         // parts of the message
};

// Names the case in test output.
std::ostream& operator<<(std::ostream& out, const StartUpFaultCase& c) {
  return out << c.what;
}

class ShellWiringFaults : public ::testing::TestWithParam<StartUpFaultCase> {};

TEST_P(ShellWiringFaults, StopTheStartNamingTheBindingAndWhatIsMissing) {
  const StartUpFaultCase& c = GetParam();
  DataCopy data(c.edit);
  const std::string message = startUpFault(data.dir(), c.classes);
  ASSERT_FALSE(message.empty()) << "the game started";
  EXPECT_NE(message.find(data.dir() + "/assets"), std::string::npos) << message;  // the library named
  for (const std::string& part : c.named) EXPECT_NE(message.find(part), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShellWiringFaults,
    ::testing::Values(
        StartUpFaultCase{
            "a misspelt binding",
            [](nlohmann::json&) {},
            [](platform::ClassRegistry& registry) { registry.bind<game::TitleScreen>("シンボル853_l"); },
            {"class bound to シンボル853_l", "the library has no symbol シンボル853_l"}},
        StartUpFaultCase{
            "the title's social button renamed",
            [](nlohmann::json& s) { renameInstance(s, "シンボル853_1", "twitterBtn", "twiterBtn"); },
            {},
            {"class bound to シンボル853_1", "places no instance \"twitterBtn\" on frame 2"}},
        StartUpFaultCase{
            "the title music taken off the title",
            [](nlohmann::json& s) { renameInstance(s, "AppRoot", "opbgm", "titleMusic"); },
            {},
            {"class bound to シンボル853_1", "symbol AppRoot places no instance \"opbgm\" on frame title"}},
        StartUpFaultCase{"the text box without its marker",
                         [](nlohmann::json& s) { renameInstance(s, "シンボル526_9", "nexthbt", "marker"); },
                         {},
                         {"class bound to シンボル526_9", "places no instance \"nexthbt\" on frame 1"}},
        StartUpFaultCase{"a root label the router moves to, renamed",
                         [](nlohmann::json& s) {
                           nlohmann::json& labels = s.at("AppRoot").at("labels");
                           labels["opening_"] = labels.at("opening");
                           labels.erase("opening");
                           // The opening's placement names its frames by that label.
                           for (nlohmann::json& p : s.at("AppRoot").at("placements")) {
                             if (p.value("frames", "").find("opening") != std::string::npos) {
                               std::string frames = p["frames"];
                               frames.replace(frames.find("opening"), 7, "opening_");
                               p["frames"] = frames;
                             }
                           }
                         },
                         {},
                         {"class bound to シンボル768_6", "symbol AppRoot has no label \"opening\""}},
        StartUpFaultCase{"a press button without its press label",
                         [](nlohmann::json& s) { s.at("ボタン_SNS").erase("labels"); },
                         {},
                         {"class bound to ボタン_SNS", "has no label \"off\""}}));

// Runs the binary with arguments and a script on standard input; returns the exit code and output.
int runBinary(const std::string& args, const std::string& script, std::string& output) {
  std::string cmd = "printf '" + script + "' | " + std::string(KC_BINARY) + " " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  output.clear();
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShellWiring, TheProgramExitsWithTwoNamingTheMissingInstance) {
  DataCopy data([](nlohmann::json& s) { renameInstance(s, "シンボル853_1", "startBtn", "start"); });
  std::string output;
  EXPECT_EQ(runBinary("--headless --data " + data.dir(), "wait 100\\n", output), 2) << output;
  EXPECT_NE(output.find("class bound to シンボル853_1"), std::string::npos) << output;
  EXPECT_NE(output.find("places no instance \"startBtn\" on frame 2"), std::string::npos) << output;
  // The same library as it is starts and plays.
  DataCopy intact([](nlohmann::json&) {});
  EXPECT_EQ(runBinary("--headless --data " + intact.dir(), "wait 500\\nexpect label title\\n", output), 0)
      << output;
}

TEST(ShellWiring, AppRootHaltsOnTheLabelsTheLibraryGivesIt) {
  // A label on a frame of its own, after the screens: AppRoot halts there and nowhere around it.
  DataCopy data([](nlohmann::json& s) { s.at("AppRoot").at("labels")["spare"] = 103; });
  testing_support::HarnessOptions options;
  options.dataDir = data.dir();
  testing_support::GameHarness game(options);
  game.wait(500);
  EXPECT_EQ(game.label(), "title");
  for (int frame : {102, 103, 104}) {
    game.root().gotoAndPlay(frame);
    EXPECT_EQ(game.root().isPlaying(), frame != 103) << "frame " << frame;
  }
  game.root().gotoAndPlay(101);
  game.frames(5);
  EXPECT_EQ(game.root().currentFrame(), 103);
  EXPECT_EQ(game.label(), "spare");
}

}  // namespace
