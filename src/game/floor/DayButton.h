// The day button: the visit-charge gauge and the countdown to the next charge.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clip.h"

namespace platform {
class Store;
}

namespace game {

class ShopFloor;

// The day button (`シンボル896_43`, AppRoot `dayBtn`). From its frame 2 until the floor's `Reset`
// calls `end()` it shows, every frame, the floor's charges on the gauge `ten` and the time left in the
// running recharge period in its text field `timcount` ("00:00" once it has run out). A tap on it is
// the floor's `dayBtnClick`.
class DayButton : public platform::Clip {
 public:
  // Registers the set-up on frame 2.
  DayButton();

  int tc = 0;         // seconds per charge, the floor's `kpc`
  int64_t ctime = 0;  // seconds left in the running recharge period, as last shown
  std::string str;    // the countdown text, as last shown

  // The gauge's x for a number of charges.
  static double gaugeX(int charges);
  // Stops the per-frame work.
  void end();

 private:
  // Frame 2: halt, open the store, take the period from the floor, start the per-frame work.
  void setUp();
  // One frame: gauge, then countdown.
  void playListDepthOrder();

  platform::Store* so_ = nullptr;      // the save store, for the recharge clock
  platform::Handle<ShopFloor> floor_;  // the floor whose charges it shows
};

}  // namespace game
