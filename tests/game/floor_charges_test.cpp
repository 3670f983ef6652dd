// Visit charges through the real game: the recount on entry, the recharge on the floor, the day
// button's gauge and countdown, and the day-skip reward.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "game/floor/DayButton.h"
#include "game/floor_harness.h"

namespace {

using floor_test::FloorGame;

// Enters the floor with charges held and the recharge clock some seconds in the past.
void enterWithCharges(FloorGame& g, int held, int64_t clockAgo) {
  g.enter([&](platform::Store& s) {
    s.setInt("oldtime", g.now() - 10);
    s.setInt("kpkp", held);
    s.setInt("coldt", g.now() - clockAgo);
  });
}

std::string countdown(FloorGame& g) {
  return g.app().child("dayBtn")->textField("timcount")->text;
}

TEST(FloorCharges, EntryAddsTheWholePeriodsSinceTheClock) {
  struct Case {
    int held;
    int64_t ago;
    int charges;
    int64_t clockMovedBy;
  };
  const Case cases[] = {{1, 650, 3, 600}, {2, 400, 3, 300}, {0, 950, 3, 0}, {2, 120, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held << " held, clock " << c.ago << " s ago");
    FloorGame g;
    const int64_t clock = g.now() - c.ago;
    enterWithCharges(g, c.held, c.ago);
    EXPECT_EQ(g.floor()->charges(), c.charges);
    EXPECT_EQ(g.game.store().getInt("kpkp"), c.charges);
    EXPECT_EQ(g.game.store().getInt("coldt"), clock + c.clockMovedBy);
    // Flushed with the recount: a relaunch finds the charges and the moved clock.
    EXPECT_EQ(g.game.savedNumber("kpkp"), static_cast<double>(c.charges));
    EXPECT_EQ(g.game.savedNumber("coldt"), static_cast<double>(clock + c.clockMovedBy));
  }
}

// A kill right after the entry's recount must find the charges it gave with the clock it moved.
TEST(FloorCharges, TheEntrysRecountFlushesTheChargesWithTheirClock) {
  FloorGame g;
  const int64_t moved = g.now() - 650 + 600;
  std::vector<std::map<std::string, platform::StoreValue>> commits;
  g.enter([&](platform::Store& s) {
    s.setInt("oldtime", g.now() - 10);
    s.setInt("kpkp", 1);
    s.setInt("coldt", g.now() - 650);
    s.observeFlushes([&](platform::Store::FlushPhase phase, const auto& rows) {
      if (phase == platform::Store::FlushPhase::Committed) commits.push_back(rows);
    });
  });
  g.game.store().observeFlushes(nullptr);
  bool seen = false;
  for (const auto& rows : commits) {
    if (std::get<int64_t>(rows.at("coldt")) != moved) continue;
    seen = true;
    EXPECT_EQ(std::get<int64_t>(rows.at("kpkp")), 3) << "the clock moved without the charges";
  }
  EXPECT_TRUE(seen);
}

TEST(FloorCharges, AnEntryAtExactlyOnePeriodGivesOneChargeNotTwo) {
  FloorGame g;
  enterWithCharges(g, 0, 300);
  const int64_t entered = g.now();
  g.game.frames(5);  // the same second: the clock now reads an elapsed time of 0
  ASSERT_EQ(g.now(), entered);
  EXPECT_EQ(g.floor()->charges(), 1);
  EXPECT_EQ(g.game.store().getInt("coldt"), entered);
  EXPECT_EQ(countdown(g), " 05:00 ");
}

TEST(FloorCharges, TheFloorRegainsOneChargePerPeriodAndTheCountdownRestarts) {
  FloorGame g;
  enterWithCharges(g, 2, 1);  // a visit from a full stock started the clock a second ago
  const int64_t start = g.game.store().getInt("coldt");
  g.game.frames(1);
  EXPECT_EQ(countdown(g), " 04:59 ");
  g.game.wait(119'000);
  EXPECT_EQ(countdown(g), " 03:00 ");
  ASSERT_TRUE(g.stepUntil([&] { return g.floor()->charges() == 3; }, 30 * 200));
  EXPECT_EQ(g.now(), start + 300);
  EXPECT_EQ(g.game.store().getInt("coldt"), start + 300);
  EXPECT_EQ(countdown(g), " 05:00 ");  // it counts down the period that charge started
  g.game.wait(2000);
  EXPECT_EQ(g.floor()->charges(), 3);
  ASSERT_TRUE(g.stepUntil([&] { return g.now() == start + 600; }, 30 * 400));
  EXPECT_EQ(countdown(g), " 00:00 ");
  ASSERT_TRUE(g.stepUntil([&] { return g.now() == start + 601; }, 60));
  EXPECT_EQ(countdown(g), "00:00");
  EXPECT_EQ(g.game.store().getInt("coldt"), start + 300);  // idle at a full stock
}

TEST(FloorCharges, ANewGameShowsTheCountdownDone) {
  FloorGame g;
  g.enter();
  g.game.frames(1);
  EXPECT_EQ(countdown(g), "00:00");
}

TEST(FloorCharges, TheGaugeShowsTheCharges) {
  FloorGame g;
  enterWithCharges(g, 3, 10);
  const double expected[] = {-130, -70, -25, 0};
  for (int charges = 0; charges <= 3; ++charges) {
    g.probe().setCharges(charges);
    g.game.frames(1);
    EXPECT_EQ(g.app().child("dayBtn")->child("ten")->x, expected[charges]) << charges << " charges";
  }
}

TEST(FloorCharges, ADaySkipRestoresAllChargesAndMovesTheClockThreePeriodsBack) {
  FloorGame g;
  enterWithCharges(g, 0, 100);
  const int64_t clock = g.game.store().getInt("coldt");
  g.app().m1flag = true;
  g.game.video().finish();
  g.game.frames(1);
  EXPECT_EQ(g.floor()->charges(), 3);
  EXPECT_FALSE(g.app().m1flag);
  EXPECT_EQ(g.game.store().getInt("coldt"), clock - 900);
  EXPECT_EQ(g.game.savedNumber("coldt"), static_cast<double>(clock - 900));  // flushed with the grant
  EXPECT_EQ(countdown(g), "00:00");
  EXPECT_GE(g.app().child("eff2")->currentFrame(), 2);  // the effect plays
  EXPECT_DOUBLE_EQ(g.floor()->colorTransform.g, 1);     // the no-charge tint clears
}

}  // namespace

namespace {

TEST(FloorCharges, TheSecondRechargeOfAVisitComesOnePeriodAfterTheFirst) {
  FloorGame g;
  enterWithCharges(g, 1, 1);  // the visit spent a charge a second ago
  const int64_t start = g.game.store().getInt("coldt");
  ASSERT_TRUE(g.stepUntil([&] { return g.floor()->charges() == 2; }, 30 * 310));
  EXPECT_EQ(g.now(), start + 300);
  EXPECT_EQ(g.game.store().getInt("coldt"), start + 300);
  ASSERT_TRUE(g.stepUntil([&] { return g.floor()->charges() == 3; }, 30 * 310));
  EXPECT_EQ(g.now(), start + 600);
  EXPECT_EQ(g.game.store().getInt("coldt"), start + 600);
}

}  // namespace

namespace {

// A kill right after a recharge's flush must find the charge in the file with the moved clock.
TEST(FloorCharges, ARechargeFlushesTheChargeWithItsClock) {
  FloorGame g;
  enterWithCharges(g, 1, 1);
  const int64_t start = g.game.store().getInt("coldt");
  std::vector<std::map<std::string, platform::StoreValue>> commits;
  g.game.store().observeFlushes([&](platform::Store::FlushPhase phase, const auto& rows) {
    if (phase == platform::Store::FlushPhase::Committed) commits.push_back(rows);
  });
  ASSERT_TRUE(g.stepUntil([&] { return g.floor()->charges() == 2; }, 30 * 310));
  g.game.store().observeFlushes(nullptr);
  bool seen = false;
  for (const auto& rows : commits) {
    if (std::get<int64_t>(rows.at("coldt")) != start + 300) continue;
    seen = true;
    EXPECT_EQ(std::get<int64_t>(rows.at("kpkp")), 2) << "the clock moved without the charge";
  }
  EXPECT_TRUE(seen);
}

}  // namespace
