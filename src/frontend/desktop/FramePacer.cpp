// The desktop's frame pacing: due times, the catch-up after a slow frame, the skip after a stall.
#include "frontend/desktop/FramePacer.h"

#include <algorithm>

#include "platform/Clock.h"

namespace frontend {

int64_t FramePacer::dueMs(int64_t frame) const {
  return origin_ + platform::frameStartMs(frame);
}

int64_t FramePacer::waitMs(int64_t nowMs) const {
  return std::max<int64_t>(0, dueMs(next_) - nowMs);
}

int64_t FramePacer::take(int64_t nowMs) {
  if (nowMs < dueMs(next_)) return 0;
  if (nowMs - dueMs(next_) > kLongestCatchUpMs) {
    // Too far behind to catch up: the frame due last runs now, and the count goes on from it.
    next_ = std::max(next_, (nowMs - origin_) * platform::kFrameRate / 1000);
    ++next_;
    return 1;
  }
  // Every frame due by now (the first of them is).
  int64_t frames = 0;
  while (dueMs(next_) <= nowMs) {
    ++next_;
    ++frames;
  }
  return frames;
}

}  // namespace frontend
