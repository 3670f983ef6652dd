// The floor's plain rules: the charge recount, a period's end and the day skip, the recharge's due
// test, the countdown text, offline arrival counts and the shop levels' cap and pay.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/floor/CountdownText.h"
#include "game/floor/OfflineArrivals.h"
#include "game/floor/ShopLevel.h"
#include "game/floor/VisitCharges.h"

namespace {

using game::OfflineArrivals;
using game::ShopLevel;
using game::VisitCharges;

constexpr int64_t T = 1'700'000'000;

// A charge recount at floor entry: charges held, the stored clock and now, what comes out.
struct RecountCase {
  int held;
  int64_t coldt;
  int64_t now;
  int charges;
  int64_t storedClock;
  bool moved;
};

TEST(FloorRules, RecountAddsWholePeriodsAndMovesTheClockByThem) {
  const RecountCase cases[] = {
      {2, T, T + 120, 2, T, false},        // less than a period: nothing changes
      {2, T, T + 300, 3, T + 300, true},   // one period
      {2, T, T + 400, 3, T + 300, true},   // one period, capped at three
      {1, T, T + 650, 3, T + 600, true},   // two periods
      {0, T, T + 650, 2, T + 600, true},   // two periods from none
      {0, T, T + 950, 3, T, false},        // three periods fill the stock and leave the clock
      {0, 0, T, 3, 0, false},              // an absent clock reads 0: a full stock
      {1, T + 120, T, 1, T + 120, false},  // a clock in the future waits
  };
  for (const RecountCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << ", elapsed " << c.now - c.coldt);
    const game::ChargeRecount r = VisitCharges::recount(c.held, c.coldt, c.now);
    EXPECT_EQ(r.charges, c.charges);
    EXPECT_EQ(r.coldt, c.storedClock);
    EXPECT_EQ(r.clockMoved, c.moved);
  }
}

TEST(FloorRules, ARecountRightAfterARecountChangesNothing) {
  const game::ChargeRecount first = VisitCharges::recount(1, T, T + 650);
  const game::ChargeRecount second = VisitCharges::recount(first.charges, first.coldt, T + 650);
  EXPECT_EQ(second.charges, first.charges);
  EXPECT_FALSE(second.clockMoved);
}

TEST(FloorRules, APeriodsEndAddsOneChargeAndTheDaySkipLeavesAClockThatReadsFull) {
  const game::ChargeRecount ended = VisitCharges::periodEnded(1, T);
  EXPECT_EQ(ended.charges, 2);
  EXPECT_EQ(ended.coldt, T + 300);
  EXPECT_EQ(VisitCharges::periodEnded(3, T).charges, 3);  // never past a full stock

  const game::ChargeRecount granted = VisitCharges::daySkip(T);
  EXPECT_EQ(granted.charges, 3);
  EXPECT_EQ(granted.coldt, T - 900);
  // A recount at once, as on the next entry or resume, keeps the full stock and the clock.
  const game::ChargeRecount next = VisitCharges::recount(granted.charges, granted.coldt, T);
  EXPECT_EQ(next.charges, 3);
  EXPECT_FALSE(next.clockMoved);
}

TEST(FloorRules, SecondsToTheNextChargeCountDownEachPeriod) {
  EXPECT_EQ(VisitCharges::secondsToNext(0), 300);
  EXPECT_EQ(VisitCharges::secondsToNext(1), 299);
  EXPECT_EQ(VisitCharges::secondsToNext(299), 1);
  EXPECT_EQ(VisitCharges::secondsToNext(300), 300);
  EXPECT_EQ(VisitCharges::secondsToNext(301), 299);
  EXPECT_EQ(VisitCharges::secondsToNext(900), 300);
  EXPECT_EQ(VisitCharges::secondsToNext(-20), 320);  // a clock in the future
}

TEST(FloorRules, AChargeIsDueWhenAPeriodRunsOutNotWhenOneStarts) {
  EXPECT_TRUE(VisitCharges::chargeDue(300, 0));
  EXPECT_TRUE(VisitCharges::chargeDue(600, 0));
  EXPECT_FALSE(VisitCharges::chargeDue(300, 1));  // already added in this second
  EXPECT_FALSE(VisitCharges::chargeDue(299, 0));
  EXPECT_FALSE(VisitCharges::chargeDue(301, 0));
  // The clock was just moved to now (a recount at exactly one period): no second charge.
  EXPECT_FALSE(VisitCharges::chargeDue(0, 0));
  EXPECT_FALSE(VisitCharges::chargeDue(-300, 0));
}

TEST(FloorRules, CountdownText) {
  EXPECT_EQ(game::TimeGetTimeString(0), " 00:00 ");
  EXPECT_EQ(game::TimeGetTimeString(59), " 00:59 ");
  EXPECT_EQ(game::TimeGetTimeString(300), " 05:00 ");
  EXPECT_EQ(game::TimeGetTimeString(3540), " 59:00 ");
  EXPECT_EQ(game::TimeGetTimeString(6000), " 100:00 ");
  EXPECT_EQ(game::TimeGetTimeString(6061), " 101:01 ");
  EXPECT_STREQ(game::kCountdownDone, "00:00");
}

// Offline arrivals: saved actors, seconds away, cap, customers created.
struct ArrivalCase {
  int num;
  int64_t away;
  int cap;
  int onEntry;
  int onResume;
};

TEST(FloorRules, OfflineArrivalsOnePerMinuteUpToTheCap) {
  const ArrivalCase cases[] = {
      {3, 300, 10, 8, 5},    // five minutes away
      {3, 59, 10, 3, 0},     // not a whole minute
      {3, 60, 10, 4, 1},     // one minute
      {9, 600, 10, 10, 1},   // capped
      {10, 600, 10, 10, 0},  // at the cap
      {12, 600, 10, 10, 0},  // above the cap (the shop's cap fell)
      {5, -120, 10, 3, 0},   // clock set back: fewer on entry, none on resume
      {1, -600, 10, 0, 0},  {0, 3600, 20, 20, 20},
  };
  for (const ArrivalCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "num " << c.num << ", away " << c.away << ", cap " << c.cap);
    EXPECT_EQ(OfflineArrivals::onEntry(c.num, T, T + c.away, c.cap), c.onEntry);
    EXPECT_EQ(OfflineArrivals::onResume(c.num, T, T + c.away, c.cap), c.onResume);
  }
}

TEST(FloorRules, ShopLevelsSetCapAndPay) {
  const int levels[][3] = {{0, 10, 10}, {1, 10, 10}, {2, 15, 15}, {3, 20, 20}, {4, 20, 20}};
  for (const auto& [level, cap, pay] : levels) {
    EXPECT_EQ(ShopLevel::cap(level), cap) << "level " << level;
    EXPECT_EQ(ShopLevel::pay(level), pay) << "level " << level;
  }
  ASSERT_NE(ShopLevel::shop(2), nullptr);
  EXPECT_EQ(ShopLevel::shop(2)->page, "shop2");
  EXPECT_EQ(ShopLevel::shop(2)->levelKey, "car2lev");
  EXPECT_EQ(ShopLevel::shop(0), nullptr);
  EXPECT_EQ(ShopLevel::shop(4), nullptr);
}

}  // namespace
