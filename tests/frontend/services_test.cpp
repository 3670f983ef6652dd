// The recording services: the browser's address filter, the web-view fake's calls and events, the
// music ledger and the video fake.
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "frontend/headless/HeadlessBrowser.h"
#include "frontend/headless/HeadlessSound.h"
#include "frontend/headless/HeadlessVideo.h"
#include "frontend/headless/HeadlessWebViews.h"
#include "platform/Clock.h"
#include "platform/Stage.h"

namespace {

using frontend::HeadlessWebViews;

struct UrlCase {
  const char* url;
  bool web;
};

class UrlFilter : public ::testing::TestWithParam<UrlCase> {};

// Only http and https addresses with a host reach the system browser; the rest are refused and
// recorded.
TEST_P(UrlFilter, OpensOnlyWebAddresses) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(platform::isWebUrl(c.url), c.web);
  frontend::HeadlessBrowser browser;
  EXPECT_EQ(browser.open(c.url), c.web);
  EXPECT_EQ(browser.opened().size(), c.web ? 1u : 0u);
  EXPECT_EQ(browser.refused().size(), c.web ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlFilter,
    ::testing::Values(
        UrlCase{"https://maker.example.com/android/index.html", true}, UrlCase{"http://example.com", true},
        UrlCase{"HTTPS://Example.com/x?y=1#z", true}, UrlCase{"https://user@host.example:8080/p", true},
        UrlCase{"https://[::1]/", true}, UrlCase{"https://", false}, UrlCase{"https:///path", false},
        UrlCase{"http://:80/", false}, UrlCase{"file:///etc/passwd", false},
        UrlCase{"javascript:alert(1)", false}, UrlCase{"mailto:someone@example.com", false},
        UrlCase{"itms-apps://itunes.apple.com/app/1", false}, UrlCase{"ftp://example.com/", false},
        UrlCase{"httpx://example.com/", false}, UrlCase{"https://example.com/a b", false},
        UrlCase{"https://example.com/\n--flag", false}, UrlCase{"", false}, UrlCase{"example.com", false}));

// A headless app over the test library, with the web views left to the test.
class WebViewFake : public ::testing::Test {
 protected:
  frontend::HeadlessApp app{frontend_test::testGame(), frontend_test::testDevice()};
  HeadlessWebViews& web = app.web();
  std::vector<std::string> heard;
  bool allow = false;

  // A view as a game creates it: events first, then the view-port, then the load.
  std::unique_ptr<platform::WebView> open(const std::string& url) {
    std::unique_ptr<platform::WebView> view = web.create();
    platform::WebView::Events events;
    events.error = [this] { heard.push_back("error"); };
    events.loadComplete = [this] { heard.push_back("complete"); };
    events.locationChanging = [this](const std::string& to) {
      heard.push_back("changing " + to);
      return allow;
    };
    view->setEvents(events);
    view->setViewport({52, 240, 540, 450});
    view->load(url);
    return view;
  }
};

// The program's own load and reload complete on the next frame and never raise location-changing.
TEST_F(WebViewFake, OwnLoadsCompleteOnTheNextFrameWithoutLocationChanging) {
  auto view = open("https://ads.example.com/ad/android/velkorn/ad7.html?1");
  EXPECT_TRUE(heard.empty());  // never inside the load call
  app.frames(1);
  view->reload();
  app.frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"complete", "complete"}));
  EXPECT_EQ(web.log(),
            (std::vector<std::string>{"1 create", "1 events", "1 viewport 52,240,540,450",
                                      "1 load https://ads.example.com/ad/android/velkorn/ad7.html?1",
                                      "1 complete", "1 reload", "1 complete"}));
  const frontend::WebViewRecord* rec = web.view(1);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->loads, 1);
  EXPECT_EQ(rec->reloads, 1);
  EXPECT_TRUE(rec->loaded);
}

// A link tapped in the page asks the program first; a cancelled one leaves the page, an allowed
// one navigates and loads.
TEST_F(WebViewFake, LinksAskThePageChangeFirst) {
  web.setPolicy(HeadlessWebViews::LoadPolicy::Manual);
  auto view = open("https://ads.example.com/a.html");
  ASSERT_TRUE(web.raiseLoadComplete(1));
  EXPECT_FALSE(web.linkTapped(1, "https://shop.example.com/"));
  EXPECT_EQ(web.view(1)->url, "https://ads.example.com/a.html");
  allow = true;
  EXPECT_TRUE(web.linkTapped(1, "https://other.example.com/"));
  EXPECT_EQ(web.view(1)->url, "https://other.example.com/");
  EXPECT_EQ(heard, (std::vector<std::string>{"complete", "changing https://shop.example.com/",
                                             "changing https://other.example.com/"}));
  EXPECT_EQ(web.view(1)->cancelled, std::vector<std::string>{"https://shop.example.com/"});
  EXPECT_EQ(web.view(1)->navigations, std::vector<std::string>{"https://other.example.com/"});
}

// After dispose nothing reaches the program: not a pending load result, not a raised event; a second
// dispose and the view's destruction add nothing to the log.
TEST_F(WebViewFake, DisposedViewsStaySilent) {
  auto view = open("https://ads.example.com/ad9.html");
  view->dispose();
  app.frames(2);
  EXPECT_FALSE(web.raiseError(1));
  EXPECT_FALSE(web.raiseLoadComplete(1));
  EXPECT_FALSE(web.linkTapped(1, "https://x.example.com/"));
  view->dispose();
  view->load("https://ads.example.com/again.html");
  view.reset();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(web.log().back(), "1 dispose");
  EXPECT_EQ(web.liveCount(), 0);
}

// Offline every load fails, on the next frame; a handler may dispose the view from inside its event.
TEST_F(WebViewFake, OfflineLoadsFail) {
  web.setPolicy(HeadlessWebViews::LoadPolicy::Fail);
  std::unique_ptr<platform::WebView> view = web.create();
  platform::WebView::Events events;
  events.error = [&] {
    heard.push_back("error");
    view->dispose();
  };
  view->setEvents(events);
  view->load("https://ads.example.com/ad.html");
  app.frames(1);
  EXPECT_EQ(heard, std::vector<std::string>{"error"});
  EXPECT_TRUE(web.view(1)->disposed);
}

// The music ledger over a clock the test moves, and a stage to deliver completions.
class MusicLedger : public ::testing::Test {
 protected:
  frontend::HeadlessApp app{frontend_test::testGame(), frontend_test::testDevice()};
  frontend::HeadlessSound& sound = app.sound();
};

// A stream of a file with a known length completes after its repeat count, on the main loop, once.
TEST_F(MusicLedger, RepeatCountThenOneCompletion) {
  sound.setTrackLength("loop.mp3", 1000);
  int completions = 0;
  auto stream = sound.playMusic("loop.mp3", 3, [&] { ++completions; });
  app.wait(2900);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(stream->playing());
  app.wait(200);  // the three passes have run out: delivered at the start of the next frame
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(stream->playing());
  app.wait(5000);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(sound.music()[0].repeatCount, 3);
  EXPECT_TRUE(sound.music()[0].completed);
}

// Two streams play at once; stopping one leaves the other; a stopped stream never calls back, even
// when its end was already due.
TEST_F(MusicLedger, TwoStreamsAndStopsThatCancelCompletion) {
  sound.setTrackLength("loop.mp3", 100);
  int first = 0, second = 0;
  auto a = sound.playMusic("loop.mp3", 10, [&] { ++first; });
  auto b = sound.playMusic("ame.mp3", 10, [&] { ++second; });  // missing: silence without end
  EXPECT_EQ(sound.playing(), (std::vector<std::string>{"loop.mp3", "ame.mp3"}));
  EXPECT_TRUE(sound.music()[1].missing);
  EXPECT_TRUE(sound.finish(1));  // its end is posted
  a->stop();                     // and then it is stopped before the frame delivers it
  app.wait(20000);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(sound.playing(), std::vector<std::string>{"ame.mp3"});
  b.reset();  // dropping a stream stops it
  EXPECT_TRUE(sound.playing().empty());
  EXPECT_EQ(sound.starts("loop.mp3"), 1);
}

// The one volume acts on event sounds too: at 0 they are recorded as silent.
TEST_F(MusicLedger, VolumeZeroSilencesEffects) {
  sound.setVolume(0.4);
  sound.playEffect("ClickSE");
  sound.setVolume(0);
  auto stream = sound.playMusic("loop.mp3", 10, nullptr);
  sound.playEffect("tyaSE");
  sound.setVolume(0.4);
  sound.playEffect("loveSE");
  ASSERT_EQ(sound.effects().size(), 3u);
  EXPECT_TRUE(sound.effects()[0].audible);
  EXPECT_FALSE(sound.effects()[1].audible);
  EXPECT_DOUBLE_EQ(sound.effects()[1].volume, 0);
  EXPECT_TRUE(sound.effects()[2].audible);
  EXPECT_DOUBLE_EQ(sound.music()[0].volumeAtStart, 0);
  EXPECT_EQ(sound.ledger()["streams"][0]["volume"], 0.0);  // what a script's dump shows
  EXPECT_TRUE(stream->playing());                          // muting leaves the stream running
  EXPECT_EQ(sound.volumeChanges(), (std::vector<double>{0.4, 0, 0.4}));
}

// The video fake: available, none, failing to start; finish reaches the game's listeners.
TEST(VideoFake, ModesAndFinish) {
  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  frontend::HeadlessVideo& video = app.video();
  int finished = 0, started = 0;
  app.root().addAppListener(platform::AppEvent::VideoFinished, "t", [&] { ++finished; });
  app.root().addAppListener(platform::AppEvent::VideoStarted, "t", [&] { ++started; });
  EXPECT_FALSE(video.isAvailable());  // not started yet
  video.start({"a", "b"});
  EXPECT_TRUE(video.isAvailable());
  video.showIncentivised();
  app.frames(1);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(video.showing());
  video.finish();
  EXPECT_EQ(finished, 1);
  video.setMode(frontend::VideoMode::None);
  EXPECT_FALSE(video.isAvailable());
  video.showIncentivised();
  app.frames(1);
  EXPECT_EQ(started, 1);  // nothing played
  EXPECT_EQ(video.plays(), 2);

  frontend::HeadlessVideo failing(frontend::VideoMode::FailToStart);
  EXPECT_THROW(failing.start({"a", "b"}), std::runtime_error);
  failing.setMode(frontend::VideoMode::Available);
  EXPECT_FALSE(failing.isAvailable());
}

}  // namespace
