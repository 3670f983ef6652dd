// The random player: the monkey's next action, drawn from what the screen offers now.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "monkey/Play.h"
#include "monkey/Rng.h"
#include "monkey/Session.h"

namespace monkey {

// Draws the next entry of a play from the session's state and its own seeded source, so one seed
// gives one play. Taps on the named instances shown (mostly those that take the tap) and on random
// points, swipes (customers to the counter on the floor, random lines elsewhere), typing into the
// fields shown, the keys backspace and enter on the focused field, waits from a frame to minutes,
// the app going to the background and back, the wall clock jumping either way, the video service's
// modes and finishes, screenshots now and then, and relaunches on the save. A touch never lands under
// a web view (the page takes it on a phone) nor outside the visible screen; while a rewarded video
// shows only time, the app's events and the video's finish happen, as on a phone, where the video
// covers the game; and an app in the background takes no touch, no key and no video until it is back.
class RandomPlayer {
 public:
  explicit RandomPlayer(uint64_t seed) : rng_(seed) {}

  // The next entry.
  Entry next(Session& session);

  // The wall clock the monkey keeps within (whole seconds since 1970): 2001 to 2100.
  static constexpr int64_t kEarliestWall = 978'307'200;
  static constexpr int64_t kLatestWall = 4'102'444'800;
  // The screenshot the monkey writes now and then (into the session's shots folder).
  static constexpr const char* kShot = "monkey.png";

 private:
  // A line for a jump of the wall clock that keeps it within the monkey's years.
  std::string clockJump(int64_t wallMs);
  // A wait of a drawn length.
  std::string waitLine();

  Rng rng_;
  std::map<std::string, int> tapped_;  // taps so far by "LABEL NAME"
  std::map<std::string, int> swiped_;  // swipes so far by the actor's symbol
  std::deque<Entry> queued_;           // what follows an entry already drawn (a relaunch's time away)
};

// Formats a stage coordinate for a script line (whole numbers stay whole, others keep two decimals).
std::string coordinate(double v);

}  // namespace monkey
