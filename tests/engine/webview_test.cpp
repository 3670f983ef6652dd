// The desktop's web views in the real browser engine, under a virtual X server, against pages served
// on the loopback: loads and their one outcome, the page's navigations and the game's answer, pixels,
// failures; then the real game's interstitial screen on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineSupport.h"
#include "app/KitchenCarGame.h"
#include "frontend/FrontendFixture.h"
#include "frontend/common/AppCore.h"
#include "frontend/desktop/DesktopWebViews.h"
#include "frontend/headless/HeadlessBrowser.h"
#include "frontend/headless/HeadlessSound.h"
#include "frontend/headless/HeadlessVideo.h"
#include "game/Config.h"
#include "platform/Stage.h"

namespace {

using engine_test::PageServer;
using engine_test::waitFor;

constexpr int kWaitMs = 20000;  // a load on the loopback takes well under this, even under load

// The colour at a point of a surface, as 0xRRGGBB.
uint32_t colourAt(SDL_Surface* s, int x, int y) {
  const uint32_t pixel = static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
  uint8_t r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, s->format, &r, &g, &b);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// One view in the engine over a stage of the test library, and what its handlers heard.
struct Pages : ::testing::Test {
  engine_test::VirtualDisplay& display = engine_test::display();
  frontend::HeadlessApp app{frontend_test::testGame(), frontend_test::testDevice()};
  frontend::DesktopWebViews web{false};
  std::vector<std::string> heard;
  bool follow = false;  // the game's answer to a navigation
  std::unique_ptr<platform::WebView> view;

  void SetUp() override {
    ASSERT_TRUE(web.start());
    web.attach(app.stage());
    view = web.create();
    platform::WebView::Events events;
    events.loadComplete = [this] { heard.push_back("complete"); };
    events.error = [this] { heard.push_back("error"); };
    events.locationChanging = [this](const std::string& url) {
      heard.push_back("changing " + url);
      return follow;
    };
    view->setEvents(events);
    view->setViewport({0, 0, 300, 100});
  }
  // One frame of the window's loop: the engine, then the game's tick.
  void frame() {
    web.update(1.0);
    app.frames(1);
  }
  bool until(const std::function<bool()>& done, int ms = kWaitMs) {
    return waitFor(done, ms, [this] { frame(); });
  }
  // Runs frames for a while (for what must not happen).
  void idle(int ms) {
    until([] { return false; }, ms);
  }
  size_t count(const std::string& what) const { return std::count(heard.begin(), heard.end(), what); }
  // A press and release at a stage point, as the window hands them over.
  void click(double x, double y) {
    ASSERT_TRUE(web.press({x, y}));
    ASSERT_TRUE(web.release({x, y}));
  }
  // The pages as the window shows them over a black screen.
  uint32_t shownAt(int x, int y) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(s, nullptr, 0);
    std::vector<SDL_Rect> regions{{0, 0, 640, 960}};
    web.overlay(s, platform::Viewport{}, SDL_Rect{0, 0, 640, 960}, regions);
    const uint32_t c = colourAt(s, x, y);
    SDL_FreeSurface(s);
    return c;
  }
};

// A page loads once, shows its colour at its view-port, and its links are the page's navigations:
// the game hears the web address and cancels it (nothing is fetched, no error follows), a script
// address is no navigation, the app link is heard too. The game's reload is no navigation of the
// page, and fetches the page again with one outcome.
TEST_F(Pages, LoadShowsThePageAndItsLinksAskTheGame) {
  PageServer pages({{"/a.html", engine_test::linkPage("#00c000", "/elsewhere.html")},
                    {"/elsewhere.html", "<html><body>b</body></html>"}});
  view->load(pages.url("/a.html?1"));
  ASSERT_TRUE(until([&] { return count("complete") == 1; })) << ::testing::PrintToString(heard);
  ASSERT_TRUE(until([&] { return shownAt(150, 50) == 0x00c000; }));
  EXPECT_EQ(shownAt(350, 50), 0u);  // nothing beyond the view-port
  std::vector<platform::DrawOp> marks;
  web.mark(marks);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].rect, (platform::Rect{0, 0, 300, 100}));

  click(50, 50);
  ASSERT_TRUE(until([&] { return heard.size() == 2; }));
  click(150, 50);
  click(250, 50);
  ASSERT_TRUE(until([&] { return heard.size() == 3; }));
  idle(500);
  EXPECT_EQ(heard, (std::vector<std::string>{"complete", "changing " + pages.url("/elsewhere.html"),
                                             "changing intent://scan/#Intent;scheme=zxing;end"}));
  EXPECT_EQ(pages.requests("/elsewhere.html"), 0);
  EXPECT_TRUE(web.press({400, 50}) == false);  // beyond the view-port: the game's

  view->reload();
  ASSERT_TRUE(until([&] { return count("complete") == 2; })) << ::testing::PrintToString(heard);
  EXPECT_EQ(pages.requests("/a.html"), 2);
  EXPECT_EQ(heard.size(), 4u) << ::testing::PrintToString(heard);

  // Let go, the link is followed in the view: fetched, and its load completes.
  follow = true;
  click(50, 50);
  ASSERT_TRUE(until([&] { return count("complete") == 3; })) << ::testing::PrintToString(heard);
  EXPECT_EQ(pages.requests("/elsewhere.html"), 1);
  EXPECT_EQ(count("error"), 0u);
}

// A script's redirect and a link asking for a new window are the page's navigations too; followed,
// they load in the view itself.
TEST_F(Pages, ScriptsAndNewWindowsAreThePagesNavigations) {
  PageServer pages({{"/r.html",
                     "<html><body><script>setTimeout(function(){location.href='/b.html'},300)"
                     "</script></body></html>"},
                    {"/b.html",
                     "<html><body style='margin:0'><a target='_blank' href='/c.html' "
                     "style='display:block;height:100px'></a></body></html>"},
                    {"/c.html", "<html><body>c</body></html>"}});
  follow = true;
  view->load(pages.url("/r.html"));
  ASSERT_TRUE(until([&] { return count("complete") == 2; })) << ::testing::PrintToString(heard);
  EXPECT_EQ(heard, (std::vector<std::string>{"complete", "changing " + pages.url("/b.html"), "complete"}));
  ASSERT_TRUE(until([&] { return shownAt(10, 10) != 0; }));
  click(10, 10);
  ASSERT_TRUE(until([&] { return count("complete") == 3; })) << ::testing::PrintToString(heard);
  EXPECT_EQ(heard[3], "changing " + pages.url("/c.html"));
  EXPECT_EQ(pages.requests("/c.html"), 1);
}

// A load that cannot happen has one outcome, an error, and nothing of it is drawn: a refused
// connection, a page the server does not have, a blocked port, and any load offline.
TEST_F(Pages, FailedLoadsReportOneErrorAndDrawNothing) {
  PageServer pages({});
  const std::vector<std::string> failing = {
      "http://127.0.0.1:" + std::to_string(PageServer::closedPort()) + "/ad.html", pages.url("/missing.html"),
      "http://127.0.0.1:1/ad.html",  // a port the engine will not reach: it puts an empty page in
  };
  for (const std::string& url : failing) {
    SCOPED_TRACE(url);
    heard.clear();
    view->load(url);
    ASSERT_TRUE(until([&] { return !heard.empty(); })) << url;
    idle(300);
    EXPECT_EQ(heard, std::vector<std::string>{"error"});
    std::vector<platform::DrawOp> marks;
    web.mark(marks);
    EXPECT_TRUE(marks.empty());
  }

  frontend::DesktopWebViews offline(true);
  ASSERT_TRUE(offline.start());
  offline.attach(app.stage());
  auto lost = offline.create();
  int errors = 0;
  platform::WebView::Events events;
  events.error = [&] { ++errors; };
  lost->setEvents(events);
  lost->load(pages.url("/ad.html"));
  app.frames(2);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(pages.requests("/ad.html"), 0);
}

// The real game's interstitial screen over real pages: it shows its page at its view-port, and its
// close button (after a second) disposes the view and returns to the floor.
TEST(GameOnPages, TheInterstitialScreenShowsItsPageAndCloses) {
  engine_test::display();
  PageServer pages(
      {{"/ad/android/velkorn/ad7.html", engine_test::linkPage("#c00000", "http://127.0.0.1:9/x")}});
  const std::filesystem::path save =
      std::filesystem::temp_directory_path() / ("kc-engine-" + std::to_string(getpid()) + ".sqlite");
  std::filesystem::remove(save);
  game::Config config;
  config.adHost = pages.url("");
  frontend::DeviceOptions device;
  device.savePath = save.string();
  platform::VirtualClock clock;
  frontend::HeadlessSound sound(clock, "/nonexistent");
  frontend::HeadlessVideo video;
  frontend::HeadlessBrowser browser;
  frontend::DesktopWebViews web(false);
  ASSERT_TRUE(web.start());
  {
    frontend::GameModule game = frontend::AppCore::resolve(program::gameModule(config), device);
    frontend::AppCore core(game, device, clock, sound, &web, video, browser);
    web.attach(core.stage());
    platform::Clip* root = core.start();
    auto frame = [&] {
      web.update(1.0);
      clock.advance(33);
      core.stage().tick();
    };
    frame();
    root->gotoAndStop("cm");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGB888);
    auto shownAt = [&](int x, int y) {
      SDL_FillRect(s, nullptr, 0);
      std::vector<SDL_Rect> regions{{0, 0, 640, 960}};
      web.overlay(s, platform::Viewport{}, SDL_Rect{0, 0, 640, 960}, regions);
      return colourAt(s, x, y);
    };
    EXPECT_TRUE(waitFor([&] { return shownAt(320, 475) == 0xc00000u; }, kWaitMs, frame));
    EXPECT_EQ(shownAt(320, 240), 0u);  // above its view-port
    SDL_FreeSurface(s);
    std::vector<platform::DrawOp> marks;
    web.mark(marks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].rect, (platform::Rect{52, 250, 540, 450}));
    EXPECT_EQ(pages.requests("/ad/android/velkorn/ad7.html"), 1);

    for (int i = 0; i < 40; ++i) frame();  // its close button shows after a second
    platform::Clip* close = core.stage().findVisible("interstitial.closebtn");
    ASSERT_NE(close, nullptr);
    const platform::Rect box = *close->stageBounds();
    core.stage().touchDown({box.x + box.w / 2, box.y + box.h / 2});
    core.stage().touchUp({box.x + box.w / 2, box.y + box.h / 2});
    for (int i = 0; i < 10; ++i) frame();
    marks.clear();
    web.mark(marks);
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(root->currentLabel(), "game");
  }
  std::filesystem::remove(save);
}

}  // namespace
