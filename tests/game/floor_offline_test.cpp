// Offline arrivals through the real game: the first fill, entries after time away, resumes from the
// background, a clock set back, and pausing without counting an absence twice.
#include <gtest/gtest.h>

#include "game/floor_harness.h"

namespace {

using floor_test::FloorGame;

TEST(FloorOffline, TheFirstEntryEverFillsTheFloorAndStoresTheTime) {
  FloorGame g;
  g.enter([](platform::Store& s) { s.setInt("kpkp", 1); });
  EXPECT_EQ(g.actorCount(), 10);
  EXPECT_EQ(g.game.store().getInt("oldtime"), g.now());
  // Flushed at once: a relaunch finds the floor opened.
  EXPECT_EQ(g.game.savedNumber("oldtime"), static_cast<double>(g.now()));
  EXPECT_EQ(g.floor()->charges(), 1);  // no recount on the first entry
  EXPECT_EQ(g.probe().cadence(), 4);
}

TEST(FloorOffline, ALaterEntryBringsBackTheSavedActorsAndTheArrivals) {
  struct Case {
    int num;
    int64_t away;
    int level;
    int created;
  };
  const Case cases[] = {
      {3, 300, 1, 8},    // five minutes: five more
      {3, 59, 1, 3},     // not a whole minute
      {12, 0, 1, 10},    // more saved than the cap: the cap
      {0, 3600, 3, 20},  // an hour at level 3
      {5, -120, 1, 3},   // the clock was set back: fewer than were saved
      {1, -600, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "num " << c.num << ", away " << c.away << ", level " << c.level);
    FloorGame g;
    g.enter([&](platform::Store& s) {
      s.setInt("oldtime", g.now() - c.away);
      s.setInt("num", c.num);
      s.setInt("car1lev", c.level);
    });
    EXPECT_EQ(g.actorCount(), c.created);
  }
}

// A floor with three customers saved just now.
void enterWithThree(FloorGame& g) {
  g.enter([&](platform::Store& s) {
    s.setInt("oldtime", g.now());
    s.setInt("num", 3);
  });
  ASSERT_EQ(g.actorCount(), 3);
}

TEST(FloorOffline, AResumeAddsOneCustomerPerWholeMinuteAway) {
  struct Case {
    int64_t away;
    int added;
  };
  const Case cases[] = {{59, 0}, {60, 1}, {300, 5}, {3600, 7}, {-600, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "away " << c.away);
    FloorGame g;
    enterWithThree(g);
    g.game.deactivate();
    EXPECT_EQ(g.game.store().getInt("num"), 3);
    g.game.away(c.away);
    g.game.activate();
    EXPECT_EQ(g.actorCount(), 3 + c.added);
  }
}

TEST(FloorOffline, TheBackgroundPausesTheFloorAndTheReturnResumesIt) {
  FloorGame g;
  enterWithThree(g);
  g.game.wait(2000);
  g.game.deactivate();
  const auto customers = g.customers();
  std::vector<double> xs;
  for (auto* c : customers) {
    EXPECT_FALSE(c->visible);
    EXPECT_FALSE(c->listening());
    xs.push_back(c->x);
  }
  g.game.wait(20'000);  // frames still run, but the floor and its actors are still
  EXPECT_EQ(g.actorCount(), 3);
  for (size_t i = 0; i < customers.size(); ++i) EXPECT_EQ(customers[i]->x, xs[i]);
  EXPECT_FALSE(g.probe().spawnTicking());
  g.game.activate();
  for (auto* c : customers) {
    EXPECT_TRUE(c->visible);
    EXPECT_TRUE(c->listening());
    EXPECT_TRUE(c->running(game::FloorActor::Step::moveStage));  // each walks in again
  }
  EXPECT_TRUE(g.probe().spawnTicking());
}

TEST(FloorOffline, AReturnFromTheBackgroundAddsTheChargesEarnedMeanwhile) {
  struct Case {
    int held;
    int64_t away;
    int charges;
    int64_t clockMovedBy;  // from where the clock stood when the app left
    int actors;
  };
  const Case cases[] = {
      {0, 3600, 3, 0, 10},  // an hour: a full stock (the clock stays), a full floor
      {0, 400, 1, 300, 9},  // one period, counted once though the return recounts twice
      {1, 120, 1, 0, 5},    // less than a period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held << " held, away " << c.away);
    FloorGame g;
    g.enter([&](platform::Store& s) {
      s.setInt("oldtime", g.now());
      s.setInt("num", 3);
      s.setInt("kpkp", c.held);
      s.setInt("coldt", g.now() - 100);
    });
    const int64_t clock = g.game.store().getInt("coldt");
    g.game.deactivate();
    g.game.away(c.away);
    g.game.activate();
    EXPECT_EQ(g.floor()->charges(), c.charges);
    EXPECT_EQ(g.game.store().getInt("kpkp"), c.charges);
    EXPECT_EQ(g.game.store().getInt("coldt"), clock + c.clockMovedBy);
    EXPECT_EQ(g.actorCount(), c.actors);
  }
}

TEST(FloorOffline, AnAbsenceIsCountedOnce) {
  FloorGame g;
  enterWithThree(g);
  g.game.deactivate();
  g.game.away(240);
  g.game.activate();
  ASSERT_EQ(g.actorCount(), 7);
  g.game.activate();  // an activate with no deactivate before it changes nothing
  EXPECT_EQ(g.actorCount(), 7);

  // Leaving saves what is on the floor now; coming straight back adds nothing for the same absence.
  ASSERT_TRUE(g.game.tap("albumBtn"));
  ASSERT_EQ(g.game.label(), "album");
  const int saved = g.game.store().getInt("num");
  g.reenter();
  EXPECT_EQ(g.actorCount(), saved);

  // Deactivated again: the next absence starts from this save.
  g.game.deactivate();
  g.game.away(60);
  g.game.activate();
  EXPECT_EQ(g.actorCount(), saved + 1);
}

}  // namespace
