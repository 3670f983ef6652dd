// Leaving the floor and its buttons through the real game: every exit saves what the floor keeps,
// delayed openings don't outlive the floor, the buttons open their panels, and the bottom banner
// loads, reloads, intercepts links and goes with the floor.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/floor/DayButton.h"
#include "game/floor_harness.h"

namespace {

using floor_test::FloorGame;

// The floor banner's record: the newest view showing one of the floor's banner pages.
frontend::WebViewRecord* banner(FloorGame& g) {
  for (int id = g.game.web().count(); id >= 1; --id) {
    frontend::WebViewRecord* view = g.game.web().view(id);
    // The banner's pages are ad.html and ad2.html (the icon advert's ad9.html is not one).
    for (const char* page : {"/velkorn/ad.html", "/velkorn/ad2.html"}) {
      if (view->url.find(page) != std::string::npos) return view;
    }
  }
  return nullptr;
}

TEST(FloorExits, TheAlbumButtonSavesTheFloorDisposesTheBannerAndLeaves) {
  FloorGame g;
  g.enter([&](platform::Store& s) {
    s.setInt("oldtime", g.now() - 30);
    s.setInt("num", 4);
    s.setInt("coin", 50);
    s.setInt("cp", 7);
    s.setInt("kpkp", 2);
    s.setInt("coldt", g.now() - 10);
  });
  g.game.wait(2500);
  g.probe().earn(30);  // earned on the floor, not yet stored
  ASSERT_EQ(g.floor()->coins(), 80);
  const int actors = g.actorCount();
  const int count = g.probe().spawnTicks();
  ASSERT_NE(banner(g), nullptr);
  ASSERT_TRUE(g.game.tap("albumBtn"));
  EXPECT_EQ(g.game.label(), "album");
  platform::Store& s = g.game.store();
  EXPECT_EQ(s.getInt("num"), actors);
  EXPECT_EQ(s.getInt("count"), count);
  EXPECT_EQ(s.getInt("oldtime"), g.now());
  EXPECT_EQ(s.getInt("coin"), 80);
  EXPECT_EQ(s.getInt("cp"), 7);
  EXPECT_EQ(s.getInt("kpkp"), 2);
  EXPECT_EQ(s.getInt("cmc"), 4);
  EXPECT_TRUE(banner(g)->disposed);
  // Flushed: a second reader of the save file sees the balance.
  auto hub = platform::StoreHub::forFile(g.game.savePath());
  EXPECT_EQ(hub->open(g.game.stage().services().appId).getInt("coin"), 80);
}

TEST(FloorExits, TheAlbumButtonLeavesWithoutABannerToo) {
  testing_support::HarnessOptions options;
  options.offline = true;
  FloorGame g(options);
  g.enter();
  g.game.wait(1000);
  ASSERT_NE(banner(g), nullptr);
  EXPECT_TRUE(banner(g)->disposed);  // its load failed
  ASSERT_TRUE(g.game.tap("albumBtn"));
  EXPECT_EQ(g.game.label(), "album");
  EXPECT_EQ(g.game.store().getInt("num"), 10);
}

TEST(FloorExits, ASwipedBoyLeavesTheFloorUnhookedAndItsPendingOpeningsUnopened) {
  FloorGame g;
  g.enter([&](platform::Store& s) {
    s.setInt("oldtime", g.now());
    s.setInt("count", -100000);
  });
  ASSERT_TRUE(g.stepUntil(
      [&] { return g.boy() != nullptr && g.boy()->running(game::FloorActor::Step::moveStage2); }, 30 * 12));
  g.app().bflag = true;
  g.app().mflag = true;
  g.game.frames(1);  // both openings are now a second away
  ASSERT_TRUE(g.swipeOver(*g.boy()));

  auto* dayBtn = dynamic_cast<game::DayButton*>(g.app().child("dayBtn"));
  EXPECT_FALSE(dayBtn->hasEnterFrame("playListDepthOrder"));
  EXPECT_FALSE(g.floor()->hasEnterFrame("displayListDepthOrder"));
  EXPECT_FALSE(g.app().child("cusBtn")->hasTouch(platform::TouchType::Tap));
  EXPECT_FALSE(g.app().child("dayBtn")->hasTouch(platform::TouchType::Tap));
  EXPECT_EQ(g.floor()->child("iconad")->currentFrame(), 2);
  EXPECT_TRUE(banner(g)->disposed);

  // A deactivate now is no longer the floor's: nothing is saved again.
  const int saved = g.game.store().getInt("oldtime");
  g.game.away(120);
  g.game.deactivate();
  g.game.activate();
  EXPECT_EQ(g.game.store().getInt("oldtime"), saved);

  bool opened = false;
  ASSERT_TRUE(g.stepUntil(
      [&] {
        if (g.game.label() != "game") return true;
        opened = opened || g.app().child("rebdou")->currentFrame() >= 2 ||
                 g.app().child("movedou")->currentFrame() >= 2;
        return false;
      },
      30 * 10));
  EXPECT_FALSE(opened);
  EXPECT_TRUE(g.app().bflag);  // still raised: the next floor asks again
  EXPECT_TRUE(g.app().mflag);
}

TEST(FloorExits, EachButtonOpensItsPanelOverTheHiddenButtons) {
  struct Case {
    const char* button;
    const char* panel;
    bool presses;       // plays its press animation
    const char* close;  // the panel's button that closes it
    int openFrame;      // the panel's frame once open
    bool showsCoins;    // the panel shows the coin display again
  };
  const Case cases[] = {{"cusBtn", "shopwin", true, "panel1.cmwind_btn", 3, true},
                        {"setupBtn", "setup", true, "backBtn", 2, false},
                        {"movead", "movew", false, "cmwind_btn", 2, false},
                        {"dayBtn", "dayw", false, "cmwind_btn", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    FloorGame g;
    g.enter();
    g.probe().earn(120);
    ASSERT_TRUE(g.game.tap(c.button));
    platform::Clip* button = g.app().child(c.button);
    EXPECT_EQ(button->currentLabel() == "off", c.presses);
    EXPECT_FALSE(button->visible);
    EXPECT_EQ(g.app().child("bar1")->visible, c.showsCoins);
    EXPECT_EQ(g.floor()->child("iconad")->currentFrame(), 2);
    EXPECT_EQ(g.app().child(c.panel)->currentFrame(), c.openFrame);
    EXPECT_EQ(g.game.store().getInt("coin"), std::string(c.button) == "cusBtn" ? 120 : 0);
    g.game.frames(10);
    ASSERT_TRUE(g.game.tap(std::string(c.panel) + "." + c.close));
    EXPECT_EQ(g.app().child(c.panel)->currentFrame(), 1);
    EXPECT_TRUE(button->visible);
    EXPECT_EQ(g.floor()->child("iconad")->currentFrame(), 1);
    EXPECT_EQ(g.game.label(), "game");
  }
}

TEST(FloorExits, TheBannerPageAndViewPortFollowTheDeviceAndScreen) {
  struct Case {
    bool ios;
    int width, height;
    const char* path;
    platform::Rect viewport;
  };
  const Case cases[] = {
      {false, 640, 960, "/ad/android/velkorn/ad.html?", {0, 860, 640, 100}},
      {true, 600, 960, "/ad/ios/velkorn/ad.html?", {0, 892, 640, 100}},
      {true, 720, 960, "/ad/ios/velkorn/ad2.html?", {-40, 860, 720, 100}},
      // Squarer screens of other heights: the stage is scaled to the screen's height, so the banner
      // spans the visible width in stage units, not the width in pixels.
      {false, 1080, 1080, "/ad/android/velkorn/ad2.html?", {-160, 860, 960, 100}},
      {false, 1200, 1000, "/ad/android/velkorn/ad2.html?", {-256, 860, 1152, 100}},
      {false, 480, 480, "/ad/android/velkorn/ad2.html?", {-160, 860, 960, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testing_support::HarnessOptions options;
    options.ios = c.ios;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    FloorGame g(options);
    g.enter(nullptr, /*atEntry=*/true);
    frontend::WebViewRecord* view = banner(g);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->url,
              "https://ads.example.com" + std::string(c.path) + std::to_string(g.game.clock().wallMs()));
    ASSERT_TRUE(view->viewport.has_value());
    EXPECT_DOUBLE_EQ(view->viewport->x, c.viewport.x);
    EXPECT_DOUBLE_EQ(view->viewport->y, c.viewport.y);
    EXPECT_DOUBLE_EQ(view->viewport->w, c.viewport.w);
    EXPECT_DOUBLE_EQ(view->viewport->h, c.viewport.h);
  }
}

TEST(FloorExits, TheBannerReloadsEvery46SecondsAndSendsItsLinksToTheBrowser) {
  FloorGame g;
  g.enter(nullptr, /*atEntry=*/true);
  frontend::WebViewRecord* view = banner(g);
  ASSERT_NE(view, nullptr);
  g.game.wait(45'900);
  EXPECT_EQ(view->reloads, 0);
  g.game.wait(200);
  EXPECT_EQ(view->reloads, 1);
  g.game.wait(46'000);
  EXPECT_EQ(view->reloads, 2);
  ASSERT_TRUE(view->loaded);
  EXPECT_FALSE(g.game.web().linkTapped(view->id, "https://shop.example.com/item"));
  ASSERT_EQ(g.game.browser().opened().size(), 1u);
  EXPECT_EQ(g.game.browser().opened()[0], "https://shop.example.com/item");
}

TEST(FloorExits, TheBannerGoesWithADiscardedFloorAndStopsReloadingAfterAFailedLoad) {
  struct Case {
    const char* name;
    std::function<void(FloorGame&, int id)> leave;
    int liveAfter;  // views left: the album top shows a banner of its own
  };
  const Case cases[] = {
      {"the floor discarded", [](FloorGame& g, int) { g.app().moveTo("album"); }, 1},
      {"a failed load", [](FloorGame& g, int id) { ASSERT_TRUE(g.game.web().raiseError(id)); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloorGame g;
    g.enter();
    frontend::WebViewRecord* view = banner(g);
    ASSERT_NE(view, nullptr);
    const int before = g.game.web().count();
    c.leave(g, view->id);
    g.game.wait(100'000);
    EXPECT_TRUE(view->disposed);
    EXPECT_EQ(view->reloads, 0);
    // No floor banner is left behind (the icon advert has a view of its own while the floor
    // shows), and no new view lives but the album top's banner.
    for (int id = 1; id <= before; ++id) {
      const frontend::WebViewRecord* old = g.game.web().view(id);
      if (old->url.find("/ad9.html") == std::string::npos) {
        EXPECT_TRUE(old->disposed) << old->url;
      }
    }
    int liveNew = 0;
    for (int id = before + 1; id <= g.game.web().count(); ++id) liveNew += !g.game.web().view(id)->disposed;
    EXPECT_EQ(liveNew, c.liveAfter);
  }
}

}  // namespace
