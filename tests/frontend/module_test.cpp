// The seam between a front end and its game: the module's configuration decides where the store lives
// and what the game is bound with, the device's data folder overrides the configured one (and brings
// its music along), and a module that lacks a part is refused by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "frontend/common/AppCore.h"
#include "frontend/headless/HeadlessBrowser.h"
#include "frontend/headless/HeadlessSound.h"
#include "frontend/headless/HeadlessVideo.h"
#include "frontend/headless/HeadlessWebViews.h"
#include "platform/Clock.h"
#include "platform/Store.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

using test_support::ScopedEnv;

// A fresh folder standing in for the user's data directory.
class ModuleSeam : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() / ("kc-module-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
  }
  void TearDown() override { fs::remove_all(home); }

  fs::path home;
};

// Without a save path the store is "<data home>/<configured folder>/<configured identifier>.sqlite":
// neither the folder nor the file name comes from the runtime.
TEST_F(ModuleSeam, TheStoreLivesInTheConfiguredFolderUnderTheConfiguredIdentifier) {
  ScopedEnv xdg("XDG_DATA_HOME", (home / "share").string());
  frontend::GameModule game = frontend_test::testGame();
  game.config.storeFolder = "probe-folder";
  game.config.appId = "jp.example.probe";
  platform::VirtualClock clock(0);
  frontend::HeadlessSound sound(clock, "/nonexistent");
  frontend::HeadlessWebViews web;
  frontend::HeadlessVideo video;
  frontend::HeadlessBrowser browser;
  {
    frontend::DeviceOptions device;  // no save path: the user's data directory
    frontend::AppCore core(frontend::AppCore::resolve(game, device), device, clock, sound, &web, video,
                           browser);
    EXPECT_EQ(core.services().appId, "jp.example.probe");
    core.store().setInt("probe", 7);
    ASSERT_TRUE(core.store().flush());
  }
  EXPECT_TRUE(fs::is_regular_file(home / "share" / "probe-folder" / "jp.example.probe.sqlite"));
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(home / "share")) folders.push_back(entry.path().filename());
  EXPECT_EQ(folders, std::vector<std::string>{"probe-folder"});

  // A store folder that is not one plain name is refused before anything is written.
  game.config.storeFolder = "../elsewhere";
  frontend::DeviceOptions device;
  EXPECT_THROW(
      frontend::AppCore(frontend::AppCore::resolve(game, device), device, clock, sound, &web, video, browser),
      std::invalid_argument);
  EXPECT_FALSE(fs::exists(home / "elsewhere"));
}

// The device's data folder (the --data flag) wins over the configured one, and the game is bound with
// the configuration as resolved; without one the configured folder stays.
TEST_F(ModuleSeam, TheDevicesDataFolderOverridesTheConfiguredOneAndReachesTheBindings) {
  frontend::GameModule game = frontend_test::testGame();
  game.config.dataDir = (home / "no-such-data").string();
  auto seen = std::make_shared<frontend::GameConfig>();
  game.bindClasses = [seen](platform::ClassRegistry&, const frontend::GameConfig& config) { *seen = config; };
  frontend::DeviceOptions device = frontend_test::testDevice();
  device.dataDir = KC_TEST_DATA_DIR;
  {
    frontend::HeadlessApp app(game, device);
    EXPECT_EQ(seen->dataDir, KC_TEST_DATA_DIR);
    EXPECT_EQ(seen->appId, game.config.appId);
    EXPECT_EQ(app.game().config.dataDir, KC_TEST_DATA_DIR);
  }
  // Without the flag the configured (missing) folder is the one read, and the error names it.
  try {
    frontend::HeadlessApp app(game, frontend_test::testDevice());
    FAIL() << "booted without a library";
  } catch (const platform::AssetError& e) {
    EXPECT_NE(std::string(e.what()).find((home / "no-such-data").string()), std::string::npos) << e.what();
  }
}

// The music comes from the configured music folder; a data folder given by the device (--data DIR)
// brings its own music/ instead, so DIR/music/ is read and the configured folder is not.
TEST_F(ModuleSeam, TheMusicFolderIsTheConfiguredOneUnlessTheDeviceGivesADataFolder) {
  fs::create_directories(home / "rendered");
  std::ofstream(home / "rendered" / "tune.mp3") << "x";
  frontend::GameModule game = frontend_test::testGame();
  game.config.musicDir = (home / "rendered").string();
  auto missing = [](frontend::HeadlessApp& app, const std::string& file) {
    auto stream = app.sound().playMusic(file, 1, nullptr);
    return app.sound().music().back().missing;
  };
  {
    frontend::HeadlessApp app(game, frontend_test::testDevice());
    EXPECT_EQ(app.game().config.musicFolder(), (home / "rendered").string());
    EXPECT_FALSE(missing(app, "tune.mp3"));
    EXPECT_TRUE(missing(app, "loop.mp3"));  // in the data folder's music/, which is not read
  }
  frontend::DeviceOptions device = frontend_test::testDevice();
  device.dataDir = KC_TEST_DATA_DIR;
  frontend::HeadlessApp app(game, device);
  EXPECT_EQ(app.game().config.musicFolder(), std::string(KC_TEST_DATA_DIR) + "/music");
  EXPECT_FALSE(missing(app, "loop.mp3"));
  EXPECT_TRUE(missing(app, "tune.mp3"));
}

struct MissingPart {
  const char* name;
  void (*strip)(frontend::GameModule&);
  const char* message;
};

class ModuleParts : public ::testing::TestWithParam<MissingPart> {};

// A module without one of the parts a run needs stops the front end at once, naming the part.
TEST_P(ModuleParts, AModuleWithoutAPartIsRefusedByName) {
  frontend::GameModule game = frontend_test::testGame();
  GetParam().strip(game);
  try {
    frontend::HeadlessApp app(game, frontend_test::testDevice());
    FAIL() << "booted a module without its " << GetParam().name;
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Seam, ModuleParts,
    ::testing::Values(MissingPart{"root", [](frontend::GameModule& g) { g.rootSymbol.clear(); },
                                  "the game module has no root symbol"},
                      MissingPart{"bindings", [](frontend::GameModule& g) { g.bindClasses = nullptr; },
                                  "the game module has no class bindings"},
                      MissingPart{"identifier", [](frontend::GameModule& g) { g.config.appId.clear(); },
                                  "the game module has no application identifier"},
                      MissingPart{"data", [](frontend::GameModule& g) { g.config.dataDir.clear(); },
                                  "the game module has no data folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
