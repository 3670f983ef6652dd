// The one injectable clock of the app.
//
// Two readings: wall time (milliseconds since 1970, what the game stores) and run time (monotonic
// milliseconds since start, what frames and timers follow). Time spent away from the app moves the
// wall clock only, so timers do not replay a suspended hour.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01 UTC.
  virtual int64_t wallMs() const = 0;
  // Monotonic milliseconds since the clock was made; drives frames and timers.
  virtual int64_t runMs() const = 0;
  // Whole seconds since 1970, rounded down ("now" as the game stores it).
  int64_t nowSeconds() const;
};

// The desktop clock: the system's wall and steady clocks.
class SystemClock : public Clock {
 public:
  SystemClock();
  int64_t wallMs() const override;
  int64_t runMs() const override;

 private:
  int64_t startSteadyMs_;
};

// Virtual time for tests and the headless player: nothing moves unless told to.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t startWallMs = 1'700'000'000'000);
  int64_t wallMs() const override { return wallMs_; }
  int64_t runMs() const override { return runMs_; }
  // Time passes inside the app: both readings move. Both sums are checked: a reading that would
  // overflow stops at the end of the range, and the move is reported as a defect of the caller.
  void advance(int64_t ms);
  // Time passes outside the app: only the wall clock moves (may be negative: a clock set back).
  void jumpWall(int64_t ms);

 private:
  int64_t wallMs_;
  int64_t runMs_ = 0;
};

// Frames run at 30 a second. Frame n starts at frameStartMs(n) so that 30 frames take exactly 1 s.
inline constexpr int kFrameRate = 30;
inline constexpr int64_t frameStartMs(int64_t frame) {
  return frame * 1000 / kFrameRate;
}

}  // namespace platform
