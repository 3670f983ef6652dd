// A session: the real game running headless on one save, played one script line at a time through
// the headless script player, with its relaunches and the defects game code reports.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/headless/HeadlessApp.h"
#include "monkey/Invariants.h"
#include "monkey/Play.h"
#include "platform/Defect.h"

namespace monkey {

// Owns the running game of a play: a HeadlessApp of the real game's module on a save file that
// stays while the game is relaunched, and the invariants' view of it. Every line goes through the
// headless script player exactly as build/kitchencar plays it from a file, so what the monkey did
// is what a script of its lines does. Defects reported by game code at any moment (a launch
// included) are kept and fail the step that saw them; the handler that was installed before comes
// back when the session ends.
class Session {
 public:
  // The game on a device, with its save and its screenshots in folder (which must exist).
  Session(const Device& device, std::string folder);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts the first launch. Returns the failure a launch saw (a defect, an exception).
  std::optional<Failure> start();
  // Plays one entry (a line, or a relaunch), then checks the invariants; returns the first failure.
  std::optional<Failure> step(const Entry& entry);
  // Plays one line without the invariants (what step does first).
  std::optional<Failure> playLine(const std::string& line);
  // Checks the invariants now (and takes the defects reported since the last check).
  std::optional<Failure> check();

  // The running game.
  frontend::HeadlessApp& app() { return *app_; }
  const Device& device() const { return device_; }
  // Virtual time played, over every launch (the run clock's frames; jumps of the wall clock are not
  // play).
  int64_t playedMs() const;
  // Launches so far, the first included.
  int launches() const { return launches_; }
  // The save file.
  const std::string& savePath() const { return savePath_; }

  // The wall clock a new launch starts at (the player's default), in ms.
  static constexpr int64_t kLaunchWallMs = 1'700'000'000'000;

 private:
  // Ends the running game (if any) and starts a new one on the save.
  std::optional<Failure> launch();
  // The first defect reported since the last call, as a failure.
  std::optional<Failure> takeDefect();

  Device device_;
  std::string folder_;
  std::string savePath_;
  std::unique_ptr<frontend::HeadlessApp> app_;
  Invariants invariants_;
  std::vector<std::string> defects_;
  platform::DefectHandler previous_;
  int launches_ = 0;
  int64_t earlierMs_ = 0;  // run time of the launches before this one
};

}  // namespace monkey
