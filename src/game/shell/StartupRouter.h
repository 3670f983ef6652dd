// The start-up router on AppRoot "init": measures the screen and picks the first screen of a run.
#pragma once

#include "platform/Clip.h"

namespace game {

// StartupRouter (シンボル768_6). It owns nothing beyond its one entry: it shows its frame 1 for a
// frame, and on its frame 2 stores the screen metrics and sends a first run to the opening and every
// later run to the shop floor.
class StartupRouter : public platform::Clip {
 public:
  static constexpr const char* kSymbol = "シンボル768_6";
  // Registers the routing on frame 2 (frame 1 shows for one frame).
  StartupRouter();

 private:
  // Frame 2: measure, store the metrics with one flush, then route by store key ft.
  void route();
};

}  // namespace game
