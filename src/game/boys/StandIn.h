// Stand-ins: the screens whose own players come later, each ending the way the real one ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clip.h"

namespace game {

// A captioned stand-in that holds on its frame 1 and, at a tap, leaves the way the screen it stands
// for leaves, so every road through it can be walked:
//  - a story episode: its music player stops, AppRoot `pflag` = its boy, AppRoot to "cm";
//  - the second half of a first meeting: the same, except that played live (`aflag` false) it sets
//    `bflag` and goes straight to "game";
//  - the interstitial screen: "plf" after an album replay (`aflag`), else "game".
class StandIn : public platform::Clip {
 public:
  enum class Kind { Episode, FirstMeeting, Interstitial };
  struct Role {
    Kind kind;
    int boy = 0;        // 1 to 4 (not for the interstitial screen)
    std::string music;  // the instance name of the music player it holds; empty: none
  };

  // A stand-in for one role; registers its frame 1 and listens for the tap.
  explicit StandIn(Role role);

  const Role& role() const { return role_; }

  // The tap: leaves the way the real screen leaves.
  void end();

 private:
  // Frame 1: holds.
  void begin();
  // Stops the music player it holds.
  void stopMusic();

  Role role_;
  bool ended_ = false;
};

}  // namespace game
