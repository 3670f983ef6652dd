// The headless front end: the game on virtual time with recording services, driven by calls (tests)
// or by the script player.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "frontend/common/AppCore.h"
#include "frontend/common/DeviceOptions.h"
#include "frontend/common/GameModule.h"
#include "frontend/headless/HeadlessBrowser.h"
#include "frontend/headless/HeadlessSound.h"
#include "frontend/headless/HeadlessVideo.h"
#include "frontend/headless/HeadlessWebViews.h"
#include "platform/Clock.h"

namespace frontend {

// Owns the virtual clock, the recording services and the running game. Frames run at 30 a second of
// virtual time: frame n runs when the run clock reaches n * 1000 / 30 ms. Input is delivered between
// frames, at once. Headless defaults for the device: without a save path a fresh store in a temporary
// folder, removed at the end; without a clock start 1'700'000'000 s (November 2023). Time is bounded:
// a wait or swipe lasts at most kMaxDurationMs, a jump away at most kMaxAwaySeconds either way, and
// the wall clock stays within 1970 to the end of 9999 (kLatestClockSeconds); a time out of bounds
// throws before anything moves.
class HeadlessApp {
 public:
  // The longest wait or swipe: 24 hours, in milliseconds.
  static constexpr int64_t kMaxDurationMs = 86'400'000;
  // The longest time away in one jump, either way: 100 years of 365.25 days, in seconds.
  static constexpr int64_t kMaxAwaySeconds = 3'155'760'000;

  // Boots the game of the module on the device up to its frame 1 (throws platform::AssetError or
  // std::runtime_error on bad data, std::invalid_argument for a module that lacks a part or a clock
  // start outside 0 to kLatestClockSeconds).
  explicit HeadlessApp(GameModule game, DeviceOptions device = {});
  // Ends the game, then removes the temporary store.
  ~HeadlessApp();
  // Not copied: it owns the game.
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  // --- time ---
  // Lets ms of virtual time pass inside the app, running every frame that falls in it. Throws
  // std::invalid_argument for ms outside 0 to kMaxDurationMs, std::out_of_range when the wall clock
  // would pass the end of 9999.
  void wait(int64_t ms);
  // Runs n frames (virtual time moves to the start of each).
  void frames(int n);
  // Time away from the app: only the wall clock moves (negative: set back); no frame runs. Throws
  // std::invalid_argument beyond kMaxAwaySeconds either way, std::out_of_range when the wall clock
  // would leave 1970 to 9999.
  void away(int64_t seconds);

  // --- input, in stage units ---
  // Taps the centre of the topmost visible instance of that name (or dotted path); false when none.
  bool tap(std::string_view path);
  // Press and release at a stage point.
  void tapAt(double x, double y);
  // Touch down at the start, one move a frame along the line for ms, touch up at the end. Throws as
  // wait does, before the touch goes down.
  void swipe(double x1, double y1, double x2, double y2, int64_t ms);
  // Focuses the visible input field of that name and types the text into it; false when none.
  bool type(std::string_view field, std::string_view text);
  // A key of the keyboard to the focused input field: "backspace" removes its last character, "enter"
  // is the return key (a line feed in a multi-line field; a single-line field's editing ends there).
  // False when no input field has the focus; throws std::invalid_argument for another key.
  bool key(std::string_view name);
  // A link tapped inside a web page: the topmost live web view whose view-port holds the stage point
  // is told that its page starts a navigation to url (see HeadlessWebViews::linkTapped). False when
  // no live view lies there.
  bool link(double x, double y, const std::string& url);
  // The app goes to the background.
  void deactivate();
  // The app comes back (only after a deactivate).
  void activate();
  // The close of a window: a deactivate, so the game saves.
  void quit() { deactivate(); }
  // Called after every frame has run (a benchmark draws each frame as the window would).
  void afterEachFrame(std::function<void()> hook) { afterFrame_ = std::move(hook); }

  // --- looking ---
  // The root's current label ("title", "game", ...).
  std::string label() const;
  // The root clip.
  platform::Clip& root() const;
  // The stage.
  platform::Stage& stage() { return core_->stage(); }
  // The store of the running app.
  platform::Store& store() { return core_->store(); }
  // The virtual clock.
  platform::VirtualClock& clock() { return clock_; }
  // The sound ledger.
  HeadlessSound& sound() { return sound_; }
  // The web-view fake.
  HeadlessWebViews& web() { return web_; }
  // The video fake.
  HeadlessVideo& video() { return video_; }
  // The browser ledger.
  HeadlessBrowser& browser() { return browser_; }
  // The device options, defaults filled in.
  const DeviceOptions& options() const { return options_; }
  // The game being run, its configuration resolved.
  const GameModule& game() const { return game_; }
  // Writes a PNG of the visible screen (screenWidth x screenHeight pixels), drawn like the window.
  // A relative path is taken from shotsDir. Throws std::runtime_error when it cannot be written.
  void shot(const std::string& path);
  // Everything a tester needs in one JSON object: label, flag (the game's root flags), store, music,
  // effects, web, video, browser, frame, wallMs.
  nlohmann::json dump();
  // The store file of this run.
  const std::string& savePath() const { return savePath_; }
  // What the save file on disk holds, read as a relaunch would read it: the flushed values only,
  // never what waits in memory for the next flush. The file is left untouched (a copy is read).
  std::map<std::string, platform::StoreValue> savedOnDisk() const;
  // The same as JSON, key -> value of its own type ("saved" in a script's expect paths).
  nlohmann::json savedJson() const;

 private:
  // Runs the next frame at its start time.
  void step();
  // Throws std::out_of_range unless both clocks can move ms forward with the wall clock in bounds.
  void checkMove(int64_t ms) const;
  // Finds the clip holding a visible input field of that name, front-most first.
  platform::Clip* findField(std::string_view field) const;

  DeviceOptions options_;
  GameModule game_;
  std::filesystem::path tempDir_;  // the fresh store's folder, when no savePath was given
  std::string savePath_;
  platform::VirtualClock clock_;
  HeadlessSound sound_;
  HeadlessWebViews web_;
  HeadlessVideo video_;
  HeadlessBrowser browser_;
  std::unique_ptr<AppCore> core_;
  int64_t framesRun_ = 0;
  std::function<void()> afterFrame_;
};

}  // namespace frontend
