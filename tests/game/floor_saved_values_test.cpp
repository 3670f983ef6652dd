// The floor's saved values as outside input: whatever a save holds, the floor reads it into a range
// it can use, says so on standard error once, saturates its sums and lets charges and arrivals go on.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "game/floor_harness.h"

namespace {

using floor_test::FloorGame;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMaxCoins = 999'999'999;  // the balance's documented maximum
constexpr int64_t kMaxCount = 999'999'999;  // the counters' documented maximum

// A floor with one customer saved just now, no spawn for a long while and three charges.
void oneCustomer(FloorGame& g, platform::Store& s) {
  s.setInt("oldtime", g.now());
  s.setInt("num", 1);
  s.setInt("count", -100000);
}

// Swipes the floor's one customer to the counter and waits until its coin is credited.
void serveOne(FloorGame& g) {
  ASSERT_EQ(g.customers().size(), 1u);
  game::Customer* customer = g.customers().at(0);
  ASSERT_TRUE(g.swipeOver(*customer));
  ASSERT_TRUE(g.stepUntil([&] { return customer->paid; }, 60));
  ASSERT_TRUE(g.stepUntil([&] { return g.game.find("coinMc") == nullptr; }, 30));
}

// The lines of standard error that mention the key as a stored value.
int linesNaming(const std::string& err, const std::string& key) {
  int lines = 0;
  size_t at = 0;
  const std::string mark = "saved " + key + " = ";
  while ((at = err.find(mark, at)) != std::string::npos) {
    ++lines;
    at += mark.size();
  }
  return lines;
}

TEST(FloorSavedValues, CoinsAndCountersStopAtTheirMaximumAndNeverWrap) {
  struct Case {
    const char* key;
    int64_t stored;
    int64_t savedAfterOneCustomer;
  };
  const Case cases[] = {
      {"coin", 2147483647, kMaxCoins},  // the largest 32-bit int: out of range, then saturated
      {"coin", kMax, kMaxCoins},
      {"coin", kMaxCoins - 5, kMaxCoins},    // in range: the sum stops at the maximum
      {"coin", -5, 10},                      // no debt: read as 0
      {"coin", 4294967296 + 50, kMaxCoins},  // 2^32 + 50 is not 50
      {"cp", 2147483647, kMaxCount},
      {"cp", kMaxCount, kMaxCount},
      {"cp", -3, 1},
      {"cmc", 2147483647, kMaxCount},  // the entry adds one to it
      {"cmc", kMax, kMaxCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
    FloorGame g;
    g.enter([&](platform::Store& s) {
      oneCustomer(g, s);
      s.setInt(c.key, c.stored);
    });
    serveOne(g);
    ASSERT_TRUE(g.game.tap("albumBtn"));
    EXPECT_EQ(g.game.store().getInt(c.key), c.savedAfterOneCustomer);
    EXPECT_GE(g.game.store().getInt("coin"), 0);
  }
}

TEST(FloorSavedValues, InRangeValuesAreKeptExactly) {
  FloorGame g;
  g.enter([&](platform::Store& s) {
    oneCustomer(g, s);
    s.setInt("coin", 123456);
    s.setInt("cp", 77);
    s.setInt("cmc", 2);
  });
  serveOne(g);
  ASSERT_TRUE(g.game.tap("albumBtn"));
  EXPECT_EQ(g.game.store().getInt("coin"), 123466);
  EXPECT_EQ(g.game.store().getInt("cp"), 78);
  EXPECT_EQ(g.game.store().getInt("cmc"), 3);
}

TEST(FloorSavedValues, ARechargeClockOutsideItsWindowStartsAtTheEntry) {
  // With no charge held, a clock at either end of time would give an overflow or never a charge.
  for (int64_t clock : {kMin, kMax, int64_t{-1}}) {
    SCOPED_TRACE(testing::Message() << "coldt " << clock);
    FloorGame g;
    testing::internal::CaptureStderr();
    g.enter([&](platform::Store& s) {
      oneCustomer(g, s);
      s.setInt("kpkp", 0);
      s.setInt("coldt", clock);
    });
    const int64_t entered = g.now();
    g.game.wait(2000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesNaming(err, "coldt"), 1) << err;
    EXPECT_NE(err.find(std::to_string(clock)), std::string::npos) << err;
    EXPECT_EQ(g.game.store().getInt("coldt"), entered);
    EXPECT_EQ(g.floor()->charges(), 0);
    // The charges come back one period after the entry, as from a clock set then.
    ASSERT_TRUE(g.stepUntil([&] { return g.floor()->charges() == 1; }, 30 * 302));
    EXPECT_EQ(g.game.store().getInt("coldt"), entered + 300);
  }
}

TEST(FloorSavedValues, ASaveTimeOutsideItsWindowCountsAsNow) {
  struct Case {
    int64_t oldtime;  // relative to now unless absolute
    bool absolute;
    int actors;
  };
  const Case cases[] = {
      {kMin, true, 3},             // would overflow the time away
      {kMax, true, 3},             // would give no customer at all
      {-1, true, 3},               // before any save
      {2 * 86400 + 60, false, 3},  // two days ahead: no clock is set back that far
      {600, false, 0},             // ten minutes ahead: a clock set back (fewer than were saved)
      {-300, false, 8},            // five minutes ago: five arrivals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "oldtime " << c.oldtime << (c.absolute ? "" : " from now"));
    FloorGame g;
    testing::internal::CaptureStderr();
    g.enter([&](platform::Store& s) {
      s.setInt("oldtime", c.absolute ? c.oldtime : g.now() + c.oldtime);
      s.setInt("num", 3);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g.actorCount(), c.actors);
    EXPECT_EQ(linesNaming(err, "oldtime"), c.actors == 3 ? 1 : 0) << err;
    // The resume's arrivals count from the save, never from the stored value.
    g.game.deactivate();
    g.game.away(120);
    g.game.activate();
    EXPECT_EQ(g.actorCount(), c.actors + 2);
  }
}

// The documented range of a key, as the floor holds it after an entry.
struct KeyRange {
  const char* key;
  std::function<int64_t(const game::ShopFloorProbe&)> held;
  int64_t lo, hi;  // for times: relative to now, with 0 (never) allowed too
  bool time;
};

TEST(FloorSavedValues, HostileValuesOfEveryStoredKeyAreReadIntoRange) {
  using Probe = game::ShopFloorProbe;
  const KeyRange keys[] = {
      {"coldt", [](const Probe& p) { return p.rechargeClock(); }, -20 * 366 * 86400LL, 86400, true},
      {"count", [](const Probe& p) { return p.spawnTicks(); }, -864000, kMaxCount, false},
      {"oldtime", [](const Probe& p) { return p.savedAt(); }, -20 * 366 * 86400LL, 86400, true},
      {"num", [](const Probe& p) { return p.actorsAtSave(); }, 0, kMaxCount, false},
      {"cp", [](const Probe& p) { return p.served(); }, 0, kMaxCount, false},
      {"car", [](const Probe& p) { return p.shopInUse(); }, 0, 3, false},
      {"coin", [](const Probe& p) { return p.floor.coins(); }, 0, kMaxCoins, false},
      {"cmc", [](const Probe& p) { return p.cadence(); }, 0, kMaxCount, false},
      {"kpkp", [](const Probe& p) { return p.floor.charges(); }, 0, 3, false},
  };
  struct Hostile {
    const char* what;
    std::function<void(platform::Store&, const char*)> write;
    std::string shown;  // how the line names the stored value
  };
  const Hostile values[] = {
      {"min int64", [](platform::Store& s, const char* k) { s.setInt(k, kMin); }, std::to_string(kMin)},
      {"-1", [](platform::Store& s, const char* k) { s.setInt(k, -1); }, "-1"},
      {"max int64", [](platform::Store& s, const char* k) { s.setInt(k, kMax); }, std::to_string(kMax)},
      {"a huge real", [](platform::Store& s, const char* k) { s.setReal(k, 1e300); }, "1e+300"},
      {"a text", [](platform::Store& s, const char* k) { s.setText(k, "lots"); }, "\"lots\""},
  };
  for (const KeyRange& key : keys) {
    for (const Hostile& value : values) {
      SCOPED_TRACE(testing::Message() << key.key << " = " << value.what);
      FloorGame g;
      testing::internal::CaptureStderr();
      g.enter([&](platform::Store& s) {
        s.setInt("oldtime", g.now() - 30);
        s.setInt("num", 3);
        value.write(s, key.key);
      });
      g.game.wait(3000);
      std::string err = testing::internal::GetCapturedStderr();
      const int64_t now = g.now();
      const int64_t held = key.held(g.probe());
      if (key.time) {
        if (held != 0) {
          EXPECT_GE(held, now + key.lo);
          EXPECT_LE(held, now + key.hi);
        }
      } else {
        EXPECT_GE(held, key.lo);
        EXPECT_LE(held, key.hi);
      }
      // -1 spawn ticks is a wait the floor can keep; everything else here is out of range or no
      // whole number.
      const bool reported = !(std::string(key.key) == "count" && std::string(value.what) == "-1");
      EXPECT_EQ(linesNaming(err, key.key), reported ? 1 : 0) << err;
      if (reported) {
        EXPECT_NE(err.find("saved " + std::string(key.key) + " = " + value.shown), std::string::npos) << err;
      }
      EXPECT_LE(g.actorCount(), g.probe().customerCap() + 1);

      // What the next save holds is in range, so the next entry has nothing to say.
      ASSERT_TRUE(g.game.tap("albumBtn"));
      testing::internal::CaptureStderr();
      g.reenter();
      g.game.wait(1000);
      err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err.find("saved "), std::string::npos) << err;
    }
  }
}

}  // namespace
