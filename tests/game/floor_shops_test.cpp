// The shop window and its panels: the price and level table, buying shop 2, upgrading either shop,
// choosing a shop, the pages, the too-few-coins animation, and the coins the floor earns while a
// panel is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "boys_harness.h"
#include "floor_harness.h"
#include "game/floor/CoinPop.h"
#include "game/floor/ShopLevel.h"
#include "game/floor/ShopPanel.h"
#include "game/floor/ShopWindow.h"
#include "game/shell/StartupRouter.h"

namespace {

using floor_test::FloorGame;
using game::ShopPanel;
using game::ShopState;
using game::ShopWindow;

const ShopPanel::Member& panelRow(int car) {
  return ShopPanel::members().at(static_cast<size_t>(car - 1));
}

// A quiet floor (no customers, no boys) with the shop keys given; the window opened.
struct Shops {
  explicit Shops(testing_support::HarnessOptions options = {}) : g(options) {}
  FloorGame g;

  std::string text(platform::Clip* clip, const std::string& field) {
    if (clip == nullptr || clip->textField(field) == nullptr) return "<no " + field + ">";
    return clip->textField(field)->text;
  }

  void enter(int64_t coins, int64_t car, int64_t car1lev, int64_t car2lev) {
    g.enter([&](platform::Store& s) {
      s.setInt("oldtime", g.now());
      s.setInt("num", 0);
      s.setInt("count", -100000);
      s.setInt("kpkp", 0);
      s.setInt("coldt", g.now());
      s.setInt("coin", coins);
      s.setInt("car", car);
      s.setInt("car1lev", car1lev);
      s.setInt("car2lev", car2lev);
    });
  }
  ShopWindow* window() { return g.app().childAs<ShopWindow>("shopwin"); }
  // Opens the window with the shop button.
  bool open() {
    if (!g.game.tap("cusBtn")) return false;
    g.game.frames(1);
    return true;
  }
  ShopPanel* panel() {
    ShopWindow* w = window();
    return w && w->flag >= 1 ? w->childAs<ShopPanel>("panel" + std::to_string(w->flag)) : nullptr;
  }
  bool tap(const std::string& button) {
    ShopWindow* w = window();
    if (w == nullptr || w->flag < 1) return false;
    return g.game.tap("shopwin.panel" + std::to_string(w->flag) + "." + button);
  }
  int played(const std::string& sound) {
    const auto& effects = g.game.sound().effects();
    return static_cast<int>(
        std::count_if(effects.begin(), effects.end(), [&](const auto& e) { return e.name == sound; }));
  }
  // What a second reader of the save file sees.
  int64_t persisted(const std::string& key) {
    auto hub = platform::StoreHub::forFile(g.game.savePath());
    return hub->open(g.game.stage().services().appId).getInt(key);
  }
  platform::Clip* picture() { return window()->child("shopMc"); }
};

TEST(FloorShops, ThePriceAndLevelTable) {
  struct Case {
    int car;
    int64_t stored;
    bool owned;
    int level, price, me, picture;
  };
  const Case cases[] = {
      // Shop 1 is owned from the start: a level below 1 counts as 1, one above 3 as 3.
      {1, 0, true, 1, 2000, 1, 1},
      {1, -4, true, 1, 2000, 1, 1},
      {1, 1, true, 1, 2000, 1, 1},
      {1, 2, true, 2, 4000, 2, 2},
      {1, 3, true, 3, 0, 3, 3},
      {1, 12, true, 3, 0, 3, 3},
      // Shop 2 is on sale until its level is 1 or more.
      {2, 0, false, 0, 5000, 0, 1},
      {2, -1, false, 0, 5000, 0, 1},
      {2, 1, true, 1, 2000, 1, 2},
      {2, 2, true, 2, 4000, 2, 3},
      {2, 3, true, 3, 0, 3, 4},
      {2, 40, true, 3, 0, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.car) + " at " + std::to_string(c.stored));
    const ShopState s = ShopPanel::stateOf(panelRow(c.car), c.stored);
    EXPECT_EQ(s.owned, c.owned);
    EXPECT_EQ(s.level, c.level);
    EXPECT_EQ(s.price, c.price);
    EXPECT_EQ(s.meFrame, c.me);
    EXPECT_EQ(s.pictureFrame, c.picture);
  }
}

TEST(FloorShops, APurchaseStoresTheLevelAndTheBalanceInOneFlush) {
  for (int car : {1, 2}) {
    boys_test::RecordingStore store;
    ShopPanel::storePurchase(store, panelRow(car), 2, 1234);
    const std::string key = panelRow(car).levelKey;
    EXPECT_EQ(store.log, (std::vector<std::string>{key + "=2", "coin=1234", "flush"}));
  }
}

TEST(FloorShops, AnExactBalanceBuysShopTwoWhichThenOffersItsUpgradeAndUse) {
  Shops s;
  s.enter(ShopPanel::kShopPrice, 1, 1, 0);
  ASSERT_TRUE(s.open());
  EXPECT_EQ(s.window()->flag, 1);
  ASSERT_TRUE(s.g.game.tap("rightBtn"));
  EXPECT_EQ(s.window()->flag, 2);
  EXPECT_EQ(s.text(s.panel(), "scoreTextField"), "5000");
  EXPECT_EQ(s.picture()->currentFrame(), 1);
  const int tya = s.played("tyaSE");
  ASSERT_TRUE(s.tap("buyBtn"));
  EXPECT_EQ(s.played("tyaSE"), tya + 1);
  EXPECT_EQ(s.g.floor()->coins(), 0);
  EXPECT_EQ(s.persisted("coin"), 0);
  EXPECT_EQ(s.persisted("car2lev"), 1);
  EXPECT_EQ(s.persisted("car"), 1);  // shop 1 stays in use
  ShopPanel* panel = s.panel();
  EXPECT_EQ(panel->currentLabel(), "buy");
  EXPECT_EQ(panel->level, 1);
  EXPECT_EQ(s.text(panel->child("bt"), "scoreTextField"), "2000");
  EXPECT_TRUE(panel->child("bt")->visible);
  EXPECT_EQ(panel->child("me")->currentFrame(), 1);
  EXPECT_EQ(s.picture()->currentFrame(), 2);
  EXPECT_DOUBLE_EQ(panel->child("setBtn")->alpha, 1.0);
  EXPECT_TRUE(panel->child("setBtn")->hasTouch(platform::TouchType::Tap));
  // Shop 1's page keeps its dimmed use button.
  ASSERT_TRUE(s.g.game.tap("leftBtn"));
  EXPECT_EQ(s.window()->flag, 1);
  EXPECT_DOUBLE_EQ(s.panel()->child("setBtn")->alpha, 0.3);
  EXPECT_FALSE(s.panel()->child("setBtn")->hasTouch(platform::TouchType::Tap));
}

TEST(FloorShops, UpgradesOfTheOtherShopCostTheTableUpToTheCap) {
  struct Case {
    int64_t coins;
    int levelAfter;     // after two presses of the upgrade button
    int64_t coinsLeft;  // stored after them
    bool refused;       // the second press was refused
  };
  const Case cases[] = {{6000, 3, 0, false}, {5999, 2, 3999, true}, {10000, 3, 4000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    Shops s;
    s.enter(c.coins, 1, 1, 1);
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.g.game.tap("rightBtn"));
    ASSERT_TRUE(s.tap("bt.levupBtn"));
    EXPECT_EQ(s.persisted("car2lev"), 2);
    EXPECT_EQ(s.persisted("coin"), c.coins - 2000);
    EXPECT_EQ(s.text(s.panel()->child("bt"), "scoreTextField"), "4000");
    const int bu = s.played("buSE");
    ASSERT_TRUE(s.tap("bt.levupBtn"));
    EXPECT_EQ(s.played("buSE"), bu + (c.refused ? 1 : 0));
    EXPECT_EQ(s.persisted("car2lev"), c.levelAfter);
    EXPECT_EQ(s.persisted("coin"), c.coinsLeft);
    EXPECT_EQ(s.g.floor()->coins(), c.coinsLeft);
    EXPECT_EQ(s.g.game.label(), "game");  // the other shop's upgrade keeps the window open
    if (c.refused) {
      EXPECT_TRUE(s.panel()->refusing());
      s.g.game.frames(25);
    }
    ASSERT_NE(s.panel(), nullptr);
    EXPECT_EQ(s.panel()->currentLabel(), "buy");
    EXPECT_EQ(s.panel()->level, c.levelAfter);
    EXPECT_EQ(s.panel()->child("bt")->visible, c.levelAfter < 3);  // the top level has no upgrade
    EXPECT_EQ(s.picture()->currentFrame(), c.levelAfter + 1);
  }
}

// What the probe saw of the save file each time AppRoot entered "init".
struct AtInit {
  int entries = 0;
  int64_t level = -1, coin = -1;
};

// The start-up router, writing down what the save file holds as AppRoot enters "init" (its frame 1),
// then routing as the real one does.
class ProbeStartUp : public game::StartupRouter {
 public:
  ProbeStartUp(std::shared_ptr<AtInit> seen, testing_support::GameHarness** game, std::string key)
      : seen_(std::move(seen)), game_(game), key_(std::move(key)) {
    frameScript(1, [this] {
      auto hub = platform::StoreHub::forFile((*game_)->savePath());
      platform::Store& file = hub->open((*game_)->stage().services().appId);
      ++seen_->entries;
      seen_->level = file.getInt(key_);
      seen_->coin = file.getInt("coin");
    });
  }

 private:
  std::shared_ptr<AtInit> seen_;
  testing_support::GameHarness** game_;
  std::string key_;
};

TEST(FloorShops, UpgradingTheShopInUseStoresLevelAndCoinsBeforeTheFloorIsRebuiltAtTheNewLevel) {
  struct Case {
    int car;
    int64_t stored;  // the shop's stored level; shop 1's 0 counts as 1
    int64_t coins;
    int levelAfter, price;
  };
  const Case cases[] = {{1, 0, 2500, 2, 2000}, {1, 2, 4000, 3, 4000}, {2, 1, 2000, 2, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.car) + " from " + std::to_string(c.stored));
    const std::string key = panelRow(c.car).levelKey;
    auto seen = std::make_shared<AtInit>();
    auto game = std::make_shared<testing_support::GameHarness*>(nullptr);
    testing_support::HarnessOptions options;
    options.game.bindClasses = [bind = options.game.bindClasses, seen, game, key](
                                   platform::ClassRegistry& registry, const frontend::GameConfig& config) {
      bind(registry, config);
      registry.bind("シンボル768_6",
                    [seen, game, key] { return std::make_unique<ProbeStartUp>(seen, game.get(), key); });
    };
    Shops s(options);
    *game = &s.g.game;
    s.enter(c.coins, c.car, c.car == 1 ? c.stored : 1, c.car == 2 ? c.stored : 0);
    ASSERT_TRUE(s.open());
    ASSERT_EQ(s.window()->flag, c.car);
    EXPECT_EQ(s.panel()->level, std::max<int64_t>(1, c.stored));
    EXPECT_EQ(s.text(s.panel()->child("bt"), "scoreTextField"), std::to_string(c.price));
    const int entries = seen->entries;
    ASSERT_TRUE(s.tap("bt.levupBtn"));
    EXPECT_EQ(seen->entries, entries + 1);
    EXPECT_EQ(seen->level, c.levelAfter);
    EXPECT_EQ(seen->coin, c.coins - c.price);
    // Back on a fresh floor at the new level, its window closed and its buttons shown.
    ASSERT_TRUE(s.g.stepUntil([&] { return s.g.game.label() == "game" && s.g.entered(); }, 30));
    EXPECT_EQ(s.g.floor()->coins(), c.coins - c.price);
    EXPECT_EQ(s.g.probe().customerCap(), game::ShopLevel::cap(c.levelAfter));
    EXPECT_EQ(s.g.floor()->coinsPerCustomer(), game::ShopLevel::pay(c.levelAfter));
    EXPECT_EQ(s.window()->currentFrame(), 1);
    EXPECT_TRUE(s.g.app().child("cusBtn")->visible);
    platform::Clip* bg = s.g.floor()->child("bg");
    EXPECT_EQ(bg->currentLabel(), "shop" + std::to_string(c.car));
    EXPECT_EQ(bg->child("shopMc")->currentLabel(), "level" + std::to_string(c.levelAfter));
  }
}

TEST(FloorShops, APurchasePaysFromTheLiveBalanceAndKeepsTheCoinsEarnedMeanwhile) {
  Shops s;
  s.enter(ShopPanel::kShopPrice, 1, 1, 0);
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(s.g.game.tap("rightBtn"));
  ASSERT_EQ(s.panel()->coin, ShopPanel::kShopPrice);  // as stored when the panel was set up
  // While the panel is open a customer's coins land and another's pop is still in flight.
  s.g.probe().earn(40);
  s.g.floor()->coinSet();
  ASSERT_EQ(s.g.probe().coinsInFlight(), 10);
  ASSERT_TRUE(s.tap("buyBtn"));
  EXPECT_EQ(s.g.floor()->coins(), 40);
  EXPECT_EQ(s.persisted("coin"), 50);  // the pop in flight counts, as at every save
  ASSERT_TRUE(s.g.stepUntil([&] { return s.g.probe().coinsInFlight() == 0; }, 300));
  EXPECT_EQ(s.g.floor()->coins(), 50);
  // An upgrade of the other shop pays from the live balance too.
  s.g.probe().earn(1950);
  ASSERT_TRUE(s.tap("bt.levupBtn"));
  EXPECT_EQ(s.g.floor()->coins(), 0);
  EXPECT_EQ(s.persisted("coin"), 0);
  EXPECT_EQ(s.persisted("car2lev"), 2);
}

TEST(FloorShops, TheShopButtonStoresTheCoinsInFlightWithTheBalance) {
  Shops s;
  s.enter(100, 1, 1, 0);
  s.g.floor()->coinSet();
  ASSERT_TRUE(s.open());
  EXPECT_EQ(s.persisted("coin"), 110);
  EXPECT_EQ(s.panel()->coin, 110);
}

TEST(FloorShops, TheWindowOpensOnThePageOfTheShopInUseAndOnShopOneForAnyOther) {
  struct Case {
    int64_t car;
    int page;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 1}, {-2, 1}, {1000000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.car);
    Shops s;
    s.enter(0, 1, 1, 1);
    s.g.game.store().setInt("car", c.car);  // as the window finds it, whatever the floor read
    ASSERT_TRUE(s.open());
    EXPECT_EQ(s.window()->currentLabel(), ShopWindow::pageLabel(c.page));
    EXPECT_EQ(s.window()->child("ss")->currentFrame(), c.page);
    EXPECT_TRUE(s.g.app().child("bar1")->visible);
    ASSERT_TRUE(s.tap(panelRow(c.page).closeButton));  // every page closes
    EXPECT_EQ(s.window()->currentFrame(), 1);
    EXPECT_TRUE(s.g.app().child("cusBtn")->visible);
  }
}

TEST(FloorShops, ThePagesFormARing) {
  Shops s;
  s.enter(0, 1, 1, 0);
  ASSERT_TRUE(s.open());
  const int order[] = {3, 2, 1, 3};
  for (int page : order) {
    ASSERT_TRUE(s.g.game.tap("leftBtn"));
    EXPECT_EQ(s.window()->flag, page);
    EXPECT_EQ(s.window()->child("ss")->currentFrame(), page);
  }
  for (int page : {1, 2, 3, 1}) {
    ASSERT_TRUE(s.g.game.tap("rightBtn"));
    EXPECT_EQ(s.window()->flag, page);
  }
  // Each visit of a page sets its panel up afresh from the store.
  s.g.game.store().setInt("car1lev", 2);
  ASSERT_TRUE(s.g.game.tap("rightBtn"));
  ASSERT_TRUE(s.g.game.tap("leftBtn"));
  EXPECT_EQ(s.panel()->level, 2);
}

TEST(FloorShops, NoPanelButtonTakesATapDuringItsTooFewCoinsAnimation) {
  struct Case {
    int page;
    const char* press;
  };
  const Case cases[] = {{1, "bt.levupBtn"}, {2, "buyBtn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    Shops s;
    s.enter(1999, 2, 1, 0);  // shop 2 in use though not owned: its page shows the truck on sale
    s.g.game.store().setInt("car", c.page);
    ASSERT_TRUE(s.open());
    ASSERT_EQ(s.window()->flag, c.page);
    const int bu = s.played("buSE");
    ASSERT_TRUE(s.tap(c.press));
    EXPECT_EQ(s.played("buSE"), bu + 1);
    ShopPanel* panel = s.panel();
    EXPECT_TRUE(panel->refusing());
    EXPECT_EQ(panel->currentLabel(), "husoku");
    int frames = 0;
    while (panel->refusing() && frames < 60) {
      for (const char* button : {"bt.levupBtn", "setBtn", "buyBtn", "cmwind_btn", "cmwind2btn"}) {
        EXPECT_FALSE(s.tap(button)) << button << " on frame " << panel->currentFrame();
      }
      panel->levupBtnClick();  // even a tap that got through changes nothing
      panel->buyBtnClick();
      panel->closeClick();
      s.g.game.frames(1);
      ++frames;
    }
    EXPECT_EQ(frames, panel->totalFrames() - panel->symbol().frameOf("husoku"));
    EXPECT_EQ(s.played("buSE"), bu + 1);
    EXPECT_EQ(s.window()->currentFrame(), 2 + c.page);  // still open
    EXPECT_EQ(s.persisted("coin"), 1999);
    EXPECT_EQ(s.persisted("car2lev"), 0);
    // Back and set up afresh: the same offer, armed again.
    EXPECT_EQ(panel->currentFrame(), 1);
    EXPECT_TRUE(s.tap(c.press));  // refused again: the button is armed again
    EXPECT_EQ(s.played("buSE"), bu + 2);
    s.g.game.frames(25);
    EXPECT_TRUE(s.tap("cmwind_btn"));
    EXPECT_EQ(s.window()->currentFrame(), 1);
  }
}

TEST(FloorShops, TheUseButtonChoosesAnotherShopAndTheDimmedOneDoesNothing) {
  Shops s;
  s.enter(0, 1, 1, 1);
  ASSERT_TRUE(s.open());
  s.tap("setBtn");  // the shop in use: dimmed
  s.g.game.frames(2);
  EXPECT_EQ(s.g.game.label(), "game");
  EXPECT_EQ(s.window()->flag, 1);
  ASSERT_TRUE(s.g.game.tap("rightBtn"));
  ASSERT_TRUE(s.tap("setBtn"));
  EXPECT_EQ(s.persisted("car"), 2);
  EXPECT_EQ(s.g.game.label(), "init");
  ASSERT_TRUE(s.g.stepUntil([&] { return s.g.game.label() == "game" && s.g.entered(); }, 30));
  EXPECT_EQ(s.g.probe().shopInUse(), 2);
  EXPECT_EQ(s.g.floor()->child("bg")->currentLabel(), "shop2");
  s.g.game.wait(FloorGame::kButtonsGuardMs);  // the new floor's buttons take taps from then on
  ASSERT_TRUE(s.open());
  EXPECT_EQ(s.window()->flag, 2);
  EXPECT_DOUBLE_EQ(s.panel()->child("setBtn")->alpha, 0.3);
}

}  // namespace
