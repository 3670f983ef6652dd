// What the shell asks of the shop floor AppRoot shows on "game". The floor lies above the shell, so
// the shell's screens reach it through this face, never through the floor's own header.
#pragma once

namespace game {

class FloorControls {
 public:
  // Shows AppRoot's floor buttons and coin display, and loads the floor's icon advert.
  virtual void bton() = 0;
  // Leaves the floor: unhooks everything, disposes the banner, saves and pauses.
  virtual void Reset() = 0;

 protected:
  ~FloorControls() = default;
};

}  // namespace game
