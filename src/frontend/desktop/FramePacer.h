// When the desktop loop runs the game's frames and when it draws them.
#pragma once

#include <cstdint>

namespace frontend {

// Frame n is due n frame periods after the first (platform::frameStartMs). A loop that fell behind
// (a slow frame, a machine busy with other work) runs every frame it missed back to back, so the
// game's timelines keep real time, but draws only once after them: a frame drawn and shown in a
// burst of others is never seen, and drawing each would keep a busy loop behind. After a stall of
// more than kLongestCatchUpMs (a debugger, a suspended machine) it carries on from now instead.
class FramePacer {
 public:
  static constexpr int64_t kLongestCatchUpMs = 500;

  // The first frame is due at originMs (run time).
  explicit FramePacer(int64_t originMs) : origin_(originMs) {}

  // Milliseconds from nowMs until the next frame is due; 0 when one is due.
  int64_t waitMs(int64_t nowMs) const;
  // How many frames to run at nowMs before the one draw (0 when none is due yet); they are counted
  // as run.
  int64_t take(int64_t nowMs);
  // The frames counted as run so far (the index of the next one).
  int64_t next() const { return next_; }

 private:
  int64_t dueMs(int64_t frame) const;

  int64_t origin_;
  int64_t next_ = 0;
};

}  // namespace frontend
