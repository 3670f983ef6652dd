// The desktop's stand-ins without a window: web panels and their links, the video countdown, the
// browser's refusals.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "frontend/desktop/DesktopVideo.h"
#include "frontend/desktop/DesktopWebViews.h"
#include "frontend/desktop/SystemBrowser.h"
#include "platform/Stage.h"

namespace {

// A panel loads on the next frame; a click inside it is a link the program may cancel or allow;
// clicks elsewhere and on disposed panels fall through to the game.
TEST(DesktopWebViews, PanelsLoadAndTurnClicksIntoLinks) {
  frontend::HeadlessApp app(frontend_test::testOptions());
  frontend::DesktopWebViews web(false);
  web.attach(app.stage());
  std::vector<std::string> heard;
  bool allow = false;
  auto view = web.create();
  platform::WebView::Events events;
  events.loadComplete = [&] { heard.push_back("complete"); };
  events.locationChanging = [&](const std::string& url) {
    heard.push_back("changing " + url);
    return allow;
  };
  view->setEvents(events);
  view->setViewport({0, 860, 640, 100});
  view->load("https://ads.example.com/ad/ios/velkorn/ad.html?123");
  EXPECT_TRUE(web.click({10, 900}));  // still loading: the click is the page's, nothing happens
  app.frames(1);
  EXPECT_FALSE(web.click({10, 500}));
  EXPECT_TRUE(web.click({10, 900}));
  allow = true;
  EXPECT_TRUE(web.click({10, 900}));
  app.frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "complete", "changing https://ads.example.com/ad/ios/velkorn/link.html",
                       "changing https://ads.example.com/ad/ios/velkorn/link.html", "complete"}));
  std::vector<platform::DrawOp> ops;
  web.draw(ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1].text, "Web: link.html");
  view->dispose();
  EXPECT_FALSE(web.click({10, 900}));
  ops.clear();
  web.draw(ops);
  EXPECT_TRUE(ops.empty());
}

// Offline, loads fail on the next frame and the panel says so.
TEST(DesktopWebViews, OfflineLoadsFail) {
  frontend::HeadlessApp app(frontend_test::testOptions());
  frontend::DesktopWebViews web(true);
  web.attach(app.stage());
  int errors = 0;
  auto view = web.create();
  platform::WebView::Events events;
  events.error = [&] { ++errors; };
  view->setEvents(events);
  view->setViewport({52, 240, 540, 450});
  view->load("https://ads.example.com/ad7.html?1");
  app.frames(1);
  EXPECT_EQ(errors, 1);
  std::vector<platform::DrawOp> ops;
  web.draw(ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1].text, "Web: ad7.html（読み込み失敗）");
}

// The video placeholder shows for its length, counting down, then reports the finish; a service
// that fails to start throws and never has a video.
TEST(DesktopVideo, CountsDownThenFinishes) {
  frontend::HeadlessApp app(frontend_test::testOptions());
  frontend::DesktopVideo video(app.clock(), false);
  video.attach(app.stage());
  int finished = 0;
  app.root().addAppListener(platform::AppEvent::VideoFinished, "t", [&] { ++finished; });
  EXPECT_FALSE(video.isAvailable());
  video.start({"a", "b"});
  ASSERT_TRUE(video.isAvailable());
  video.showIncentivised();
  EXPECT_TRUE(video.showing());
  EXPECT_FALSE(video.isAvailable());  // one at a time
  app.wait(1000);
  std::vector<platform::DrawOp> ops;
  video.draw({0, 0, 640, 960}, ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_NE(ops[1].text.find("あと 4 秒"), std::string::npos) << ops[1].text;
  video.update();
  EXPECT_EQ(finished, 0);
  app.wait(frontend::DesktopVideo::kLengthMs);
  video.update();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(video.showing());

  frontend::DesktopVideo failing(app.clock(), true);
  EXPECT_THROW(failing.start({"a", "b"}), std::runtime_error);
  EXPECT_FALSE(failing.isAvailable());
}

// The system browser refuses what is not a web address, without starting anything.
TEST(SystemBrowser, RefusesNonWebAddresses) {
  frontend::SystemBrowser browser;
  EXPECT_FALSE(browser.open("file:///etc/passwd"));
  EXPECT_FALSE(browser.open("--help"));
  EXPECT_FALSE(browser.open("javascript:alert(1)"));
}

}  // namespace
