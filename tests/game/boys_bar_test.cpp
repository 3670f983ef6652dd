// Affection bars: the rule of one update (need, remainder, cap, levels a save should never hold) on
// a store that logs its writes, and the real bar as a visit and a talk show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/boys_harness.h"

namespace {

using boys_test::BoysGame;
using boys_test::RecordingStore;
using game::AffectionBar;
using Kind = AffectionBar::Outcome::Kind;
using Log = std::vector<std::string>;

// One row of the rule's table: the state before the update, the award, and what must come out. The
// writes are compared in order, so a row fixes the sequence as well as the values: points first,
// then the level if it rises, then one flush.
struct UpdateCase {
  const char* what;
  int boy;
  int64_t level, points;  // level -1: both keys absent
  int award;
  Kind kind;
  int64_t shown;
  int need;
  Log writes;
};

TEST(BoysBar, OneUpdateAddsTheAwardCarriesTheRemainderAndStopsAtTheCap) {
  const UpdateCase cases[] = {
      {"level-up with a remainder", 1, 1, 50, 15, Kind::LevelUp, 60, 60, {"k1exp=5", "k1lev=2", "flush"}},
      {"exactly the need", 2, 1, 45, 15, Kind::LevelUp, 60, 60, {"k2exp=0", "k2lev=2", "flush"}},
      {"one short", 1, 1, 44, 15, Kind::Below, 59, 60, {"k1exp=59", "flush"}},
      {"Boy2 below the need", 2, 3, 170, 6, Kind::Below, 176, 180, {"k2exp=176", "flush"}},
      {"Boy3 reaches his cap", 3, 4, 275, 6, Kind::LevelUp, 280, 280, {"k3exp=1", "k3lev=5", "flush"}},
      {"Boy4's first need", 4, 1, 99, 2, Kind::LevelUp, 100, 100, {"k4exp=1", "k4lev=2", "flush"}},
      {"award 0 still stores", 4, 2, 30, 0, Kind::Below, 30, 160, {"k4exp=30", "flush"}},
      {"Boy1 at the cap", 1, 7, 12, 15, Kind::Cap, 420, 420, {}},
      {"Boy3 at the cap", 3, 5, 1, 15, Kind::Cap, 340, 340, {}},
      {"never met", 1, 0, 0, 15, Kind::OutOfRange, 0, 0, {}},
      {"keys absent", 2, -1, 0, 15, Kind::OutOfRange, 0, 0, {}},
      // A saved level outside 0 to the cap reads as the nearest end (and is stored), and so do points
      // outside 0 to the level's need - 1.
      {"above Boy1's cap", 1, 8, 30, 15, Kind::Cap, 420, 420, {"k1lev=7", "flush"}},
      {"above Boy4's cap", 4, 6, 30, 15, Kind::Cap, 340, 340, {"k4lev=5", "flush"}},
      {"negative level", 3, -2, 10, 15, Kind::OutOfRange, 0, 0, {"k3lev=0", "flush", "k3exp=0", "flush"}},
      {"points past the need",
       2,
       1,
       500,
       15,
       Kind::LevelUp,
       60,
       60,
       {"k2exp=59", "flush", "k2exp=14", "k2lev=2", "flush"}},
      {"negative points", 1, 2, -40, 15, Kind::Below, 15, 120, {"k1exp=0", "flush", "k1exp=15", "flush"}},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.what);
    const AffectionBar::Member& m = AffectionBar::of(c.boy);
    RecordingStore store;
    if (c.level >= 0 || c.level < -1) {
      store.preset(m.levelKey, c.level);
      store.preset(m.pointsKey, c.points);
    }
    const AffectionBar::Outcome out = AffectionBar::apply(m, store, c.award);
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(out.shown, c.shown);
    EXPECT_EQ(out.need, c.need);
    EXPECT_EQ(out.level, std::clamp<int64_t>(c.level, 0, m.cap()));
    EXPECT_EQ(store.log, c.writes);
  }
}

TEST(BoysBar, FromLevelOneTheCapTakesEveryNeedOnceWithTheRemaindersCarried) {
  struct Case {
    int boy;
    int64_t total;  // the points the needs below the cap add up to
  };
  for (const Case& c : {Case{1, 1260}, Case{2, 1260}, Case{3, 760}, Case{4, 760}}) {
    SCOPED_TRACE(testing::Message() << "Boy" << c.boy);
    const AffectionBar::Member& m = AffectionBar::of(c.boy);
    RecordingStore store;
    store.preset(m.levelKey, 1);
    int64_t awarded = 0;
    int levelUps = 0;
    // The stored level drives the loop, so each pass starts from what the previous update wrote,
    // remainder included.
    while (store.getInt(m.levelKey) < m.cap()) {
      if (AffectionBar::apply(m, store, 15).kind == Kind::LevelUp) ++levelUps;
      awarded += 15;
      // Ends the loop if points get lost or the level stops rising; a correct rule reaches the cap
      // before this bound is passed.
      ASSERT_LE(awarded, c.total + 15);
    }
    EXPECT_EQ(levelUps, m.cap() - 1);
    // For Boy1 and Boy2, 84 awards make exactly 1260 and leave 0; for Boy3 and Boy4, 51 awards
    // make 765 and leave 5 over 760.
    EXPECT_EQ(store.getInt(m.pointsKey), awarded - c.total);  // the last remainder is kept
    store.log.clear();
    EXPECT_EQ(AffectionBar::apply(m, store, 15).kind, Kind::Cap);
    EXPECT_TRUE(store.log.empty());
  }
}

TEST(BoysBar, TheVisitsBarShowsPointsNeedAndLevel) {
  struct Case {
    int boy;
    int64_t level, points;
    const char* hp;
    const char* shin;
    double fill;  // < 0: left as the art has it
  };
  const Case cases[] = {
      {1, 1, 45, "45/60", "親愛1", 0.75}, {2, 3, 90, "90/180", "親愛3", 0.5}, {3, 5, 0, "340/340", "MAX", -1},
      {1, 7, 3, "420/420", "MAX", -1},    {4, 9, 12, "340/340", "MAX", -1},   {2, 0, 7, "0", "親愛0", -1},
  };
  BoysGame g;
  g.enter();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Boy" << c.boy << " level " << c.level);
    g.visitBoy(c.boy, c.level, 3, c.points);
    AffectionBar* bar = g.bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->currentFrame(), 2);
    EXPECT_EQ(g.text(bar, "hpText"), c.hp);
    EXPECT_EQ(g.text(bar, "shinText"), c.shin);
    EXPECT_DOUBLE_EQ(bar->child("bar2")->scaleX, c.fill < 0 ? 1.0 : c.fill);
    EXPECT_FALSE(bar->flag);
    // A level past the cap is stored as the cap, and a boy not met holds no points.
    EXPECT_EQ(g.store().getInt(bar->member().levelKey), std::min<int64_t>(c.level, bar->member().cap()));
    EXPECT_EQ(g.store().getInt(bar->member().pointsKey), c.level == 0 ? 0 : c.points);
  }
}

TEST(BoysBar, AReplayedBarAddsItsAwardShowsTheOldLevelAfterALevelUpAndRaisesItsFlag) {
  BoysGame g;
  g.enter();
  g.visitBoy(1, 1, 3, 50);
  AffectionBar* bar = g.bar();
  ASSERT_NE(bar, nullptr);
  bar->exp = 15;
  bar->gotoAndPlay(1);
  g.game.frames(2);
  EXPECT_EQ(bar->currentFrame(), 2);
  EXPECT_TRUE(bar->flag);
  EXPECT_EQ(g.text(bar, "hpText"), "60/60");
  EXPECT_EQ(g.text(bar, "shinText"), "親愛1");
  // The fill runs up from the 50 held to full in the level-up's moment.
  EXPECT_LT(bar->child("bar2")->scaleX, 1.0);
  g.game.frames(AffectionBar::kMomentFrames);
  EXPECT_DOUBLE_EQ(bar->child("bar2")->scaleX, 1.0);
  EXPECT_EQ(g.store().getInt("k1lev"), 2);
  EXPECT_EQ(g.store().getInt("k1exp"), 5);
  // The award stays until the host sets another: a second replay adds it again; the flag stays.
  bar->gotoAndPlay(1);
  g.game.frames(2);
  EXPECT_TRUE(bar->flag);
  EXPECT_EQ(g.text(bar, "hpText"), "20/120");
  EXPECT_EQ(g.text(bar, "shinText"), "親愛2");
  EXPECT_EQ(g.store().getInt("k1exp"), 20);
}

}  // namespace
