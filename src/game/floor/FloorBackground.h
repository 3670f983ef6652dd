// The floor background: the food truck in use, at its level.
#pragma once

#include "platform/Clip.h"

namespace game {

// The floor background (`背景_14`): one frame per shop ("shop1" to "shop3"), each holding that shop's
// picture `shopMc` with frames "level1" to "level3". Each time it enters a shop's frame it shows the
// picture of that shop's stored level.
class FloorBackground : public platform::Clip {
 public:
  // Registers the level picture on each shop's frame.
  FloorBackground();

 private:
  // Halts and moves the shop picture to the level stored for the shop of this frame.
  void showLevel(int car);
};

}  // namespace game
