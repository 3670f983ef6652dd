// Clocks: the system's real time for the desktop, virtual time for tests and the headless player.
#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/Defect.h"

namespace platform {

namespace {

// Milliseconds of the steady clock, for run time.
int64_t steadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// a + b, held at the ends of the int64 range; reports when it had to.
int64_t checkedSum(int64_t a, int64_t b, const char* what) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  reportDefect(std::string(what) + ": the clock would overflow; it stops at the end of its range");
  return b > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace

int64_t Clock::nowSeconds() const {
  const int64_t ms = wallMs();
  int64_t s = ms / 1000;
  if (ms % 1000 < 0) --s;  // round down before 1970 too
  return s;
}

SystemClock::SystemClock() : startSteadyMs_(steadyMs()) {}

int64_t SystemClock::wallMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::runMs() const {
  return steadyMs() - startSteadyMs_;
}

VirtualClock::VirtualClock(int64_t startWallMs) : wallMs_(startWallMs) {}

void VirtualClock::advance(int64_t ms) {
  if (ms < 0) {
    reportDefect("VirtualClock::advance by a negative time; run time only moves forward");
    return;
  }
  wallMs_ = checkedSum(wallMs_, ms, "VirtualClock::advance");
  runMs_ = checkedSum(runMs_, ms, "VirtualClock::advance");
}

void VirtualClock::jumpWall(int64_t ms) {
  wallMs_ = checkedSum(wallMs_, ms, "VirtualClock::jumpWall");
}

}  // namespace platform
