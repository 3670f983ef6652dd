// The advert places through the real game: each one's address (device maker, screen shape, page, the
// creation time), its view-port, and its view's life on every road (created, disposed, none left
// behind); the launch interstitial's one showing; the interstitial screen's close button and return.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/ads/AdvertPlaces.h"
#include "game/ads_harness.h"
#include "game/shell/ScreenMetrics.h"

namespace {

using ads_test::buttonsShown;
using ads_test::enterWithLaunch;
using ads_test::lastOf;
using ads_test::livePages;
using floor_test::FloorGame;
using Pages = std::vector<std::string>;

void expectViewport(const frontend::WebViewRecord& view, const platform::Rect& r) {
  ASSERT_TRUE(view.viewport.has_value());
  EXPECT_DOUBLE_EQ(view.viewport->x, r.x);
  EXPECT_DOUBLE_EQ(view.viewport->y, r.y);
  EXPECT_DOUBLE_EQ(view.viewport->w, r.w);
  EXPECT_DOUBLE_EQ(view.viewport->h, r.h);
}

TEST(AdsPlaces, EveryPlaceLoadsItsPageForTheDeviceAtItsRectangleOnEveryScreenShape) {
  struct Case {
    bool ios;
    int sw, sh;
  };
  // Android and iOS; the design shape, a tall phone, a squarer tablet.
  const Case cases[] = {{false, 640, 960},  {true, 640, 960},    {false, 720, 1600},
                        {true, 1170, 2532}, {false, 1536, 2048}, {true, 1536, 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.ios ? "iOS " : "Android ") << c.sw << " x " << c.sh);
    testing_support::HarnessOptions options;
    options.ios = c.ios;
    options.screenWidth = c.sw;
    options.screenHeight = c.sh;
    FloorGame g(options);
    enterWithLaunch(g);
    const game::ScreenMetrics m = game::ScreenMetrics::read(g.game.store());
    const std::string base =
        std::string("https://ads.example.com/ad/") + (c.ios ? "ios" : "android") + "/velkorn/";
    // The address: the host, the device, the game's folder, the page, then "?" and the time in ms
    // at the view's creation (exact where the test makes the view itself).
    auto address = [&](const frontend::WebViewRecord& view, const std::string& page, int64_t ms = -1) {
      EXPECT_EQ(view.url.rfind(base + page + "?", 0), 0u) << view.url;
      const std::string suffix = view.url.substr(view.url.find('?') + 1);
      EXPECT_FALSE(suffix.empty());
      EXPECT_EQ(suffix.find_first_not_of("0123456789"), std::string::npos) << view.url;
      if (ms >= 0) {
        EXPECT_EQ(suffix, std::to_string(ms));
      }
    };

    frontend::WebViewRecord* launch = lastOf(g, "cm1.html");
    ASSERT_NE(launch, nullptr);
    address(*launch, "cm1.html");
    expectViewport(*launch, {52, 240, 540, 450});
    // The icon advert, made with the floor, hidden by the launch interstitial, made again on its close.
    ASSERT_NE(lastOf(g, "ad9.html"), nullptr);
    EXPECT_TRUE(lastOf(g, "ad9.html")->disposed);
    ASSERT_TRUE(g.game.tap("launch.cmwind_btn"));
    frontend::WebViewRecord* icon = lastOf(g, "ad9.html");
    address(*icon, "ad9.html", g.game.clock().wallMs());
    const double iconY = m.pad < 1.5 ? 15 : std::trunc(-(m.marginAbove - 15));
    expectViewport(*icon, {455, iconY, 160, 120});

    // The cadence's panel.
    g.floor()->btoff();
    g.app().child("cm1")->gotoAndStop(2);
    frontend::WebViewRecord* panel = lastOf(g, "ad7.html");
    ASSERT_NE(panel, nullptr);
    address(*panel, "ad7.html", g.game.clock().wallMs());
    expectViewport(*panel, {52, 240, 540, 450});

    // The interstitial screen.
    g.app().moveTo("cm");
    frontend::WebViewRecord* screen = lastOf(g, "ad7.html");
    ASSERT_NE(screen, panel);
    address(*screen, "ad7.html", g.game.clock().wallMs());
    expectViewport(*screen, {52, 250, 540, 450});
    EXPECT_EQ(livePages(g), Pages{"ad7.html"});  // the floor's and the panels' views went with them
  }
}

TEST(AdsPlaces, EachCreatedViewLoadsAFreshAddress) {
  FloorGame g;
  g.enter();
  g.app().moveTo("cm");
  g.game.frames(1);
  const std::string first = lastOf(g, "ad7.html")->url;
  g.game.wait(1500);
  ASSERT_TRUE(g.game.tap("interstitial.closebtn"));
  g.game.wait(2000);
  g.app().moveTo("cm");
  g.game.frames(1);
  EXPECT_NE(lastOf(g, "ad7.html")->url, first);
}

TEST(AdsPlaces, TheIconAdvertFollowsTheFloorsButtonsAndGoesWithTheFloor) {
  FloorGame g;
  g.enter();
  EXPECT_EQ(livePages(g), (Pages{"ad9.html", "ad.html"}));
  platform::Clip* iconad = g.floor()->child("iconad");
  ASSERT_NE(iconad->child("Adm"), nullptr);  // the picture under the view
  g.floor()->btoff();
  g.floor()->btoff();  // a second hide disposes nothing twice
  EXPECT_EQ(livePages(g), Pages{"ad.html"});
  EXPECT_EQ(iconad->child("Adm"), nullptr);
  g.floor()->bton();
  g.floor()->bton();
  EXPECT_EQ(livePages(g), (Pages{"ad.html", "ad9.html"}));
  EXPECT_EQ(ads_test::viewsOf(g, "ad9.html").size(), 2u);
  EXPECT_EQ(lastOf(g, "ad9.html")->reloads, 0);
  g.game.wait(100'000);
  EXPECT_EQ(lastOf(g, "ad9.html")->reloads, 0);  // the icon never reloads
  const int before = g.game.web().count();
  ASSERT_TRUE(g.game.tap("albumBtn"));
  g.game.frames(2);
  // Every view of the floor went with it; the one live view is the album top's own banner.
  for (int id = 1; id <= before; ++id) EXPECT_TRUE(g.game.web().view(id)->disposed) << "view " << id;
  EXPECT_EQ(g.game.label(), "album");
  EXPECT_EQ(g.game.web().liveCount(), 1);
  EXPECT_EQ(g.game.web().count(), before + 1);
}

TEST(AdsPlaces, TheLaunchInterstitialShowsOnTheFirstFloorOfARunOnly) {
  FloorGame g;
  enterWithLaunch(g);
  platform::Clip* launch = g.app().child("launch");
  EXPECT_EQ(launch->currentFrame(), 3);
  EXPECT_FALSE(g.app().opf);
  EXPECT_FALSE(buttonsShown(g));
  EXPECT_EQ(livePages(g), (Pages{"ad.html", "cm1.html"}));
  ASSERT_TRUE(g.game.tap("launch.cmwind_btn"));
  EXPECT_EQ(launch->currentFrame(), 1);
  EXPECT_TRUE(buttonsShown(g));
  EXPECT_EQ(livePages(g), (Pages{"ad.html", "ad9.html"}));
  EXPECT_EQ(g.game.sound().effects().back().name, "ClickSE");
  // A later floor of the same run: no launch interstitial.
  g.app().moveTo("cm");
  g.game.frames(1);
  g.reenter();
  g.game.frames(5);
  EXPECT_EQ(g.app().child("launch")->currentFrame(), 1);
  EXPECT_TRUE(buttonsShown(g));
  EXPECT_EQ(ads_test::viewsOf(g, "cm1.html").size(), 1u);
}

TEST(AdsPlaces, APanelsViewGoesWithItsCloseButtonOrWithTheFloor) {
  struct Case {
    const char* name;
    bool launch;  // the launch interstitial, else the cadence's panel
    std::function<void(FloorGame&)> leave;
    Pages after;
  };
  const Case cases[] = {
      {"the panel's close",
       false,
       [](FloorGame& g) { ASSERT_TRUE(g.game.tap("cm1.cmwind_btn")); },
       {"ad.html", "ad9.html"}},
      {"the launch's close",
       true,
       [](FloorGame& g) { ASSERT_TRUE(g.game.tap("launch.cmwind_btn")); },
       {"ad.html", "ad9.html"}},
      {"the floor left under the panel", false, [](FloorGame& g) { g.app().moveTo("album"); }, {}},
      {"the floor left under the launch", true, [](FloorGame& g) { g.app().moveTo("album"); }, {}},
      {"a failed load",
       false,
       [](FloorGame& g) { ASSERT_TRUE(g.game.web().raiseError(lastOf(g, "ad7.html")->id)); },
       {"ad.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloorGame g;
    if (c.launch) {
      enterWithLaunch(g);
    } else {
      g.enter();
      g.floor()->btoff();
      g.app().child("cm1")->gotoAndStop(2);
    }
    frontend::WebViewRecord* view = lastOf(g, c.launch ? "cm1.html" : "ad7.html");
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->disposed);
    c.leave(g);
    g.game.frames(2);
    EXPECT_TRUE(view->disposed);
    Pages live = livePages(g);
    if (g.game.label() != "game") {
      // Off the floor: only the screen's own views may live, never a floor's or a panel's.
      for (const std::string& page : live) EXPECT_TRUE(page != "ad7.html" && page != "cm1.html") << page;
      continue;
    }
    EXPECT_EQ(live, c.after);
  }
}

TEST(AdsPlaces, TheInterstitialScreenShowsItsCloseAfterASecondOrAtOnceOnALink) {
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link tapped" : "no link");
    FloorGame g;
    g.enter();
    g.app().moveTo("cm");
    g.game.frames(1);
    platform::Clip* close = g.app().child("interstitial")->child("closebtn");
    frontend::WebViewRecord* view = lastOf(g, "ad7.html");
    ASSERT_NE(view, nullptr);
    g.game.wait(300);
    EXPECT_FALSE(close->visible);
    EXPECT_FALSE(g.game.tap("interstitial.closebtn"));
    if (link) {
      ASSERT_TRUE(view->loaded);
      EXPECT_FALSE(g.game.web().linkTapped(view->id, "https://shop.example.com/item"));
      EXPECT_TRUE(close->visible);  // at once
      EXPECT_EQ(g.game.browser().opened(), std::vector<std::string>{"https://shop.example.com/item"});
      EXPECT_FALSE(view->disposed);  // the advert keeps its page
    } else {
      g.game.wait(600);
      EXPECT_FALSE(close->visible);
      g.game.wait(200);
      EXPECT_TRUE(close->visible);
    }
  }
}

TEST(AdsPlaces, TheInterstitialScreenReturnsToTheAlbumAfterAReplayElseToTheFloor) {
  for (bool album : {false, true}) {
    SCOPED_TRACE(album ? "album replay" : "live");
    FloorGame g;
    g.enter();
    g.app().aflag = album;
    g.app().pflag = 1;  // a replay's end names its boy, whose album page the close returns to
    g.app().moveTo("cm");
    g.game.wait(1100);
    frontend::WebViewRecord* view = lastOf(g, "ad7.html");
    ASSERT_TRUE(g.game.tap("interstitial.closebtn"));
    g.game.frames(2);
    EXPECT_EQ(g.game.label(), album ? "plf" : "game");
    EXPECT_TRUE(view->disposed);
    if (!album) {
      ASSERT_TRUE(g.entered());
      EXPECT_EQ(livePages(g), (Pages{"ad9.html", "ad.html"}));
    }
  }
}

TEST(AdsPlaces, OnlyWebAddressesOfALinkReachTheBrowser) {
  FloorGame g;
  g.enter();
  g.app().moveTo("cm");
  g.game.frames(1);
  frontend::WebViewRecord* view = lastOf(g, "ad7.html");
  ASSERT_TRUE(view->loaded);
  for (const char* url : {"javascript:alert(1)", "intent://scan#Intent;end", "file:///etc/passwd",
                          "market://details?id=x", "https://ok.example.com/a b"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(g.game.web().linkTapped(view->id, url));  // cancelled, and dropped
  }
  EXPECT_TRUE(g.game.browser().opened().empty());
  EXPECT_TRUE(g.game.browser().refused().empty());  // never even offered to the browser
  EXPECT_FALSE(g.game.web().linkTapped(view->id, "HTTP://Example.com/x"));
  EXPECT_EQ(g.game.browser().opened(), std::vector<std::string>{"HTTP://Example.com/x"});
}

TEST(AdsPlaces, WithoutWebViewsOrOfflineTheInterstitialScreenStillCloses) {
  for (bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "no web views");
    testing_support::HarnessOptions options;
    options.offline = offline;
    FloorGame g(options);
    g.enter();
    if (!offline) g.game.stage().services().webViews = nullptr;
    g.app().moveTo("cm");
    g.game.wait(1100);
    ASSERT_TRUE(g.game.tap("interstitial.closebtn"));
    g.game.frames(2);
    EXPECT_EQ(g.game.label(), "game");
    EXPECT_EQ(g.game.web().liveCount(), 0);
  }
}

}  // namespace
