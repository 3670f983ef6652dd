// The album top and the page router: the emblems by the levels in the store, what an emblem tap and
// the back button do, the banner's place, reloads and disposal, and the page chosen by `pflag`
// (a number with no page leads back to the album top).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/album_harness.h"

namespace {

using album_test::AlbumGame;
using game::AlbumTop;

// The emblems' frames, em1 first.
std::vector<int> emblemFrames(AlbumGame& g) {
  std::vector<int> frames;
  for (int n = 1; n <= AlbumTop::kEmblems; ++n)
    frames.push_back(g.top()->instance("em" + std::to_string(n))->currentFrame());
  return frames;
}

TEST(AlbumTop, AnEmblemShowsUnlockedOnceItsBoyWasMetAndOnlyThenLeadsToHisPage) {
  struct Case {
    const char* what;
    std::map<std::string, int64_t> levels;
    std::vector<int> frames;  // em1 to em6
  };
  const Case cases[] = {
      {"a new game", {}, {1, 1, 1, 1, 1, 1}},
      {"only Boy3 met", {{"k3lev", 1}}, {1, 1, 2, 1, 1, 1}},
      {"every boy at his cap", {{"k1lev", 7}, {"k2lev", 7}, {"k3lev", 5}, {"k4lev", 5}}, {2, 2, 2, 2, 1, 1}},
      {"a level below 1", {{"k2lev", -3}, {"k4lev", 2}}, {1, 1, 1, 2, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int n = 1; n <= AlbumTop::kEmblems; ++n) {
      SCOPED_TRACE(testing::Message() << "em" << n);
      AlbumGame g;
      g.enter([&](platform::Store& s) {
        for (const auto& [key, level] : c.levels) s.setInt(key, level);
      });
      g.toAlbum();
      ASSERT_EQ(emblemFrames(g), c.frames);
      const bool unlocked = c.frames[static_cast<size_t>(n - 1)] == 2;
      const std::string name = g.top()->instance("em" + std::to_string(n))->textField("boyName")->text;
      EXPECT_EQ(name, unlocked ? game::GameData::of(g.game.root()).boys.of(n) : "");
      const size_t clicks = g.game.sound().effects().size();
      g.press("em" + std::to_string(n));
      if (!unlocked) {
        // Nothing at all: no sound, the banner and the screen stay.
        EXPECT_EQ(g.game.label(), "album");
        EXPECT_EQ(g.game.sound().effects().size(), clicks);
        EXPECT_TRUE(g.top()->banner().live());
        continue;
      }
      EXPECT_EQ(g.game.sound().effects().back().name, "ClickSE");
      EXPECT_EQ(g.game.label(), "plf");
      EXPECT_EQ(g.app().pflag, n);
      ASSERT_NE(g.page(), nullptr);
      EXPECT_EQ(g.router()->currentLabel(), "c" + std::to_string(n));
      EXPECT_EQ(g.page()->currentLabel(), "top");
      EXPECT_TRUE(g.ledgerClean(1));  // the album top's banner went, the page's is up
    }
  }
}

TEST(AlbumTop, EmblemsFiveAndSixStayLockedWhateverTheFourBoysHold) {
  AlbumGame g;
  g.enter([](platform::Store& s) {
    for (const char* key : {"k1lev", "k2lev", "k3lev", "k4lev"}) s.setInt(key, 99);
  });
  g.toAlbum();
  EXPECT_EQ(emblemFrames(g), (std::vector<int>{2, 2, 2, 2, 1, 1}));
  g.press("em5");
  g.press("em6");
  EXPECT_EQ(g.game.label(), "album");
}

TEST(AlbumTop, BackLeavesForTheFloorWithTheClickAndNoBannerOfItsOwnLeft) {
  AlbumGame g;
  g.enter();
  g.toAlbum();
  const int albumBanner = g.game.web().lastLive()->id;
  EXPECT_EQ(g.disposals(albumBanner), 0);
  g.press("backBtn", 10);
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.game.sound().effects().back().name, "ClickSE");
  EXPECT_EQ(g.disposals(albumBanner), 1);
  EXPECT_TRUE(g.game.web().view(albumBanner)->disposed);
  // The floor sets up its own banner again.
  EXPECT_NE(g.liveUrl().find("/velkorn/ad.html?"), std::string::npos);
}

TEST(AlbumTop, ItsBannerLoadsTheFloorsPageAtTheFloorsPlaceAndReloadsEvery46Seconds) {
  AlbumGame g;
  g.enter();
  g.toAlbum();
  frontend::WebViewRecord* view = g.game.web().lastLive();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->url, g.top()->banner().url());
  EXPECT_EQ(view->url.rfind("https://ads.example.com/ad/android/velkorn/ad.html?", 0), 0u) << view->url;
  ASSERT_TRUE(view->viewport.has_value());
  EXPECT_DOUBLE_EQ(view->viewport->y, 860);
  EXPECT_DOUBLE_EQ(view->viewport->w, 640);
  g.game.wait(45'800);
  EXPECT_EQ(view->reloads, 0);
  g.game.wait(400);
  EXPECT_EQ(view->reloads, 1);
  g.game.wait(46'000);
  EXPECT_EQ(view->reloads, 2);
}

TEST(AlbumTop, ABannerThatFailedIsNeverReloadedNorDisposedAgainOnTheWayOut) {
  for (const char* way : {"em1", "backBtn"}) {
    SCOPED_TRACE(way);
    AlbumGame g;
    g.enter([](platform::Store& s) { s.setInt("k1lev", 1); });
    g.toAlbum();
    const int id = g.game.web().lastLive()->id;
    ASSERT_TRUE(g.game.web().raiseError(id));
    g.game.frames(1);
    EXPECT_FALSE(g.top()->banner().live());
    g.game.wait(100'000);
    EXPECT_EQ(g.game.web().view(id)->reloads, 0);
    EXPECT_EQ(g.game.label(), "album");  // the screen works on
    g.press(way, 10);
    EXPECT_EQ(g.game.label(), std::string(way) == "em1" ? "plf" : "game");
    EXPECT_EQ(g.disposals(id), 1);
    // A second release of what is gone does nothing; on the page only its own banner is up.
    EXPECT_TRUE(g.noneDisposedTwice());
    if (std::string(way) == "em1") {
      EXPECT_TRUE(g.ledgerClean(1));
    }
  }
}

TEST(AlbumTop, WithoutWebViewsThereIsNoBannerAndEveryWayOutWorks) {
  AlbumGame g;
  g.enter([](platform::Store& s) { s.setInt("k2lev", 3); });
  g.game.stage().services().webViews = nullptr;
  const int views = g.game.web().count();
  g.toAlbum();
  EXPECT_FALSE(g.top()->banner().live());
  g.game.wait(50'000);
  g.press("em2");
  EXPECT_EQ(g.game.label(), "plf");
  g.press("backBtn");
  EXPECT_EQ(g.game.label(), "album");
  g.press("backBtn", 10);
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.game.web().count(), views);
}

TEST(AlbumTop, ASecondTapInTheSameFrameDoesNothingMore) {
  AlbumGame g;
  g.enter([](platform::Store& s) { s.setInt("k1lev", 1); });
  g.toAlbum();
  AlbumTop* top = g.top();
  const size_t effects = g.game.sound().effects().size();
  top->emClick(1);
  // The screen is gone from the tree but not yet freed: its handlers were released first.
  EXPECT_FALSE(top->instance("em1")->hasTouch(platform::TouchType::Tap));
  EXPECT_FALSE(top->instance("backBtn")->hasTouch(platform::TouchType::Tap));
  EXPECT_EQ(g.game.sound().effects().size(), effects + 1);
  g.game.frames(2);
  EXPECT_EQ(g.game.label(), "plf");
  EXPECT_TRUE(g.ledgerClean(1));
}

TEST(AlbumPageRouter, ShowsThePageOfPflagAndSendsAnyOtherNumberToTheAlbumTop) {
  for (int pflag : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 99}) {
    SCOPED_TRACE(testing::Message() << "pflag " << pflag);
    AlbumGame g;
    g.enter();
    g.app().pflag = pflag;
    g.go("plf");
    if (pflag < 1 || pflag > 6) {
      EXPECT_EQ(g.game.label(), "album");
      ASSERT_NE(g.top(), nullptr);
      EXPECT_EQ(g.top()->currentFrame(), 2);
      EXPECT_TRUE(g.ledgerClean(1));
      continue;
    }
    ASSERT_EQ(g.game.label(), "plf");
    EXPECT_EQ(g.router()->currentLabel(), "c" + std::to_string(pflag));
    ASSERT_NE(g.page(), nullptr);
    EXPECT_EQ(g.page()->member().boy, pflag);
    EXPECT_EQ(g.page()->currentLabel(), "top");
    // Every page, the two that play never reaches included, has its way back.
    g.press("backBtn");
    EXPECT_EQ(g.game.label(), "album");
    EXPECT_TRUE(g.ledgerClean(1));
  }
}

}  // namespace
