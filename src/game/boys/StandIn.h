// Stand-ins: the screens whose own players come later, each ending the way the real one ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clip.h"

namespace game {

// A captioned stand-in that holds on its frame 1 and, at a tap, leaves the way the screen it stands
// for leaves, so every road through it can be walked:
//  - a talk (it hosts the boy's bar as `bar1`, which updates once without an award): `kflag` = the
//    boy's level; after a level-up the main music stops, `aflag` is cleared and AppRoot goes to his
//    level stories; else, when this visit spent the last charge, `mflag` and "game"; else "cm";
//  - the interstitial screen: "plf" after an album replay (`aflag`), else "game".
class StandIn : public platform::Clip {
 public:
  enum class Kind { Talk, Interstitial };
  struct Role {
    Kind kind;
    int boy = 0;             // 1 to 4 (a talk)
    std::string music;       // the instance name of the music player it holds; empty: none
    std::string levelKey;    // a talk's boy's level key
    std::string storyLabel;  // a talk's boy's level-story label
  };

  // A stand-in for one role; registers its frame 1 and listens for the tap.
  explicit StandIn(Role role);

  const Role& role() const { return role_; }
  int64_t kpkp = 0;  // a talk's visit charges, read on its frame 1 (after the visit spent one)

  // The tap: leaves the way the real screen leaves.
  void end();

 private:
  // Frame 1: holds, and a talk reads the visit charges.
  void begin();
  // Stops the music player it holds.
  void stopMusic();

  Role role_;
  bool ended_ = false;
};

}  // namespace game
