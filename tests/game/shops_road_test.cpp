// The road of the coins, played like a player on the real game: customers swiped on the floor pay
// for an upgrade of the truck in use, for the second truck and for Boy1's first present, whose
// present episode then plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floor_harness.h"
#include "game/boys/EpisodeRouter.h"
#include "game/boys/PresentShop.h"
#include "game/floor/ShopWindow.h"

namespace {

using floor_test::FloorGame;

// Swipes every customer who still takes a swipe and lets the coins land; when the floor has no one
// left to swipe, the app goes away for an hour and comes back to a floor full again. Stops once the
// balance reaches the target.
void earnUntil(FloorGame& g, int target) {
  for (int round = 0; round < 400 && g.floor()->coins() < target; ++round) {
    bool swiped = false;
    // Handles, since a customer may leave the floor while another is being swiped.
    std::vector<platform::Handle<game::Customer>> customers;
    for (game::Customer* customer : g.customers()) customers.emplace_back(customer);
    for (const auto& customer : customers) {
      if (customer && customer->listening() && g.swipeOver(*customer.get(), 90)) swiped = true;
    }
    g.stepUntil([&] { return g.probe().coinsInFlight() == 0; }, 300);
    g.game.frames(60);
    if (!swiped) {
      g.game.deactivate();
      g.game.away(3600);
      g.game.activate();
      g.game.frames(30);
    }
  }
  ASSERT_GE(g.floor()->coins(), target);
}

TEST(ShopsRoad, CoinsEarnedOnTheFloorBuyAnUpgradeTheSecondTruckAndBoy1sFirstPresent) {
  FloorGame g;
  // Boy1 has been met and his talks have raised him to level 2.
  g.enter([](platform::Store& s) { s.setInt("k1lev", 2); });
  ASSERT_EQ(g.floor()->coinsPerCustomer(), 10);
  // The floor's shared draw then brings Boy1 rather than Boy2 as the next boy of the first truck.
  g.app().rand_old = 2;

  // The first 2000 coins upgrade the truck in use; the floor comes back through "init" at level 2.
  earnUntil(g, 2000);
  ASSERT_TRUE(g.game.tap("cusBtn"));
  g.game.frames(1);
  const int before = g.floor()->coins();
  ASSERT_TRUE(g.game.tap("shopwin.panel1.bt.levupBtn"));
  ASSERT_TRUE(g.stepUntil([&] { return g.game.label() == "game" && g.entered(); }, 30));
  EXPECT_EQ(g.game.store().getInt("car1lev"), 2);
  EXPECT_EQ(g.floor()->coins(), before - 2000);
  EXPECT_EQ(g.floor()->coinsPerCustomer(), 15);
  EXPECT_EQ(g.floor()->child("bg")->child("shopMc")->currentLabel(), "level2");
  g.app().rand_old = 2;

  // Then the second truck, with 1000 coins kept for the present; shop 1 stays in use.
  earnUntil(g, 6000);
  ASSERT_TRUE(g.game.tap("cusBtn"));
  g.game.frames(1);
  ASSERT_TRUE(g.game.tap("rightBtn"));
  const int held = g.floor()->coins();
  ASSERT_TRUE(g.game.tap("shopwin.panel2.buyBtn"));
  EXPECT_EQ(g.game.store().getInt("car2lev"), 1);
  EXPECT_EQ(g.floor()->coins(), held - 5000);
  ASSERT_TRUE(g.game.tap("shopwin.panel2.cmwind2btn"));
  EXPECT_EQ(g.app().childAs<game::ShopWindow>("shopwin")->currentFrame(), 1);
  EXPECT_EQ(g.game.store().getInt("car"), 1);

  // Boy1 has walked in meanwhile; a swipe takes the floor to his visit screen.
  ASSERT_TRUE(g.stepUntil([&] { return g.boy() != nullptr && g.boy()->x < 600; }, 30 * 30));
  ASSERT_EQ(g.boy()->boy().number, 1);
  ASSERT_TRUE(g.swipeOver(*g.boy()));
  ASSERT_TRUE(g.stepUntil([&] { return g.game.label() != "game"; }, 30 * 10));
  ASSERT_EQ(g.game.label(), "k1a");
  g.game.frames(3);
  const int64_t coins = g.game.store().getInt("coin");
  ASSERT_GE(coins, 1000);
  ASSERT_TRUE(g.game.tap("bato"));
  g.game.frames(1);
  EXPECT_EQ(g.game.find("shop.bar1")->textField("scoreTextField")->text, std::to_string(coins));
  ASSERT_TRUE(g.game.tap("shop.p1.p1Btn"));
  g.game.frames(1);
  ASSERT_TRUE(g.game.tap("shop.p1.buyBtn"));
  EXPECT_EQ(g.game.label(), "k1b");
  EXPECT_EQ(g.game.store().getInt("coin"), coins - 1000);
  EXPECT_TRUE(g.game.store().getBool("k1p1"));
  g.game.frames(2);
  auto* router = g.app().childAs<game::EpisodeRouter>("presentRouter");
  ASSERT_NE(router, nullptr);
  EXPECT_EQ(router->currentLabel(), "ep1");
}

}  // namespace
