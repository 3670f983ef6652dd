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
  // Spends the time until the next frame is due, nowMs() telling the run time: idle(ms) first (work
  // that stops within the ms given), then waitEvents(ms) for what is left of it, which may return
  // early when an event comes. Nothing when a frame is due already.
  template <typename Now, typename Idle, typename WaitEvents>
  void spendWait(Now&& nowMs, Idle&& idle, WaitEvents&& waitEvents) const {
    if (const int64_t wait = waitMs(nowMs()); wait > 0) idle(wait);
    if (const int64_t left = waitMs(nowMs()); left > 0) waitEvents(left);
  }

 private:
  int64_t dueMs(int64_t frame) const;

  int64_t origin_;
  int64_t next_ = 0;
};

}  // namespace frontend
