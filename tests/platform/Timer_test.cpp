// Timers and clocks: periods of run time, phase, catch-up after long frames, owners going away.
#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/TestLibrary.h"

using platform::Clip;
using platform::Timer;
using platform::VirtualClock;
using testing_support::makeSymbol;
using testing_support::TestStage;

namespace {

struct Timers : ::testing::Test {
  TestStage t;
  Clip* root = nullptr;
  void SetUp() override {
    t.add(makeSymbol("Root"));
    root = t.start("Root");
  }
  // Moves time on and runs one frame.
  void frame(int64_t ms) {
    t.clock.advance(ms);
    t.stage->tick();
  }
};

TEST_F(Timers, ARepeatingTimerCatchesUpEveryTickOfALongFrame) {
  Timer timer(*root, 100);
  std::vector<int> counts;
  timer.onTick([&] { counts.push_back(timer.currentCount()); });
  timer.start();
  frame(1000);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  frame(99);
  EXPECT_EQ(counts.size(), 10u);
  frame(1);
  EXPECT_EQ(counts.size(), 11u);
}

TEST_F(Timers, StartingARunningTimerKeepsItsPhase) {
  Timer timer(*root, 100);
  int ticks = 0;
  timer.onTick([&] { ++ticks; });
  timer.start();
  frame(60);
  timer.start();  // no restart: still due at 100
  frame(40);
  EXPECT_EQ(ticks, 1);
}

TEST_F(Timers, StopKeepsTheCountAndAStartBeginsAWholePeriod) {
  Timer timer(*root, 100);
  timer.start();
  frame(150);
  timer.stop();
  EXPECT_EQ(timer.currentCount(), 1);
  frame(500);
  EXPECT_EQ(timer.currentCount(), 1);
  timer.start();
  frame(99);
  EXPECT_EQ(timer.currentCount(), 1);
  frame(1);
  EXPECT_EQ(timer.currentCount(), 2);
  timer.reset();
  EXPECT_EQ(timer.currentCount(), 0);
  EXPECT_FALSE(timer.running());
}

TEST_F(Timers, AOneShotFiresOnceThenCompletes) {
  Timer timer(*root, 1000, 1);
  std::vector<std::string> log;
  timer.onTick([&] { log.push_back("tick"); });
  timer.onComplete([&] { log.push_back("complete"); });
  timer.start();
  frame(5000);
  EXPECT_EQ(log, (std::vector<std::string>{"tick", "complete"}));
  EXPECT_FALSE(timer.running());
}

TEST_F(Timers, TicksOfSeveralTimersInterleaveInTimeOrder) {
  Timer slow(*root, 300), fast(*root, 200);
  std::vector<std::string> log;
  slow.onTick([&] { log.push_back("slow" + std::to_string(slow.currentCount())); });
  fast.onTick([&] { log.push_back("fast" + std::to_string(fast.currentCount())); });
  slow.start();
  fast.start();
  frame(600);
  // At 600 both are due: the one started first goes first.
  EXPECT_EQ(log, (std::vector<std::string>{"fast1", "slow1", "fast2", "slow2", "fast3"}));
}

// Many timers over one long frame: every tick comes out in time order, ties in the order the timers
// were last started (a restart queues a timer behind those started before it); a handler that stops
// another timer stops its ticks due later in the same frame.
TEST_F(Timers, ManyTimersFireInTimeOrderWithTiesInStartOrder) {
  struct Tick {
    int64_t at;
    int started;  // place in the start order
    auto operator<=>(const Tick&) const = default;
  };
  std::vector<std::unique_ptr<Timer>> timers;
  std::vector<int> startedAs;
  std::vector<Tick> log;
  int starts = 0;
  for (int i = 0; i < 40; ++i) {
    timers.push_back(std::make_unique<Timer>(*root, 30 + (i * 37) % 90));
    startedAs.push_back(0);
  }
  for (size_t i = 0; i < timers.size(); ++i) {
    Timer& timer = *timers[i];
    timer.onTick([&, i] {
      log.push_back({static_cast<int64_t>(timer.currentCount()) * timer.periodMs(), startedAs[i]});
    });
  }
  // Started in reverse, then every fifth one restarted: those now rank behind all the others.
  for (size_t i = timers.size(); i-- > 0;) {
    startedAs[i] = starts++;
    timers[i]->start();
  }
  for (size_t i = 0; i < timers.size(); i += 5) {
    timers[i]->stop();
    timers[i]->reset();
    startedAs[i] = starts++;
    timers[i]->start();
  }
  frame(2000);
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(std::is_sorted(log.begin(), log.end()));
  EXPECT_EQ(std::adjacent_find(log.begin(), log.end()), log.end());  // no tick twice

  // A tick of the first timer stops the second before its tie and starts the third.
  Timer first(*root, 100), second(*root, 100), third(*root, 50);
  std::vector<std::string> order;
  first.onTick([&] {
    order.push_back("first");
    second.stop();
    third.start();
  });
  second.onTick([&] { order.push_back("second"); });
  third.onTick([&] { order.push_back("third"); });
  timers.clear();
  first.start();
  second.start();
  frame(200);
  // The third counts its period from the frame's time, so its first tick falls in the next frame.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "first"}));
  frame(50);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "first", "third"}));
}

TEST_F(Timers, AHandlerMayStopOrDestroyItsTimer) {
  auto timer = std::make_unique<Timer>(*root, 100, 3);
  int ticks = 0, completes = 0;
  timer->onTick([&] {
    ++ticks;
    timer.reset();  // destroyed by its own handler
  });
  timer->onComplete([&] { ++completes; });
  timer->start();
  frame(1000);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(completes, 0);
}

TEST_F(Timers, ATimerOfADiscardedOwnerNeverFiresAgain) {
  t.add(makeSymbol("Kid"));
  Clip* kid = root->addChild("Kid");
  Timer timer(*kid, 100);
  int ticks = 0;
  timer.onTick([&] { ++ticks; });
  timer.start();
  frame(100);
  kid->discard();
  frame(1000);
  timer.start();
  frame(1000);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.running());
}

// A clip class owning a timer as a plain member, started from its first frame.
class Blinker : public Clip {
 public:
  Blinker() : timer_(*this, 50) {
    timer_.onTick([this] { ++blinks; });
    frameScript(1, [this] { timer_.start(); });
  }
  int blinks = 0;

 private:
  Timer timer_;
};

TEST_F(Timers, ATimerMayBeAMemberStartedFromAFrameScript) {
  t.add(makeSymbol("Blink"));
  t.classes.bind<Blinker>("Blink");
  auto* b = dynamic_cast<Blinker*>(root->addChild("Blink"));
  ASSERT_NE(b, nullptr);
  frame(200);
  EXPECT_EQ(b->blinks, 4);
  b->discard();
  frame(200);  // freed at the end of this tick, the timer with it
}

TEST_F(Timers, ATimerMayOutliveItsStage) {
  // Stopped, running or never started: each one is left inert by the stage going, and its own end
  // later touches nothing of the stage (the sanitizer run would catch a read of freed memory).
  Timer stopped(*root, 100), running(*root, 100), idle(*root, 100);
  stopped.start();
  frame(150);
  stopped.stop();
  running.start();
  t.stage.reset();
  EXPECT_FALSE(running.running());
  running.start();
  stopped.start();
  EXPECT_FALSE(running.running());
  EXPECT_FALSE(stopped.running());
}

TEST_F(Timers, StartingBeforeTheClipIsOnTheStageIsADefect) {
  Clip loose;
  Timer timer(loose, 10);
  testing_support::DefectCatcher defects;
  timer.start();
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(defects.messages.size(), 1u);
}

// --- clocks ---

TEST(Clocks, VirtualTimeMovesOnlyWhenTold) {
  VirtualClock clock(1'000'000);
  clock.advance(1500);
  EXPECT_EQ(clock.wallMs(), 1'001'500);
  EXPECT_EQ(clock.runMs(), 1500);
  clock.jumpWall(3'600'000);  // an hour away from the app: timers do not replay it
  EXPECT_EQ(clock.wallMs(), 4'601'500);
  EXPECT_EQ(clock.runMs(), 1500);
}

TEST(Clocks, SumsThatWouldOverflowStopAtTheEndOfTheRangeAndAreReported) {
  testing_support::DefectCatcher defects;
  VirtualClock clock(1'700'000'000'000);
  clock.jumpWall(INT64_MAX);  // a script's "clock +9223372036854775807"
  EXPECT_EQ(clock.wallMs(), INT64_MAX);
  EXPECT_EQ(defects.messages.size(), 1u);
  clock.jumpWall(-INT64_MAX);  // back to 0: in range
  clock.jumpWall(-INT64_MAX);
  EXPECT_EQ(defects.messages.size(), 1u);
  clock.jumpWall(-2);  // one past the start of the range
  EXPECT_EQ(clock.wallMs(), INT64_MIN);
  clock.advance(INT64_MAX);
  clock.advance(1);  // run time would pass its end
  EXPECT_EQ(clock.runMs(), INT64_MAX);
  EXPECT_EQ(defects.messages.size(), 3u);
}

struct NowCase {
  int64_t wallMs;
  int64_t seconds;
};

TEST(Clocks, NowRoundsDownToWholeSeconds) {
  for (const NowCase& row : std::vector<NowCase>{{0, 0},
                                                 {999, 0},
                                                 {1000, 1},
                                                 {1'700'000'000'999, 1'700'000'000},
                                                 {-1, -1},
                                                 {-1000, -1},
                                                 {-1001, -2}}) {
    VirtualClock clock(row.wallMs);
    EXPECT_EQ(clock.nowSeconds(), row.seconds) << row.wallMs;
  }
}

TEST(Clocks, TheSystemClockRunsForward) {
  platform::SystemClock clock;
  int64_t a = clock.runMs();
  EXPECT_GE(clock.runMs(), a);
  EXPECT_GT(clock.wallMs(), 1'600'000'000'000);
}

TEST(Clocks, ThirtyFramesTakeOneSecond) {
  EXPECT_EQ(platform::frameStartMs(30), 1000);
  EXPECT_EQ(platform::frameStartMs(1), 33);
  EXPECT_EQ(platform::frameStartMs(2), 66);
}

}  // namespace
