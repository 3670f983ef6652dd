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

// The wait before a frame: what the idle work used of it is not waited again, so a frame after a
// wait that took in pictures made ahead is still on time.
TEST(FramePacer, WaitsForEventsOnlyWhatTheIdleWorkLeft) {
  struct WaitCase {
    const char* name;
    int64_t askMs;     // when the wait starts; the frame is due at 1033
    int64_t idleMs;    // what the idle work takes
    int64_t idleGot;   // the time it is given (-1: not called)
    int64_t eventsMs;  // the event wait asked for (-1: none)
  };
  const WaitCase cases[] = {
      {"idle work takes part of the wait", 1006, 14, 27, 13},
      {"idle work takes all of it", 1006, 30, 27, -1},
      {"nothing to do", 1010, 0, 23, 23},
      {"the frame is due", 1033, 0, -1, -1},
  };
  for (const WaitCase& c : cases) {
    frontend::FramePacer pacer(1000);
    ASSERT_EQ(pacer.take(1000), 1);
    int64_t now = c.askMs, idleGot = -1, eventsMs = -1;
    pacer.spendWait([&] { return now; },
                    [&](int64_t ms) {
                      idleGot = ms;
                      now += c.idleMs;
                    },
                    [&](int64_t ms) { eventsMs = ms; });
    EXPECT_EQ(idleGot, c.idleGot) << c.name;
    EXPECT_EQ(eventsMs, c.eventsMs) << c.name;
  }
}

}  // namespace
