// The game harness: boots the real game headless on a fresh store and drives it like a player.
//
//   testing_support::GameHarness game;            // title screen, 640 x 960, Android, seed 1
//   game.wait(500);                              // half a second of frames
//   ASSERT_TRUE(game.tap("startBtn"));           // press + release at the centre of its bounds
//   game.wait(100);
//   EXPECT_EQ(game.label(), "opening");
//   EXPECT_EQ(game.store().getInt("kpkp"), 3);
//   EXPECT_EQ(game.sound().playing(), std::vector<std::string>{"bgm1.mp3"});
//
// A relaunch on the same save: give both harnesses the same savePath (e.g. first.savePath()). Another
// configuration (a data folder, an identifier, a URL) goes in options.game.config; a test that needs
// other classes or another root swaps options.game.bindClasses and options.game.rootSymbol.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/KitchenCarGame.h"
#include "frontend/common/DeviceOptions.h"
#include "frontend/common/GameModule.h"
#include "frontend/headless/HeadlessApp.h"

namespace testing_support {

// How the harness boots the game: the device (the defaults boot on a fresh store in a temporary
// folder, removed with the harness) and the game, by default the real game's module as main hands it
// to the front ends.
struct HarnessOptions : frontend::DeviceOptions {
  frontend::GameModule game = program::gameModule();
};

// Owns one headless run of the real game (the same HeadlessApp the script player drives). Nothing
// runs until the test asks: the root has entered its frame 1 when the constructor returns.
// The real game's asset library as the front ends load it from a data folder: the folder's files and
// the symbols the game's bindings generate from its records (the talk scenes).
platform::AssetLibrary gameLibrary(const std::string& dataDir = KC_DATA_DIR);

class GameHarness {
 public:
  // Boots the game up to its frame 1.
  explicit GameHarness(HarnessOptions options = {});

  // --- time ---
  void wait(int64_t ms) { app_.wait(ms); }            // ms of virtual time, every frame in it
  void frames(int n) { app_.frames(n); }              // n frames of 1/30 s
  void away(int64_t seconds) { app_.away(seconds); }  // wall clock only, no frames (may be < 0)

  // --- input (stage units) ---
  bool tap(std::string_view path) { return app_.tap(path); }  // name or dotted path; false: none visible
  void tapAt(double x, double y) { app_.tapAt(x, y); }
  // Down, one move a frame for ms, up.
  void swipe(double x1, double y1, double x2, double y2, int64_t ms) { app_.swipe(x1, y1, x2, y2, ms); }
  // Types into a visible input field; false when none.
  bool type(std::string_view field, std::string_view text) { return app_.type(field, text); }
  // The app goes to the background.
  void deactivate() { app_.deactivate(); }
  // The app comes back.
  void activate() { app_.activate(); }
  void quit() { app_.quit(); }  // what closing the window does: a deactivate

  // --- looking ---
  std::string label() const { return app_.label(); }  // AppRoot's current label
  platform::Clip& root() const { return app_.root(); }
  // The stage.
  platform::Stage& stage() { return app_.stage(); }
  // The game's store.
  platform::Store& store() { return app_.store(); }
  // The virtual clock.
  platform::VirtualClock& clock() { return app_.clock(); }
  // The sound ledger.
  frontend::HeadlessSound& sound() { return app_.sound(); }
  // The web-view fake.
  frontend::HeadlessWebViews& web() { return app_.web(); }
  // The video fake.
  frontend::HeadlessVideo& video() { return app_.video(); }
  // The browser ledger.
  frontend::HeadlessBrowser& browser() { return app_.browser(); }
  // Finds the topmost visible clip of that name or dotted path (nullptr when none is visible).
  platform::Clip* find(std::string_view path) { return app_.stage().findVisible(path); }
  // A PNG of the screen.
  void shot(const std::string& path) { app_.shot(path); }
  // Label, flags, store and ledgers as JSON.
  nlohmann::json dump() { return app_.dump(); }
  // What the save file on disk holds, as a relaunch would read it (only what was flushed).
  std::map<std::string, platform::StoreValue> saved() const { return app_.savedOnDisk(); }
  // One key of the save file on disk as a number (a whole number, real or Boolean); nullopt when the
  // file does not hold it or holds text.
  std::optional<double> savedNumber(const std::string& key) const;
  // The store file (pass it to a second harness to relaunch).
  const std::string& savePath() const { return app_.savePath(); }
  // The headless app underneath.
  frontend::HeadlessApp& app() { return app_; }

 private:
  frontend::HeadlessApp app_;
};

}  // namespace testing_support
