// The coin pop a customer leaves at the counter.
#pragma once

#include "platform/Clip.h"

namespace game {

// A coin pop (`coinMc`): plays from frame 1 and, on its frame 10, sounds `tyaSE`, credits the floor's
// coins per customer to its live balance and removes itself. It is in no list: the floor never
// pauses, hides or sorts it. It owns whether it has credited its coins yet, which the floor's save
// counts so that coins in flight are never lost.
class CoinPop : public platform::Clip {
 public:
  static constexpr int kCreditFrame = 10;  // the frame on which the coins are credited

  // Registers the credit on frame 10.
  CoinPop();
  bool credited = false;  // its coins have been added to the floor's balance

 private:
  // Frame 10: the sound, the credit and the removal.
  void credit();
};

}  // namespace game
