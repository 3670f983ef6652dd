// Visit screens: the charge spent at entry and its order of writes, the record of the boy, the
// layout, the topic draw and the present shop over the menu.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/boys/PresentShop.h"
#include "game/boys_harness.h"

namespace {

using boys_test::BoysGame;
using boys_test::RecordingStore;
using game::VisitScreen;
using Log = std::vector<std::string>;

constexpr int64_t T = 1'700'000'000;

TEST(BoysVisit, SpendingAChargeWritesTheClockFirstFromAFullStockAndNeverGoesBelowZero) {
  struct Case {
    const char* what;
    int64_t held;  // -1: the key is absent
    Log writes;
    int64_t left;
  };
  const Case cases[] = {
      {"full stock", 3, {"coldt=1700000000", "flush", "kpkp=2", "flush"}, 2},
      {"two", 2, {"kpkp=1", "flush"}, 1},
      {"the last", 1, {"kpkp=0", "flush"}, 0},
      {"none left", 0, {"kpkp=0", "flush"}, 0},
      {"key absent", -1, {"kpkp=0", "flush"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingStore store;
    store.preset("coldt", T - 500);
    if (c.held >= 0) store.preset("kpkp", c.held);
    EXPECT_EQ(VisitScreen::spendCharge(store, T), c.left);
    EXPECT_EQ(store.log, c.writes);
    EXPECT_EQ(store.getInt("coldt"), c.held == 3 ? T : T - 500);
  }
}

TEST(BoysVisit, EntryStoresTheSpentChargeBeforeTheTalkReadsIt) {
  struct Case {
    int64_t held;
    int64_t left;
    bool clockStarts;
  };
  for (const Case& c : {Case{3, 2, true}, Case{2, 1, false}, Case{1, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.held << " charges");
    BoysGame g;
    g.enter();
    const int64_t clock = g.game.clock().nowSeconds() - 100;
    g.store().setInt("coldt", clock);
    g.app().aflag = true;  // left by an album replay
    const int64_t visitedAt = g.game.clock().nowSeconds();
    g.visitBoy(2, 1, c.held);
    ASSERT_EQ(g.game.label(), "k2a");
    ASSERT_NE(g.visit(), nullptr);
    EXPECT_EQ(g.visit()->currentFrame(), 2);
    EXPECT_EQ(g.visit()->charges, c.held);
    EXPECT_EQ(g.store().getInt("kpkp"), c.left);
    // The screen's entry ran within the visit's first frames, in this second or the one before.
    if (c.clockStarts) {
      EXPECT_GE(g.store().getInt("coldt"), visitedAt);
      EXPECT_LE(g.store().getInt("coldt"), g.game.clock().nowSeconds());
    } else {
      EXPECT_EQ(g.store().getInt("coldt"), clock);
    }
    EXPECT_FALSE(g.app().aflag);
    EXPECT_EQ(g.app().visitBoy, 2);
    // The talk on the drawn topic frame reads the stored count on its own first frame.
    g.visit()->bmaeClick();
    ASSERT_NE(g.talk(), nullptr);
    EXPECT_EQ(g.talk()->kpkp, static_cast<double>(c.left));
  }
}

TEST(BoysVisit, EveryScreenRecordsItsBoyForTheVideoRequest) {
  BoysGame g;
  g.enter();
  for (int boy = 1; boy <= 4; ++boy) {
    g.visitBoy(boy, 1, 3);
    EXPECT_EQ(g.game.label(), "k" + std::to_string(boy) + "a");
    EXPECT_EQ(g.app().visitBoy, boy);
  }
}

TEST(BoysVisit, TheTopicIsDrawnFromTheLevelsRangeAndNeverRepeatsTheLastDraw) {
  struct Case {
    int64_t level;
    int last;  // rand_old before the tap
    std::set<int> topics;
  };
  const Case cases[] = {
      {1, 1, {2, 3}},  // Boy1 after the floor drew him
      {1, 2, {1, 3}},
      {1, 4, {1, 2, 3}},  // a last draw outside the range keeps every topic
      {0, 0, {1, 2, 3}},  // below level 1 (a hand-edited save): the first range
      {2, 2, {1, 3, 4, 5}},
      {3, 8, {1, 2, 3, 4, 5, 6, 7}},
      {7, 1, {2, 3, 4, 5, 6, 7, 8}},
  };
  BoysGame g;
  g.enter();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", last draw " << c.last);
    g.visitBoy(1, c.level, 3);
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
      VisitScreen* screen = g.visit();
      ASSERT_EQ(screen->currentFrame(), 2);
      g.app().rand_old = c.last;
      screen->bmaeClick();
      const std::string label = screen->currentLabel();
      ASSERT_EQ(label.rfind("tk", 0), 0u) << label;
      const int topic = std::stoi(label.substr(2));
      EXPECT_TRUE(c.topics.contains(topic)) << topic;
      EXPECT_EQ(g.app().rand_old, topic);
      EXPECT_EQ(screen->currentFrame(), topic + 2);
      seen.insert(topic);
      screen->gotoAndStop(2);  // the menu again, as a new visit
    }
    EXPECT_EQ(seen, c.topics);
  }
}

TEST(BoysVisit, ButtonsAndBarFollowTheBottomRule) {
  struct Case {
    double pad, ssh, bottomEdgeY;
    double buttonsY, barY;
  };
  for (const Case& c : {Case{1.33, 960, 1000, 793, 660}, Case{2.1, 960, 1122, 955, 822}}) {
    SCOPED_TRACE(testing::Message() << "pad " << c.pad);
    BoysGame g;
    g.enter();
    g.store().setReal("pad", c.pad);
    g.store().setInt("ssh", static_cast<int64_t>(c.ssh));
    g.store().setReal("hhhhh", c.bottomEdgeY);
    g.visitBoy(3, 2, 2);
    EXPECT_DOUBLE_EQ(g.visit()->child("bmae")->y, c.buttonsY);
    EXPECT_DOUBLE_EQ(g.visit()->child("bato")->y, c.buttonsY);
    EXPECT_DOUBLE_EQ(g.visit()->child("bar1")->y, c.barY);
  }
}

TEST(BoysVisit, TheMenuLeavesWithTheTopicSoATalkCantBeRestarted) {
  BoysGame g;
  g.enter();
  g.visitBoy(4, 3, 3);
  ASSERT_TRUE(g.game.tap("bmae"));
  g.game.frames(2);
  VisitScreen* screen = g.visit();
  EXPECT_EQ(screen->currentLabel().substr(0, 2), "tk");
  for (const char* name : {"bmae", "bato", "shop"}) EXPECT_EQ(screen->child(name), nullptr) << name;
  // Only the talk's own bar is left.
  EXPECT_EQ(screen->child("bar1"), nullptr);
  EXPECT_NE(g.talk()->child("bar1"), nullptr);
}

TEST(BoysVisit, ThePresentShopOpensOverTheMenuWhoseButtonsThenTakeNoTaps) {
  BoysGame g;
  g.enter([](platform::Store& s) { s.setInt("coin", 1234); });
  g.visitBoy(1, 2, 3);
  VisitScreen* screen = g.visit();
  const platform::Point talkAt{screen->child("bmae")->x, screen->child("bmae")->y};
  ASSERT_TRUE(g.game.tap("bato"));
  g.game.frames(1);
  auto* shop = screen->childAs<game::PresentShop>("shop");
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->currentFrame(), 2);
  EXPECT_EQ(g.text(shop->child("bar1"), "scoreTextField"), "1234");
  // Taps where the talk and present buttons lie reach the shop, not the menu.
  const int last = g.app().rand_old;
  g.game.tapAt(talkAt.x, talkAt.y);
  screen->bmaeClick();  // even a click that got through changes nothing
  screen->batoClick();
  g.game.frames(2);
  EXPECT_EQ(screen->currentFrame(), 2);
  EXPECT_EQ(shop->currentFrame(), 2);
  EXPECT_EQ(g.app().rand_old, last);
  // Back closes it; the charge stays spent and the menu works again.
  ASSERT_TRUE(g.game.tap("backBtn"));
  g.game.frames(1);
  EXPECT_EQ(shop->currentFrame(), 1);
  EXPECT_EQ(g.store().getInt("kpkp"), 2);
  ASSERT_TRUE(g.game.tap("bmae"));
  g.game.frames(1);
  EXPECT_EQ(screen->currentLabel().substr(0, 2), "tk");
}

}  // namespace
