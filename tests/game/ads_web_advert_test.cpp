// The web-view advert component through the real game and the headless web views: its address and
// place, the banner's 46-second reload, the interception of links after the first load, and the
// disposal of its view on every way out (dispose, a failed load, the host discarded, the component
// gone, a new creation), after which nothing of the old view runs again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/ads/WebAdvert.h"
#include "game/floor_harness.h"
#include "game/shell/ScreenMetrics.h"

namespace {

using floor_test::FloorGame;
using game::WebAdvert;

// A host clip on the floor with an advert of its own, on a floor entered as a new game.
struct AdvertHost {
  FloorGame g;
  platform::Clip* host = nullptr;
  std::unique_ptr<WebAdvert> ad;

  explicit AdvertHost(
      frontend::HeadlessWebViews::LoadPolicy policy = frontend::HeadlessWebViews::LoadPolicy::Complete) {
    g.enter();
    g.game.web().setPolicy(policy);
    host = g.floor()->addChild("シンボル191_41", "advertHost");
    ad = std::make_unique<WebAdvert>(*host);
  }

  // The record of the view the advert made last.
  frontend::WebViewRecord& view() { return *g.game.web().view(g.game.web().count()); }
};

const WebAdvert::Place kPanel{"ad7.html", "velkorn", {52, 240, 540, 450}, false};
const WebAdvert::Place kBanner{"ad.html", "quarn", {0, 860, 640, 100}, true};

TEST(WebAdvert, LoadsItsPageAtItsPlaceUnderTheGamesFolder) {
  AdvertHost h;
  h.ad->create(kBanner);
  ASSERT_TRUE(h.ad->live());
  const std::string expected =
      "https://ads.example.com/ad/android/quarn/ad.html?" + std::to_string(h.g.game.clock().wallMs());
  EXPECT_EQ(h.ad->url(), expected);
  EXPECT_EQ(h.view().url, expected);
  ASSERT_TRUE(h.view().viewport.has_value());
  EXPECT_DOUBLE_EQ(h.view().viewport->y, 860);
  EXPECT_DOUBLE_EQ(h.view().viewport->w, 640);
  EXPECT_EQ(h.view().loads, 1);
}

TEST(WebAdvert, ABannerReloadsOnceItsSecondsExceed45AndOtherAdvertsNever) {
  struct Case {
    const char* name;
    WebAdvert::Place place;
    int at46, at92;
  };
  const Case cases[] = {{"banner", kBanner, 1, 2}, {"panel", kPanel, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvertHost h;
    h.ad->create(c.place);
    frontend::WebViewRecord& view = h.view();
    h.g.game.wait(45'900);
    EXPECT_EQ(view.reloads, 0);
    h.g.game.wait(200);
    EXPECT_EQ(view.reloads, c.at46);
    h.g.game.wait(46'000);
    EXPECT_EQ(view.reloads, c.at92);
    EXPECT_EQ(view.loads, 1);  // a reload is not a new load, and the address stays
  }
}

TEST(WebAdvert, LinksOpenTheBrowserOnlyAfterThePageHasLoaded) {
  AdvertHost h(frontend::HeadlessWebViews::LoadPolicy::Manual);
  h.ad->create(kPanel);
  const int id = h.view().id;
  EXPECT_TRUE(h.g.game.web().linkTapped(id, "https://early.example.com/"));  // before the first load
  EXPECT_TRUE(h.g.game.browser().opened().empty());
  ASSERT_TRUE(h.g.game.web().raiseLoadComplete(id));
  EXPECT_FALSE(h.g.game.web().linkTapped(id, "https://shop.example.com/item"));
  ASSERT_EQ(h.g.game.browser().opened().size(), 1u);
  EXPECT_EQ(h.g.game.browser().opened()[0], "https://shop.example.com/item");
  EXPECT_TRUE(h.ad->live());  // the advert keeps its page
}

TEST(WebAdvert, EveryWayOutDisposesTheViewAndEndsItsReload) {
  struct Case {
    const char* name;
    std::function<void(AdvertHost&)> leave;
  };
  const Case cases[] = {
      {"dispose", [](AdvertHost& h) { h.ad->dispose(); }},
      {"a failed load", [](AdvertHost& h) { ASSERT_TRUE(h.g.game.web().raiseError(h.view().id)); }},
      {"the host discarded", [](AdvertHost& h) { h.host->discard(); }},
      {"the host's screen left", [](AdvertHost& h) { h.g.app().moveTo("album"); }},
      {"the component destroyed", [](AdvertHost& h) { h.ad.reset(); }},
      {"a new creation", [](AdvertHost& h) { h.ad->create(kPanel); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvertHost h(frontend::HeadlessWebViews::LoadPolicy::Manual);
    h.ad->create(kBanner);
    const int id = h.view().id;
    const int live = h.g.game.web().liveCount();
    c.leave(h);
    h.g.game.frames(2);  // posted work and the freeing of discarded clips run
    frontend::WebViewRecord& old = *h.g.game.web().view(id);
    EXPECT_TRUE(old.disposed);
    if (h.ad && h.g.game.web().count() == id) {
      EXPECT_FALSE(h.ad->live());
    }
    h.g.game.wait(100'000);
    EXPECT_EQ(old.reloads, 0);
    EXPECT_FALSE(h.g.game.web().raiseLoadComplete(id));  // no event reaches a disposed view
    if (h.ad) h.ad->dispose();                           // a second disposal does nothing
    EXPECT_LE(h.g.game.web().liveCount(), live);
  }
}

TEST(WebAdvert, WithoutWebViewsNothingIsCreatedAndDisposingIsHarmless) {
  FloorGame g;
  g.enter();
  g.game.stage().services().webViews = nullptr;
  platform::Clip* host = g.app().addChild("シンボル191_41", "advertHost");
  WebAdvert ad(*host);
  const int views = g.game.web().count();
  ad.create(kBanner);
  EXPECT_FALSE(ad.live());
  EXPECT_EQ(g.game.web().count(), views);
  g.game.wait(50'000);
  ad.dispose();
  EXPECT_FALSE(ad.live());
}

TEST(WebAdvert, TheBannerPlaceFollowsTheScreen) {
  struct Case {
    double sw, sh;
    const char* page;
    platform::Rect viewport;
  };
  const Case cases[] = {
      {640, 960, "ad.html", {0, 860, 640, 100}},
      {600, 960, "ad.html", {0, 892, 640, 100}},
      {720, 960, "ad2.html", {-40, 860, 720, 100}},
      {1080, 1080, "ad2.html", {-160, 860, 960, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << " x " << c.sh);
    platform::ScreenInfo screen;
    screen.visibleWidth = c.sw;
    screen.visibleHeight = c.sh;
    const WebAdvert::Place place = WebAdvert::banner(game::ScreenMetrics::measure(screen));
    EXPECT_EQ(place.page, c.page);
    EXPECT_EQ(place.folder, "velkorn");
    EXPECT_TRUE(place.reloads);
    EXPECT_DOUBLE_EQ(place.viewport.x, c.viewport.x);
    EXPECT_DOUBLE_EQ(place.viewport.y, c.viewport.y);
    EXPECT_DOUBLE_EQ(place.viewport.w, c.viewport.w);
    EXPECT_DOUBLE_EQ(place.viewport.h, c.viewport.h);
  }
}

}  // namespace
