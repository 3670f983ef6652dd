// Floor actors through the real game: a swiped customer pays through a coin pop and walks off;
// coins in flight survive a save; a paid customer never pays twice; a swiped boy saves the floor and
// takes AppRoot to his first meeting or his visit screen; the two boys of a shop alternate.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/floor_harness.h"
#include "platform/Store.h"

namespace {

using floor_test::FloorGame;

// A floor with a number of customers saved just now and no spawn for a long while.
auto quietFloor(FloorGame& g, int customers, int car = 1) {
  return [&g, customers, car](platform::Store& s) {
    s.setInt("oldtime", g.now());
    s.setInt("num", customers);
    s.setInt("count", -100000);
    s.setInt("car", car);
    s.setInt("car2lev", 1);
  };
}

bool playing(FloorGame& g, const std::string& file) {
  const auto files = g.game.sound().playing();
  return std::find(files.begin(), files.end(), file) != files.end();
}

// Runs frames until the boy has come and walks about on his own.
game::VisitingBoy* waitForBoy(FloorGame& g) {
  EXPECT_TRUE(g.stepUntil(
      [&] { return g.boy() != nullptr && g.boy()->running(game::FloorActor::Step::moveStage2); }, 30 * 12));
  return g.boy();
}

TEST(FloorActors, ASwipedCustomerIsPulledToTheCounterPaysThroughACoinPopAndWalksOff) {
  FloorGame g;
  g.enter(quietFloor(g, 1, 3));
  game::Customer* customer = g.customers().at(0);
  ASSERT_TRUE(g.swipeOver(*customer));
  EXPECT_FALSE(customer->listening());  // one swipe per customer
  EXPECT_TRUE(customer->running(game::FloorActor::Step::moveStage4));
  EXPECT_TRUE(customer->running(game::FloorActor::Step::moveStage));  // swiped while walking in
  ASSERT_TRUE(g.stepUntil([&] { return g.probe().served() == 1; }, 60));
  EXPECT_TRUE(customer->paid);
  EXPECT_EQ(g.floor()->coins(), 0);  // credited when the pop ends, not at the counter
  ASSERT_TRUE(g.stepUntil([&] { return g.floor()->coins() == 10; }, 12));
  g.game.frames(1);
  EXPECT_EQ(g.app().child("bar1")->textField("scoreTextField")->text, "10");
  const auto effects = g.game.sound().effects();
  EXPECT_TRUE(std::any_of(effects.begin(), effects.end(), [](const auto& e) { return e.name == "tyaSE"; }));
  EXPECT_EQ(g.game.store().getInt("coin"), 0);  // stored only at a save point
  // The art walks out of the picture and the customer leaves the floor.
  ASSERT_TRUE(g.stepUntil([&] { return g.actorCount() == 0; }, 70));
  EXPECT_EQ(g.floor()->coins(), 10);
}

TEST(FloorActors, CoinsStillInFlightWhenTheFloorSavesAreSavedWithTheBalance) {
  FloorGame g;
  g.enter(quietFloor(g, 1, 3));
  ASSERT_TRUE(g.swipeOver(*g.customers().at(0)));
  ASSERT_TRUE(g.stepUntil([&] { return g.probe().served() == 1; }, 60));
  ASSERT_EQ(g.floor()->coins(), 0);  // the pop is still playing
  ASSERT_TRUE(g.game.tap("albumBtn"));
  EXPECT_EQ(g.game.label(), "album");
  EXPECT_EQ(g.game.store().getInt("coin"), 10);
  EXPECT_EQ(g.game.store().getInt("cp"), 1);
  g.reenter();
  EXPECT_EQ(g.floor()->coins(), 10);
}

TEST(FloorActors, APaidCustomerPausedOnItsWayOutWalksOffAfterTheResumeAndNeverPaysAgain) {
  FloorGame g;
  g.enter(quietFloor(g, 1, 3));
  game::Customer* customer = g.customers().at(0);
  ASSERT_TRUE(g.swipeOver(*customer));
  ASSERT_TRUE(g.stepUntil([&] { return customer->paid; }, 60));
  g.game.frames(15);
  g.game.deactivate();
  EXPECT_FALSE(customer->running(game::FloorActor::Step::moveStage3));
  g.game.activate();
  EXPECT_FALSE(customer->listening());
  EXPECT_TRUE(customer->running(game::FloorActor::Step::moveStage3));
  EXPECT_FALSE(customer->running(game::FloorActor::Step::moveStage));
  ASSERT_TRUE(g.stepUntil([&] { return g.actorCount() == 0; }, 70));
  EXPECT_EQ(g.probe().served(), 1);
  EXPECT_EQ(g.floor()->coins(), 10);
}

TEST(FloorActors, ACustomerPausedWhileBeingPulledStandsUntilSwipedAgain) {
  FloorGame g;
  g.enter(quietFloor(g, 1, 3));
  game::Customer* customer = g.customers().at(0);
  g.game.frames(40);
  ASSERT_TRUE(g.swipeOver(*customer));
  g.game.deactivate();
  g.game.activate();
  EXPECT_TRUE(customer->listening());
  EXPECT_TRUE(customer->running(game::FloorActor::Step::hitFruit));  // the counter test was kept
  EXPECT_FALSE(customer->running(game::FloorActor::Step::moveStage4));
  const double x = customer->x;
  g.game.frames(5);
  EXPECT_EQ(customer->x, x);
  ASSERT_TRUE(g.swipeOver(*customer));
  ASSERT_TRUE(g.stepUntil([&] { return customer->paid; }, 60));
}

TEST(FloorActors, ACustomerTakesASwipeDuringARush) {
  FloorGame g;
  g.enter(quietFloor(g, 1, 3));
  g.app().m2flag = true;
  g.game.video().finish();
  g.game.frames(1);
  ASSERT_TRUE(g.floor()->rushRunning());
  ASSERT_TRUE(g.swipeOver(*g.customers().at(0)));
  EXPECT_TRUE(g.stepUntil([&] { return g.probe().served() == 1; }, 60));
}

TEST(FloorActors, ANeverMetBoyTakesTheFloorToHisFirstMeetingWithTheStoreFlushedFirst) {
  FloorGame g;
  g.enter(quietFloor(g, 2));
  g.app().aflag = true;
  game::VisitingBoy* boy = waitForBoy(g);
  ASSERT_NE(boy, nullptr);
  const game::BoyRow& row = boy->boy();
  EXPECT_EQ(boy->level, 0);
  const auto customers = g.customers();
  ASSERT_TRUE(g.swipeOver(*boy));

  // The floor has saved and paused: the customers are hidden and still, the buttons hidden.
  EXPECT_EQ(g.game.store().getInt("num"), 3);  // the boy counts
  EXPECT_EQ(g.game.store().getInt("oldtime"), g.now());
  for (auto* c : customers) EXPECT_FALSE(c->visible);
  EXPECT_FALSE(g.app().child("cusBtn")->visible);
  EXPECT_FALSE(boy->listening());
  EXPECT_TRUE(boy->running(game::FloorActor::Step::moveStage3));
  EXPECT_EQ(g.game.label(), "game");

  ASSERT_TRUE(g.stepUntil([&] { return g.game.label() != "game"; }, 30 * 10));
  EXPECT_EQ(g.game.label(), std::string(row.storyLabel));
  EXPECT_EQ(g.app().kflag, 1);
  EXPECT_FALSE(g.app().aflag);
  EXPECT_FALSE(playing(g, "bgm1.mp3"));
  // Flushed: a second reader of the save file sees his level.
  auto hub = platform::StoreHub::forFile(g.game.savePath());
  EXPECT_EQ(hub->open(g.game.stage().services().appId).getInt(row.levelKey), 1);
}

TEST(FloorActors, AMetBoyTakesTheFloorToHisVisitScreenAndLeavesTheMusicAndFlags) {
  FloorGame g;
  g.enter([&](platform::Store& s) {
    quietFloor(g, 0)(s);
    s.setInt("k1lev", 2);
    s.setInt("k2lev", 2);
  });
  g.app().kflag = 7;
  g.app().aflag = true;
  game::VisitingBoy* boy = waitForBoy(g);
  ASSERT_NE(boy, nullptr);
  const game::BoyRow& row = boy->boy();
  EXPECT_EQ(boy->level, 2);
  ASSERT_TRUE(g.swipeOver(*boy));
  ASSERT_TRUE(g.stepUntil([&] { return g.game.label() != "game"; }, 30 * 10));
  EXPECT_EQ(g.game.label(), std::string(row.visitLabel));
  EXPECT_EQ(g.app().kflag, 7);
  EXPECT_TRUE(g.app().aflag);
  EXPECT_TRUE(playing(g, "bgm1.mp3"));
  EXPECT_EQ(g.game.store().getInt(row.levelKey), 2);
}

TEST(FloorActors, TheHeartOverTheBoyMarksHimAndTakesNoSwipe) {
  FloorGame g;
  g.enter([&](platform::Store& s) {
    quietFloor(g, 0)(s);
    s.setInt("k1lev", 2);
    s.setInt("k2lev", 2);
  });
  game::VisitingBoy* boy = waitForBoy(g);
  ASSERT_NE(boy, nullptr);
  platform::Clip* mark = boy->child("mark");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->visible);
  // A swipe across the heart, above his head, does not take him; one across him does.
  const platform::Point heart{boy->x, boy->y + mark->y};
  g.game.stage().touchDown(heart);
  g.game.stage().touchMove(heart);
  g.game.stage().touchUp(heart);
  g.game.frames(3);
  EXPECT_TRUE(boy->running(game::FloorActor::Step::moveStage2));
  EXPECT_FALSE(boy->running(game::FloorActor::Step::moveStage3));
  ASSERT_TRUE(g.swipeOver(*boy));
  g.game.frames(1);
  EXPECT_TRUE(boy->running(game::FloorActor::Step::moveStage3));
}

TEST(FloorActors, ABoySwipedWhileWalkingInGoesStraightToHisApproach) {
  FloorGame g;
  g.enter(quietFloor(g, 0));
  ASSERT_TRUE(g.stepUntil([&] { return g.boy() != nullptr && g.boy()->x < 600; }, 30 * 8));
  game::VisitingBoy* boy = g.boy();
  const std::string storyLabel(boy->boy().storyLabel);
  ASSERT_TRUE(boy->running(game::FloorActor::Step::moveStage));
  ASSERT_TRUE(g.swipeOver(*boy));
  EXPECT_FALSE(boy->running(game::FloorActor::Step::moveStage));
  EXPECT_TRUE(boy->running(game::FloorActor::Step::moveStage3));
  ASSERT_TRUE(g.stepUntil([&] { return g.game.label() != "game"; }, 30 * 10));
  EXPECT_EQ(g.game.label(), storyLabel);
}

TEST(FloorActors, ABoyIgnoresSwipesDuringARushAndTakesOneAfterIt) {
  FloorGame g;
  g.enter(quietFloor(g, 0));
  game::VisitingBoy* boy = waitForBoy(g);
  ASSERT_NE(boy, nullptr);
  g.app().m2flag = true;
  g.game.video().finish();
  g.game.frames(1);
  ASSERT_TRUE(g.floor()->rushRunning());
  ASSERT_TRUE(g.swipeOver(*boy));
  EXPECT_TRUE(boy->listening());
  EXPECT_FALSE(boy->running(game::FloorActor::Step::moveStage3));
  ASSERT_TRUE(g.stepUntil([&] { return !g.floor()->rushRunning(); }, 30 * 12));
  ASSERT_TRUE(g.swipeOver(*boy));
  EXPECT_TRUE(boy->running(game::FloorActor::Step::moveStage3));
}

// The boys a shop sends, visit after visit, each swiped to his screen and the floor entered again.
std::vector<int> boysInTurn(int car, int visits) {
  FloorGame g;
  g.enter(quietFloor(g, 0, car));
  std::vector<int> boys;
  for (int i = 0; i < visits; ++i) {
    game::VisitingBoy* boy = waitForBoy(g);
    if (boy == nullptr) break;
    boys.push_back(boy->boy().number);
    if (!g.swipeOver(*boy)) break;
    if (!g.stepUntil([&] { return g.game.label() != "game"; }, 30 * 10)) break;
    g.reenter();
  }
  return boys;
}

TEST(FloorActors, TheTwoBoysOfAShopAlternateThroughTheSharedDraw) {
  const std::vector<int> shop1 = boysInTurn(1, 5);
  ASSERT_EQ(shop1.size(), 5u);
  const std::vector<int> shop2 = boysInTurn(2, 4);
  ASSERT_EQ(shop2.size(), 4u);
  for (size_t i = 0; i < shop1.size(); ++i) {
    EXPECT_TRUE(shop1[i] == 1 || shop1[i] == 2);
    if (i > 0) {
      EXPECT_NE(shop1[i], shop1[i - 1]);
    }
  }
  for (size_t i = 0; i < shop2.size(); ++i) {
    EXPECT_TRUE(shop2[i] == 3 || shop2[i] == 4);
    if (i > 0) {
      EXPECT_NE(shop2[i], shop2[i - 1]);
    }
  }
}

TEST(FloorActors, NoBoyVisitsAShopOutsideTheTwo) {
  FloorGame g;
  g.enter(quietFloor(g, 0, 3));
  g.game.wait(12000);
  EXPECT_EQ(g.boy(), nullptr);
}

}  // namespace
