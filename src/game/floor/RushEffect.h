// The customer rush's effect over the floor (AppRoot `eff`).
#pragma once

#include "platform/Clip.h"

namespace game {

// RushEffect (`rushOverlay`): idle on frame 1, shown on frame 2 while the rush runs; the floor moves
// it between the two and it holds on each. It takes no input, so swipes reach the floor under it.
class RushEffect : public platform::Clip {
 public:
  // Holds on both frames and lets every touch through.
  RushEffect();
};

}  // namespace game
