// The desktop loop's pacing: frames on time, the frames a slow one made late run back to back before
// one draw, and a long stall skipped rather than replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/desktop/FramePacer.h"
#include "platform/Clock.h"

namespace {

struct PaceCase {
  const char* name;
  std::vector<int64_t> asks;    // the run times the loop asks at, in order
  std::vector<int64_t> frames;  // the frames it is told to run before each draw
  int64_t waitAfterMs;          // the wait it is told after the last ask
};

// The first frame is due at 1000 ms of run time.
const PaceCase kCases[] = {
    {"on time", {1000, 1033, 1066, 1100}, {1, 1, 1, 1}, 33},
    {"asked early", {1000, 1020, 1033}, {1, 0, 1}, 33},
    // A frame that took 400 ms: the twelve frames due since run before one draw.
    {"after a slow frame", {1000, 1033, 1066, 1466}, {1, 1, 1, 12}, 34},
    // Just within the catch-up: 500 ms late.
    {"500 ms late", {1000, 1533}, {1, 16}, 33},
    // A stall of 1,171 ms: the frame due last runs, and the count goes on from it.
    {"after a long stall", {1000, 1033, 2204}, {1, 1, 1}, 29},
};

TEST(FramePacer, RunsTheFramesDueAndDrawsOnceAfterThem) {
  for (const PaceCase& c : kCases) {
    frontend::FramePacer pacer(1000);
    std::vector<int64_t> got;
    for (int64_t now : c.asks) got.push_back(pacer.take(now));
    EXPECT_EQ(got, c.frames) << c.name;
    EXPECT_EQ(pacer.waitMs(c.asks.back()), c.waitAfterMs) << c.name;
  }
}

// Under stalls of up to half a second the frames run keep up with the time passed, so the timelines
// keep real time; no ask ever runs more frames than that half second holds, and the next frame is
// never due before the last ask.
TEST(FramePacer, KeepsRealTimeThroughShortStallsAndNeverRunsAheadOfIt) {
  frontend::FramePacer pacer(0);
  int64_t now = 0, run = 0;
  const int64_t most = frontend::FramePacer::kLongestCatchUpMs * platform::kFrameRate / 1000 + 2;
  for (int i = 0; i < 2000; ++i) {
    const int64_t frames = pacer.take(now);
    EXPECT_LE(frames, most) << "at " << now;
    run += frames;
    // Due by now: every frame n with frameStartMs(n) <= now.
    int64_t due = 0;
    while (platform::frameStartMs(due) <= now) ++due;
    EXPECT_EQ(run, due) << "at " << now;
    EXPECT_GT(pacer.waitMs(now), 0) << "at " << now;
    // The next ask: on time, or after a stall of up to 490 ms every seventh frame.
    now += pacer.waitMs(now) + (i % 7 == 3 ? (i * 37) % 490 : 0);
  }
}

}  // namespace
