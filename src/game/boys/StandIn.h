// Stand-ins: the screens whose own players come later, each ending the way the real one ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clip.h"

namespace game {

// A captioned stand-in that holds on its frame 1 and, at a tap, leaves the way the screen it stands
// for leaves, so every road through it can be walked:
//  - the interstitial screen: "plf" after an album replay (`aflag`), else "game".
class StandIn : public platform::Clip {
 public:
  enum class Kind { Interstitial };
  struct Role {
    Kind kind;
  };

  // A stand-in for one role; registers its frame 1 and listens for the tap.
  explicit StandIn(Role role);

  const Role& role() const { return role_; }

  // The tap: leaves the way the real screen leaves.
  void end();

 private:
  // Frame 1: holds.
  void begin();

  Role role_;
  bool ended_ = false;
};

}  // namespace game
