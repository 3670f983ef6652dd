// The desktop clock, with the wall clock optionally set to another start (the --clock flag).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Clock.h"

namespace frontend {

// Owns a system clock; its wall reading is shifted so that the run starts at the given time.
class OffsetClock : public platform::Clock {
 public:
  // startWallSeconds: the wall time at launch, seconds since 1970; none keeps the real time.
  explicit OffsetClock(std::optional<int64_t> startWallSeconds)
      : offsetMs_(startWallSeconds ? *startWallSeconds * 1000 - system_.wallMs() : 0) {}
  // The system's wall time, shifted.
  int64_t wallMs() const override { return system_.wallMs() + offsetMs_; }
  // The system's steady time since start.
  int64_t runMs() const override { return system_.runMs(); }

 private:
  platform::SystemClock system_;
  int64_t offsetMs_;
};

}  // namespace frontend
