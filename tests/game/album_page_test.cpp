// Album pages and the story pager: the page's banner over its views (one at a time, fresh on every
// return to the top view, gone on every way off), its three buttons, and the pager's two pages.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/album_harness.h"

namespace {

using album_test::AlbumGame;

// A game whose four boys are at their caps, with every present bought.
void everything(platform::Store& s) {
  // Keys are built from the boy's number: boy 2 gets `k2lev` and `k2p1` to `k2p5`. With all five
  // presents stored as bought, a later press of a present button such as `p2Btn` can lead on to
  // its scene.
  for (int boy = 1; boy <= 4; ++boy) {
    const std::string n = std::to_string(boy);
    s.setInt("k" + n + "lev", album_test::storiesOf(boy));
    for (int m = 1; m <= 5; ++m) s.setBool("k" + n + "p" + std::to_string(m), true);
  }
}

TEST(AlbumPage, ShowsItsBoysNameLabelUnderOneBannerOfItsOwn) {
  for (int boy = 1; boy <= 4; ++boy) {
    SCOPED_TRACE(testing::Message() << "Boy" << boy);
    AlbumGame g;
    g.enter(everything);
    g.toPage(boy);
    EXPECT_EQ(g.page()->textField("boyName")->text, game::GameData::of(g.game.root()).boys.of(boy));
    // The live address must be the one the page's own banner reports, so a view left over from the
    // album top would fail here.
    EXPECT_EQ(g.liveUrl(), g.page()->banner().url());
    EXPECT_TRUE(g.ledgerClean(1));
  }
}

TEST(AlbumPage, BothAlbumBannersTakeTheFloorsPageAndPlaceOnEveryScreenUnderTheirOwnFolders) {
  struct Case {
    bool ios;
    int width, height;
    const char* device;
    const char* page;
    platform::Rect viewport;  // stage units
  };
  // The expected places follow from a 640x960 stage scaled to fit and centred. 600x960 scales by
  // 0.9375, so 1024 units show in height, 32 of them below the stage, and y is 860 + 32 = 892.
  // 1200x1000 scales by 1000/960, so 1152 units show in width and x is -(1152 - 640) / 2 = -256.
  // The cases wider than 640 units expect `ad2.html`.
  const Case cases[] = {
      {false, 640, 960, "android", "ad.html", {0, 860, 640, 100}},
      {true, 600, 960, "ios", "ad.html", {0, 892, 640, 100}},
      {true, 720, 960, "ios", "ad2.html", {-40, 860, 720, 100}},
      {false, 1200, 1000, "android", "ad2.html", {-256, 860, 1152, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.device);
    testing_support::HarnessOptions options;
    options.ios = c.ios;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    AlbumGame g(options);
    g.enter(everything);
    g.toAlbum();
    // The order matters: the first pass checks the album top's banner, and the second presses
    // `em1` to reach boy 1's page, where there is a new view to look up.
    for (const char* folder : {"velkorn", "quarn"}) {
      SCOPED_TRACE(folder);
      if (std::string(folder) == "quarn") g.press("em1");
      const frontend::WebViewRecord* view = g.game.web().lastLive();
      ASSERT_NE(view, nullptr);
      const std::string prefix =
          std::string("https://ads.example.com/ad/") + c.device + "/" + folder + "/" + c.page + "?";
      // The address ends in the time the view was made, at most a few frames ago.
      ASSERT_EQ(view->url.rfind(prefix, 0), 0u) << view->url;
      // `stoll` throws on text that doesn't start with a number, so the prefix is asserted first.
      const int64_t made = std::stoll(view->url.substr(prefix.size()));
      EXPECT_LE(made, g.game.clock().wallMs());
      EXPECT_GT(made, g.game.clock().wallMs() - 500);
      ASSERT_TRUE(view->viewport.has_value());
      EXPECT_DOUBLE_EQ(view->viewport->x, c.viewport.x);
      EXPECT_DOUBLE_EQ(view->viewport->y, c.viewport.y);
      EXPECT_DOUBLE_EQ(view->viewport->w, c.viewport.w);
      EXPECT_DOUBLE_EQ(view->viewport->h, c.viewport.h);
      EXPECT_TRUE(g.ledgerClean(1));
    }
  }
}

TEST(AlbumPage, GoingToAViewAndBackFiveTimesLeavesOneFreshBannerEachTime) {
  struct Case {
    int boy;
    const char* view;
  };
  for (const Case& c : {Case{1, "stoBtn"}, Case{3, "stoBtn"}, Case{2, "preBtn"}, Case{4, "preBtn"}}) {
    SCOPED_TRACE(testing::Message() << "Boy" << c.boy << " " << c.view);
    AlbumGame g;
    g.enter(everything);
    g.toPage(c.boy);
    // Starts with the address of the first visit, so the first return is compared with it too.
    std::set<std::string> urls = {g.liveUrl()};
    for (int round = 0; round < 5; ++round) {
      g.game.wait(1000);  // a new time for the next address
      g.press(c.view);
      // One side is made a `std::string` because comparing two `const char*` would compare
      // addresses, not text.
      EXPECT_EQ(g.page()->currentLabel(), c.view == std::string("stoBtn") ? "story" : "present");
      EXPECT_TRUE(g.ledgerClean(1));  // the banner stays over the view
      g.press("backBtn");
      ASSERT_EQ(g.page()->currentLabel(), "top");
      EXPECT_TRUE(g.ledgerClean(1));
      EXPECT_EQ(g.page()->banner().seconds(), 0);
      // `insert` reports false in `second` when the address is already in the set, so a view
      // reused from any earlier round is caught.
      EXPECT_TRUE(urls.insert(g.liveUrl()).second) << "the same address twice: " << g.liveUrl();
    }
    EXPECT_EQ(g.game.label(), "plf");
  }
}

TEST(AlbumPage, TheBannerKeepsReloadingOverTheStoryAndPresentViews) {
  for (const char* view : {"stoBtn", "preBtn"}) {
    SCOPED_TRACE(view);
    AlbumGame g;
    g.enter(everything);
    g.toPage(2);
    frontend::WebViewRecord* banner = g.game.web().lastLive();
    g.game.wait(20'000);
    g.press(view);
    // 20,000 + 26,200 ms is just past one 46-second period. Had the press restarted the count,
    // only 26.2 seconds would have passed and no reload would show.
    g.game.wait(26'200);
    EXPECT_EQ(banner->reloads, 1);
    g.game.wait(46'000);
    EXPECT_EQ(banner->reloads, 2);
    EXPECT_FALSE(banner->disposed);
  }
}

TEST(AlbumPage, BackFromTheTopViewShowsTheAlbumTopWithItsOwnBanner) {
  AlbumGame g;
  g.enter(everything);
  g.toPage(4);
  // The id is taken before the press, since afterwards the last live view is the album top's.
  const int pageBanner = g.game.web().lastLive()->id;
  g.press("backBtn");
  EXPECT_EQ(g.game.label(), "album");
  EXPECT_EQ(g.disposals(pageBanner), 1);
  EXPECT_TRUE(g.ledgerClean(1));
  EXPECT_NE(g.liveUrl().find("/velkorn/ad.html?"), std::string::npos) << g.liveUrl();
}

TEST(AlbumPage, AFailedBannerLeavesThePageWorkingAndTheNextTopViewTriesAFreshOne) {
  AlbumGame g;
  g.enter(everything);
  g.toPage(1);
  const int failed = g.game.web().lastLive()->id;
  ASSERT_TRUE(g.game.web().raiseError(failed));
  g.game.frames(1);
  EXPECT_EQ(g.game.web().liveCount(), 0);
  g.press("stoBtn");
  g.press("backBtn");  // the menu's back: a dispose of nothing, then a fresh banner
  // Still one disposal after going into the view and back: the failed view is not disposed a
  // second time.
  EXPECT_EQ(g.disposals(failed), 1);
  EXPECT_TRUE(g.ledgerClean(1));
  // Long enough for two 46-second periods, so a failed view that was still being counted would
  // show reloads.
  g.game.wait(100'000);
  EXPECT_EQ(g.game.web().view(failed)->reloads, 0);
  g.press("backBtn");
  EXPECT_EQ(g.game.label(), "album");
  EXPECT_TRUE(g.ledgerClean(1));
}

TEST(AlbumPage, ADisposeOfWhatIsGoneIsHarmless) {
  AlbumGame g;
  g.enter(everything);
  g.toPage(3);
  const int id = g.game.web().lastLive()->id;
  g.page()->adOff();
  g.page()->adOff();
  g.page()->off();
  // Three releases in a row, yet the view is disposed once.
  EXPECT_EQ(g.disposals(id), 1);
  EXPECT_FALSE(g.page()->banner().live());
  g.press("backBtn");  // its handler is gone with `off`
  EXPECT_EQ(g.game.label(), "plf");
}

TEST(AlbumPage, WithoutWebViewsEveryButtonAndMenuStillWorks) {
  AlbumGame g;
  g.enter(everything);
  g.game.stage().services().webViews = nullptr;
  g.toPage(1);
  // The service is removed only after `enter`, so views may already have been made; the test
  // compares with this count instead of zero.
  const int views = g.game.web().count();
  g.press("stoBtn");
  g.press("rightBtn");
  g.press("backBtn");
  g.press("preBtn");
  g.press("backBtn");
  EXPECT_EQ(g.page()->currentLabel(), "top");
  g.press("preBtn");
  g.press("p2Btn");
  EXPECT_EQ(g.game.label(), "k1b");
  EXPECT_EQ(g.game.web().count(), views);
}

TEST(StoryPager, AlwaysOpensOnPageOneAndEitherArrowShowsTheOtherPage) {
  for (int boy : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "Boy" << boy);
    AlbumGame g;
    g.enter(everything);
    g.toPage(boy);
    // A failed `ASSERT` in here leaves only the lambda, not the test. The pager and menu are
    // looked up on each call, so no pointer is kept across a press.
    auto shows = [&](int page) {
      game::StoryPager* pager = g.pager();
      ASSERT_NE(pager, nullptr);
      EXPECT_EQ(pager->flag, page);
      EXPECT_EQ(pager->currentLabel(), page == 1 ? "sto1" : "sto2");
      EXPECT_EQ(pager->instance("ss")->currentFrame(), page);
      const auto* menu = dynamic_cast<game::AlbumStoryMenu*>(g.menu());
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->member().boy, boy);
      EXPECT_EQ(menu->member().first, page == 1 ? 1 : 7);
      EXPECT_TRUE(g.ledgerClean(1));  // the banner stays while paging
    };
    // Both visits end on page 2, the first after three presses and the second after five, so
    // opening on page 1 the second time can't be a leftover of where the pager stood.
    for (int visit = 0; visit < 2; ++visit) {
      g.press("stoBtn");
      shows(1);
      g.press("leftBtn");
      shows(2);
      g.press("leftBtn");
      shows(1);
      g.press("rightBtn");
      shows(2);
      if (visit == 1) {
        g.press("rightBtn");
        shows(1);
        g.press("rightBtn");
        shows(2);
      }
      g.press("backBtn");  // from page 2: the next visit opens on page 1 again
      ASSERT_EQ(g.page()->currentLabel(), "top");
    }
  }
}

TEST(StoryPager, ItsResetDisposesThePagesBannerAndReleasesTheArrows) {
  AlbumGame g;
  g.enter(everything);
  g.toPage(2);
  g.press("stoBtn");
  // This is the page's banner, which stays up over the story view.
  const int id = g.game.web().lastLive()->id;
  g.pager()->Reset();
  g.pager()->Reset();
  EXPECT_EQ(g.disposals(id), 1);
  EXPECT_FALSE(g.pager()->instance("leftBtn")->hasTouch(platform::TouchType::Tap));
  EXPECT_FALSE(g.pager()->instance("rightBtn")->hasTouch(platform::TouchType::Tap));
  // With the handlers released the press changes nothing, so `flag` stays on page 1.
  g.press("rightBtn");
  EXPECT_EQ(g.pager()->flag, 1);
}

}  // namespace
