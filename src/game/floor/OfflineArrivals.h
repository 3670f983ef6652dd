// Offline arrivals: how many customers the floor finds waiting after time away.
#pragma once

#include <cstdint>

namespace game {

// Customers keep arriving while the floor is away, one per `ttime` seconds (60), never beyond the
// floor's cap. A clock set back gives a negative time away and so fewer (or no) customers.
class OfflineArrivals {
 public:
  static constexpr int kSecondsPerArrival = 60;

  // Customers to create on a floor entry: the saved actors plus the arrivals, at most the cap.
  static int onEntry(int num, int64_t oldtime, int64_t now, int cap, int ttime = kSecondsPerArrival);
  // Customers to add on a resume from the background, where the saved actors are still on the floor.
  static int onResume(int num, int64_t oldtime, int64_t now, int cap, int ttime = kSecondsPerArrival);
};

}  // namespace game
