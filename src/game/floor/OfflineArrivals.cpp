// The arithmetic of offline arrivals.
#include "game/floor/OfflineArrivals.h"

#include <algorithm>

namespace game {

int OfflineArrivals::onEntry(int num, int64_t oldtime, int64_t now, int cap, int ttime) {
  if (num >= cap) return cap;
  const int64_t arrived = (now - oldtime) / ttime;  // truncated toward zero
  const int64_t total = num + arrived;
  // Clamped while still 64 bits wide, so a very long absence cannot overflow the int returned.
  return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(total, cap)));
}

int OfflineArrivals::onResume(int num, int64_t oldtime, int64_t now, int cap, int ttime) {
  if (num > cap) return 0;
  const int64_t arrived = (now - oldtime) / ttime;
  // With num 5, cap 8 and 600 seconds at 60 each, 10 arrived; 15 is not below 8, so 3 are added.
  const int64_t add = num + arrived < cap ? arrived : cap - num;
  return static_cast<int>(std::max<int64_t>(0, add));
}

}  // namespace game
