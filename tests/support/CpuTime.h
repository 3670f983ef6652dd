// The processor time the calling thread has used, for tests that compare how the cost of some work
// grows with its size: unlike the wall clock it does not count the time other processes take from
// the thread, so a busy machine does not decide such a test.
#pragma once

#include <time.h>

namespace test_support {

// Seconds of processor time the calling thread has used so far.
inline double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace test_support
