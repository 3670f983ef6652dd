// The floor's main loop through the real game: spawning at its intervals up to the cap plus one, the
// boy attempt on the fifth boy tick, the order of the loop's steps, the customer rush, the depth
// sort, the request panels and the interstitial cadence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/floor_harness.h"

namespace {

using floor_test::FloorGame;

// A floor that opens empty: nothing saved on it, saved just now.
auto emptyFloor(FloorGame& g, int car = 1, int charges = 3) {
  return [&g, car, charges](platform::Store& s) {
    s.setInt("oldtime", g.now());
    s.setInt("num", 0);
    s.setInt("car", car);
    s.setInt("kpkp", charges);
    if (charges < 3) s.setInt("coldt", g.now());  // no charge comes back soon
  };
}

// Runs frames until the floor holds n actors; returns the run time since entry at that frame.
int64_t timeOfActorCount(FloorGame& g, int n) {
  EXPECT_TRUE(g.stepUntil([&] { return g.actorCount() >= n; }, 30 * 120)) << "never reached " << n;
  return g.sinceEntry();
}

// The frame on which a tick at ms after entry is seen: the first frame at or after it.
void expectSeenAt(int64_t seen, int64_t due) {
  EXPECT_GE(seen, due);
  EXPECT_LT(seen, due + 34) << "a frame later than the one after " << due << " ms";
}

TEST(FloorLoop, CustomersComeEverySixSecondsUpToTheCapPlusOne) {
  FloorGame g;
  g.enter(emptyFloor(g, 3));  // shop 3: level 0 (cap 10) and no visiting boys
  ASSERT_EQ(g.actorCount(), 0);
  EXPECT_EQ(g.probe().spawnInterval(), 60);
  for (int n = 1; n <= 11; ++n) expectSeenAt(timeOfActorCount(g, n), 6000 * n);
  g.game.wait(30000);
  EXPECT_EQ(g.actorCount(), 11);
}

TEST(FloorLoop, WithNoChargeCustomersComeEveryTwelveSecondsAndNoBoy) {
  FloorGame g;
  g.enter(emptyFloor(g, 1, 0));
  EXPECT_EQ(g.probe().spawnInterval(), 120);
  EXPECT_DOUBLE_EQ(g.floor()->colorTransform.g, 0.5);  // the no-charge tint
  EXPECT_DOUBLE_EQ(g.floor()->colorTransform.b, 0.2);
  expectSeenAt(timeOfActorCount(g, 1), 12000);
  expectSeenAt(timeOfActorCount(g, 2), 24000);
  EXPECT_EQ(g.boy(), nullptr);
  EXPECT_GE(g.probe().boyTicks(), 20);  // the boy ticks keep counting while no attempt is made
}

TEST(FloorLoop, SpawnTicksCarriedOverSpawnOnTheFirstFrame) {
  FloorGame g;
  g.enter(
      [&](platform::Store& s) {
        emptyFloor(g, 3)(s);
        s.setInt("count", 75);
      },
      /*atEntry=*/true);
  EXPECT_EQ(g.actorCount(), 1);
  EXPECT_EQ(g.probe().spawnTicks(), 0);  // the excess is lost
}

TEST(FloorLoop, ABoyIsTriedOnTheFifthBoyTickAndComesBeforeThatFramesCustomer) {
  FloorGame g;
  g.enter([&](platform::Store& s) {
    emptyFloor(g)(s);
    s.setInt("count", 10);  // the spawn ticks reach 60 at 5 s too
  });
  const int64_t seen = timeOfActorCount(g, 1);
  expectSeenAt(seen, 5000);
  ASSERT_EQ(g.actorCount(), 2);  // the boy and a customer on the same frame
  EXPECT_NE(dynamic_cast<game::VisitingBoy*>(g.actors()[0]), nullptr);  // step 1 runs before step 3
  EXPECT_NE(dynamic_cast<game::Customer*>(g.actors()[1]), nullptr);
  EXPECT_TRUE(g.probe().boyOnFloor());
  EXPECT_EQ(g.probe().boyTicks(), 0);

  // The next attempts find him there: they consume the count and bring nobody.
  g.game.wait(5100);
  EXPECT_LE(g.probe().boyTicks(), 1);
  int boys = 0;
  for (auto* a : g.actors()) boys += dynamic_cast<game::VisitingBoy*>(a) != nullptr;
  EXPECT_EQ(boys, 1);
}

TEST(FloorLoop, TheRushEndsOnItsEleventhTickThoughItsStartRunsEveryFrame) {
  FloorGame g;
  g.enter(emptyFloor(g, 3), /*atEntry=*/true);
  g.app().m2flag = true;
  g.game.video().finish();
  ASSERT_TRUE(g.stepUntil([&] { return g.floor()->rushRunning(); }, 5));
  const int64_t started = g.game.clock().runMs();
  EXPECT_EQ(g.app().child("eff")->currentFrame(), 2);
  g.game.frames(1);
  EXPECT_EQ(g.probe().spawnInterval(), 3);
  EXPECT_TRUE(g.probe().rushTicking());
  const auto playing = g.game.sound().playing();
  EXPECT_NE(std::find(playing.begin(), playing.end(), "bgm13.mp3"), playing.end());
  EXPECT_EQ(std::find(playing.begin(), playing.end(), "bgm1.mp3"), playing.end());

  // A customer every three spawn ticks, up to the cap plus one.
  expectSeenAt(timeOfActorCount(g, 1) + g.entryMs - started, 300);
  ASSERT_TRUE(g.stepUntil([&] { return !g.floor()->rushRunning(); }, 30 * 15));
  expectSeenAt(g.game.clock().runMs() - started, 11000);
  EXPECT_EQ(g.actorCount(), 11);
  EXPECT_FALSE(g.app().m2flag);
  EXPECT_EQ(g.probe().spawnInterval(), 60);
  EXPECT_EQ(g.probe().rushTicks(), 0);
  EXPECT_FALSE(g.probe().rushTicking());
  EXPECT_EQ(g.app().child("eff")->currentFrame(), 1);
  EXPECT_TRUE(g.app().child("cusBtn")->visible);
  const auto after = g.game.sound().playing();
  EXPECT_EQ(std::find(after.begin(), after.end(), "bgm13.mp3"), after.end());
  EXPECT_NE(std::find(after.begin(), after.end(), "bgm1.mp3"), after.end());
}

TEST(FloorLoop, NoBoyComesDuringARushAndTheRushEndsWithTheNoChargeInterval) {
  FloorGame g;
  g.enter(emptyFloor(g, 1, 1));
  g.app().m2flag = true;
  g.game.video().finish();
  g.game.frames(1);
  g.probe().setCharges(0);  // a visit screen would have spent it; the rush's end looks at the field
  g.game.wait(8000);
  EXPECT_EQ(g.boy(), nullptr);
  ASSERT_TRUE(g.stepUntil([&] { return !g.floor()->rushRunning(); }, 30 * 5));
  EXPECT_EQ(g.probe().spawnInterval(), 120);
}

TEST(FloorLoop, ARushInterruptedByTheBackgroundEndsOnTheFirstFrameAfterALateReturn) {
  FloorGame g;
  g.enter(emptyFloor(g, 3));
  g.app().m2flag = true;
  g.game.video().finish();
  g.game.frames(2);
  ASSERT_TRUE(g.floor()->rushRunning());
  g.game.deactivate();
  g.game.wait(12'000);  // the rush tick keeps counting while the floor is paused
  EXPECT_TRUE(g.floor()->rushRunning());
  EXPECT_GT(g.probe().rushTicks(), 10);
  g.game.activate();
  g.game.frames(1);
  EXPECT_FALSE(g.floor()->rushRunning());
  EXPECT_FALSE(g.app().m2flag);
}

TEST(FloorLoop, TheShopInUseAndItsLevelSetTheBackgroundCapAndPay) {
  FloorGame g;
  g.enter([&](platform::Store& s) {
    emptyFloor(g, 2)(s);
    s.setInt("car2lev", 3);
  });
  game::ShopFloor& floor = *g.floor();
  EXPECT_EQ(floor.child("bg")->currentLabel(), "shop2");
  EXPECT_EQ(floor.child("bg")->child("shopMc")->currentLabel(), "level3");
  EXPECT_EQ(g.probe().customerCap(), 20);
  EXPECT_EQ(floor.coinsPerCustomer(), 20);

  // The shop window's close re-reads the shop in use: new background and cap, the same pay.
  g.game.store().setInt("car", 1);
  g.game.store().setInt("car1lev", 2);
  floor.carset();
  EXPECT_EQ(floor.child("bg")->currentLabel(), "shop1");
  EXPECT_EQ(floor.child("bg")->child("shopMc")->currentLabel(), "level2");
  EXPECT_EQ(g.probe().customerCap(), 15);
  EXPECT_EQ(floor.coinsPerCustomer(), 20);
}

TEST(FloorLoop, ActorsAreSortedByYBehindTheCounterAndInFrontOfTheBackground) {
  FloorGame g;
  g.enter();  // the first entry fills the floor
  g.game.wait(3000);
  game::ShopFloor& floor = *g.floor();
  ASSERT_EQ(floor.childAt(0)->name(), "bg");
  std::vector<double> ys;
  const int n = g.actorCount();
  for (int i = 1; i <= n; ++i) {
    auto* actor = dynamic_cast<game::FloorActor*>(floor.childAt(i));
    ASSERT_NE(actor, nullptr) << "child " << i << " is " << floor.childAt(i)->name();
    ys.push_back(actor->y);
  }
  EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()));
  EXPECT_GT(floor.childIndex(floor.counter()), n);
  EXPECT_GT(floor.childIndex(floor.child("iconad")), n);
}

TEST(FloorLoop, TheVideoRequestOpensOnceASecondLaterWhenAVideoIsThereAndTheCooldownIsOver) {
  struct Case {
    bool video;
    int64_t sinceDayold;  // seconds since the last day-skip video; 0: never
    bool opens;
  };
  const Case cases[] = {{true, 0, true}, {true, 1800, true}, {true, 1799, false}, {false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "video " << c.video << ", since dayold " << c.sinceDayold);
    FloorGame g;
    g.enter([&](platform::Store& s) {
      if (c.sinceDayold > 0) s.setInt("dayold", g.now() - c.sinceDayold);
    });
    g.game.video().setMode(c.video ? frontend::VideoMode::Available : frontend::VideoMode::None);
    g.app().visitBoy = 2;  // the boy whose visit has just spent the last charge
    g.app().mflag = true;
    g.game.frames(1);
    platform::Clip* panel = g.app().child("movedou");
    if (!c.opens) {
      EXPECT_FALSE(g.app().mflag);
      EXPECT_TRUE(g.app().child("cusBtn")->visible);  // back on the same frame
      g.game.wait(2000);
      EXPECT_EQ(panel->currentFrame(), 1);
      continue;
    }
    EXPECT_FALSE(g.app().child("cusBtn")->visible);
    const int64_t raised = g.game.clock().runMs();
    ASSERT_TRUE(g.stepUntil([&] { return panel->currentFrame() >= 2; }, 60));
    expectSeenAt(g.game.clock().runMs() - raised, 1000);
    EXPECT_FALSE(g.app().mflag);  // the panel clears it as it opens
    // The boy's line types, a tap hands over to the buttons, and the decline closes the panel.
    g.game.wait(10'000);
    g.game.tapAt(320, 60);
    g.game.frames(1);
    ASSERT_TRUE(g.game.tap("movedou.serect5Btn"));
    g.game.wait(3000);
    EXPECT_EQ(panel->currentFrame(), 1);
    EXPECT_TRUE(g.app().child("cusBtn")->visible);
  }
}

TEST(FloorLoop, TheReviewRequestOpensOnceASecondLater) {
  FloorGame g;
  g.enter();
  g.app().pflag = 1;  // the boy whose first meeting has just ended
  g.app().bflag = true;
  g.game.frames(1);
  EXPECT_FALSE(g.app().child("albumBtn")->visible);
  platform::Clip* panel = g.app().child("rebdou");
  const int64_t raised = g.game.clock().runMs();
  ASSERT_TRUE(g.stepUntil([&] { return panel->currentFrame() >= 2; }, 60));
  expectSeenAt(g.game.clock().runMs() - raised, 1000);
  EXPECT_FALSE(g.app().bflag);
}

TEST(FloorLoop, TheInterstitialPanelShowsOnItsCadenceOfEmptyings) {
  struct Case {
    int storedCmc;
    bool shows;
    int after;  // cmc after the emptying
  };
  const Case cases[] = {{0, true, 2}, {3, false, 5}, {4, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored cmc " << c.storedCmc);
    FloorGame g;
    g.enter([&](platform::Store& s) {
      emptyFloor(g, 3)(s);
      s.setInt("num", 1);
      s.setInt("cmc", c.storedCmc);
    });
    EXPECT_EQ(g.probe().cadence(), c.storedCmc + 1);
    ASSERT_EQ(g.actorCount(), 1);
    g.game.frames(5);
    ASSERT_TRUE(g.swipeOver(*g.actors()[0]));
    ASSERT_TRUE(g.stepUntil([&] { return g.actorCount() == 0; }, 30 * 5));
    g.game.frames(1);
    EXPECT_EQ(g.probe().cadence(), c.after);
    EXPECT_EQ(g.app().child("cusBtn")->visible, !c.shows);
    g.game.wait(600);
    EXPECT_EQ(g.app().child("cm1")->currentFrame(), c.shows ? 2 : 1);
  }
}

TEST(FloorLoop, AnEntryWithNoActorsIsNoEmptying) {
  FloorGame g;
  g.enter([&](platform::Store& s) {
    emptyFloor(g, 3)(s);
    s.setInt("cmc", 0);
  });
  g.game.wait(3000);
  EXPECT_EQ(g.probe().cadence(), 1);
  EXPECT_EQ(g.app().child("cm1")->currentFrame(), 1);
}

}  // namespace
