// The adverts' roads end to end through the real game, online, offline (every advert page fails to
// load) and with a video service that failed to start: a talk through the interstitial screen back to
// the floor, the rush offer, a level-up talk to the second half of a first meeting and its review
// request, the last visit's video request, and the day-skip offer. Every road ends on a floor with
// its buttons, and no advert view outlives its screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/ads/RequestPanel.h"
#include "game/ads/VideoOffer.h"
#include "game/boys_harness.h"
#include "game/floor/ShopFloor.h"
#include "game/floor_probe.h"
#include "game/shell/TypingTextBox.h"
#include "game/talk/TalkScene.h"

namespace {

using boys_test::BoysGame;

enum class Mode { Online, Offline, VideoFails };

struct Road {
  const char* name;
  Mode mode;
};

// The floor on AppRoot's "game".
game::ShopFloor* floorOf(BoysGame& g) {
  return g.app().childAs<game::ShopFloor>("game");
}

// Whether the floor's buttons show.
bool buttonsShown(BoysGame& g) {
  return g.game.label() == "game" && g.app().child("setupBtn")->visible && g.app().child("dayBtn")->visible;
}

// The live views' pages, each with its query cut off.
std::vector<std::string> livePages(BoysGame& g) {
  std::vector<std::string> out;
  for (int id = 1; id <= g.game.web().count(); ++id) {
    const frontend::WebViewRecord* view = g.game.web().view(id);
    if (view->disposed) continue;
    const size_t slash = view->url.rfind('/');
    out.push_back(view->url.substr(slash + 1, view->url.find('?', slash) - slash - 1));
  }
  return out;
}

// The ledger on a floor with its buttons: the banner and the icon advert live, or none offline.
void expectFloorLedger(BoysGame& g, Mode mode, const char* after) {
  SCOPED_TRACE(after);
  g.game.frames(2);  // load results arrive on the main loop
  ASSERT_TRUE(buttonsShown(g)) << g.game.label();
  std::vector<std::string> pages = livePages(g);
  std::sort(pages.begin(), pages.end());
  if (mode == Mode::Offline) {
    EXPECT_TRUE(pages.empty());
  } else {
    EXPECT_EQ(pages, (std::vector<std::string>{"ad.html", "ad9.html"}));
  }
}

// Waits for a request panel's line to finish typing and hands over to its buttons.
void toButtons(BoysGame& g, const char* panel) {
  auto* box = g.app().child(panel)->childAs<game::TypingTextBox>("text2Box");
  ASSERT_NE(box, nullptr);
  g.game.wait(50LL * (box->dataLen + 2));
  g.game.tapAt(320, 60);
  g.game.frames(1);
  ASSERT_EQ(g.app().child(panel)->currentLabel(), "end");
}

// Plays the talk on the visit screen through as a player would: each line completed and handed over
// by a tap where no button lies, each question answered with the button that leads to the next of
// these labels, until AppRoot leaves the visit screen.
void playTalk(BoysGame& g, std::vector<std::string> answers) {
  ASSERT_NE(g.talk(), nullptr);
  const game::TalkRecord& r = g.talk()->script().record;
  const std::string visit = g.game.label();
  for (int guard = 0; guard < 200 && g.game.label() == visit && g.talk(); ++guard) {
    const game::TalkFrame& f = r.frame(g.talk()->currentFrame());
    if (f.kind == game::TalkFrame::Kind::Choice) {
      ASSERT_FALSE(answers.empty()) << "no answer left for question " << f.question;
      int button = 0;
      for (int b = 3 * f.question - 2; b <= 3 * f.question; ++b) {
        if (r.buttonLabel(b) == answers.front()) button = b;
      }
      answers.erase(answers.begin());
      ASSERT_TRUE(g.game.tap("serect" + std::to_string(button) + "Btn"));
    } else {
      g.game.tapAt(320, 40);
    }
    g.game.frames(1);
  }
  EXPECT_NE(g.game.label(), visit) << "the talk never ended";
  EXPECT_TRUE(answers.empty());
}

TEST(AdsRoads, EveryAdvertRoadEndsOnAPlayableFloorOnlineOfflineAndWithoutVideos) {
  const Road roads[] = {
      {"online", Mode::Online}, {"offline", Mode::Offline}, {"video fails", Mode::VideoFails}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    testing_support::HarnessOptions options;
    options.offline = road.mode == Mode::Offline;
    if (road.mode == Mode::VideoFails) options.video = frontend::VideoMode::FailToStart;
    const bool videos = road.mode != Mode::VideoFails;
    BoysGame g(options);
    g.enter();
    g.game.frames(2);
    expectFloorLedger(g, road.mode, "the entry");

    // A talk with charges left ends through the interstitial screen, closed after a second.
    g.visitBoy(1, 1, 3);
    ASSERT_TRUE(g.game.tap("bmae"));
    g.game.frames(3);
    playTalk(g, {"n1"});
    g.game.frames(1);
    ASSERT_EQ(g.game.label(), "cm");
    EXPECT_EQ(livePages(g),
              road.mode == Mode::Offline ? std::vector<std::string>{} : std::vector<std::string>{"ad7.html"});
    g.game.wait(1000);
    ASSERT_TRUE(g.game.tap("interstitial.closebtn"));
    g.game.frames(3);
    ASSERT_EQ(g.game.label(), "game");
    expectFloorLedger(g, road.mode, "the talk through cm");
    g.game.wait(300);  // the floor's buttons take taps from 0.3 s after its entry

    // The rush offer: watched when there is a video, else only closed.
    ASSERT_TRUE(g.game.tap("movead"));
    g.game.frames(1);
    if (videos) {
      ASSERT_TRUE(g.game.tap("movew.movep"));
      EXPECT_TRUE(g.app().m2flag);
      g.game.video().finish();
      g.game.wait(12'000);
      EXPECT_FALSE(g.app().m2flag);
      EXPECT_GT(g.store().getReal("ct"), 1800);
    } else {
      EXPECT_EQ(g.app().child("movew")->child("ttc")->currentFrame(), 2);
      ASSERT_TRUE(g.game.tap("movew.cmwind_btn"));
    }
    expectFloorLedger(g, road.mode, "the rush offer");

    // A level-up talk leads to the second half of Boy3's first meeting, played live, and his review
    // request on the floor.
    g.store().setInt("car", 2);
    g.store().setInt("car2lev", 1);
    g.visitBoy(3, 1, 2, 90);
    ASSERT_TRUE(g.game.tap("bmae"));
    g.game.frames(3);
    playTalk(g, {"g1", "g2", "g3"});  // 15 points on his 90 fill his need of 100
    g.game.frames(1);
    ASSERT_EQ(g.game.label(), "k3c");
    g.finishEpisode();
    g.game.frames(1);
    ASSERT_EQ(g.game.label(), "game");
    EXPECT_TRUE(g.app().bflag);
    g.game.wait(1100);
    auto* review = g.app().childAs<game::RequestPanel>("rebdou");
    EXPECT_EQ(review->currentLabel(), "k3");
    toButtons(g, "rebdou");
    ASSERT_TRUE(g.game.tap("rebdou.serect4Btn"));
    EXPECT_EQ(g.game.browser().opened().back(), game::Config{}.reviewUrl);
    expectFloorLedger(g, road.mode, "the review request");

    // The visit that spends the last charge: its talk ends on the floor, where the boy asks for the
    // day-skip video when there is one.
    g.visitBoy(3, 2, 1);
    ASSERT_TRUE(g.game.tap("bmae"));
    g.game.frames(3);
    playTalk(g, {"n1"});
    g.game.frames(1);
    ASSERT_EQ(g.game.label(), "game");
    g.game.wait(1100);
    auto* video = g.app().childAs<game::RequestPanel>("movedou");
    if (videos) {
      ASSERT_EQ(video->currentLabel(), "k3");
      toButtons(g, "movedou");
      ASSERT_TRUE(g.game.tap("movedou.serect4Btn"));
      g.game.video().finish();
      g.game.wait(1200);
      EXPECT_EQ(floorOf(g)->charges(), 3);
      game::ShopFloorProbe{*floorOf(g)}.setCharges(0);  // spent again, for the day-skip offer below
    } else {
      EXPECT_EQ(video->currentFrame(), 1);  // no video: no request
    }
    expectFloorLedger(g, road.mode, "the video request");

    // The day-skip offer with no charge left.
    g.store().setReal("dayold", 0);
    ASSERT_TRUE(g.game.tap("dayBtn"));
    g.game.frames(1);
    if (videos) {
      ASSERT_EQ(g.app().child("dayw")->child("ttc")->currentFrame(), 3);
      ASSERT_TRUE(g.game.tap("dayw.movep"));
      g.game.video().finish();
      g.game.wait(1200);
      EXPECT_EQ(floorOf(g)->charges(), 3);
    } else {
      ASSERT_TRUE(g.game.tap("dayw.cmwind_btn"));
    }
    expectFloorLedger(g, road.mode, "the day-skip offer");
  }
}

}  // namespace
