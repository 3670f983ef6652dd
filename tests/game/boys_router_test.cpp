// Episode routers and what sits on their frames: the choice by flag for every value and out of range,
// the end of each kind of episode read through, of a talk, and of the interstitial screen.
#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/boys_harness.h"

namespace {

using boys_test::BoysGame;
using game::EpisodeRouter;
using Files = std::vector<std::string>;

// Which episode each router frame holds, as the design places them ("ep1", "ep2", ... in order),
// written out here rather than read from the game's own table.
struct Placed {
  const char* label;
  std::vector<std::string> episodes;
};
const Placed kPlacements[] = {
    {"k1c",
     {"シンボル835_226", "シンボル956_227", "シンボル1149_228", "シンボル1150_229", "シンボル1152_230",
      "シンボル1153_231", "シンボル1156_232"}},
    {"k2c",
     {"シンボル954_241", "シンボル955_242", "シンボル1160_243", "シンボル1161_244", "シンボル1163_245",
      "シンボル1165_246", "シンボル1170_248"}},
    {"k3c",
     {"シンボル1195_256", "シンボル1196_257", "シンボル1198_258", "シンボル1200_259", "シンボル1201_260"}},
    {"k4c",
     {"シンボル1203_268", "シンボル1205_269", "シンボル1206_270", "シンボル1208_271", "シンボル1210_272"}},
    {"k1b",
     {"シンボル1078_217", "シンボル1080_220", "シンボル1082_222", "シンボル1084_223", "シンボル1086_224"}},
    {"k2b",
     {"シンボル538_235", "シンボル843_236", "シンボル1062_237", "シンボル1065_238", "シンボル1068_239"}},
    {"k3b",
     {"シンボル1121_250", "シンボル1124_251", "シンボル1126_252", "シンボル1128_253", "シンボル1123_254"}},
    {"k4b",
     {"シンボル1098_262", "シンボル1100_263", "シンボル1102_264", "シンボル1104_265", "シンボル1106_266"}},
};

// The placed episodes of a router's label.
const std::vector<std::string>& placedAt(const std::string& label) {
  for (const Placed& p : kPlacements) {
    if (label == p.label) return p.episodes;
  }
  throw std::logic_error("no router at " + label);
}

TEST(BoysRouter, EachRouterPlaysTheEpisodeItsFlagNamesAndSendsAnyOtherValueToTheFloor) {
  ASSERT_EQ(EpisodeRouter::members().size(), std::size(kPlacements));
  BoysGame g;
  g.enter();
  for (const EpisodeRouter::Member& m : EpisodeRouter::members()) {
    const bool level = m.kind == EpisodeRouter::Kind::LevelStory;
    for (int value : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 99}) {
      SCOPED_TRACE(testing::Message() << m.label << " flag " << value);
      g.go("game");
      // The other flag holds a value that would pick something else, to show it plays no part.
      g.app().kflag = level ? value : 3;
      g.app().pflag = level ? 5 : value;
      g.go(m.label);
      const std::vector<std::string>& placed = placedAt(m.label);
      ASSERT_EQ(m.episodes.size(), placed.size());
      if (value < 1 || value > static_cast<int>(placed.size())) {
        EXPECT_EQ(g.game.label(), "game");
        continue;
      }
      ASSERT_EQ(g.game.label(), m.label);
      EpisodeRouter* router = level ? g.storyRouter() : g.presentRouter();
      ASSERT_NE(router, nullptr);
      EXPECT_EQ(router->currentLabel(), "ep" + std::to_string(value));
      const platform::Clip* episode = router->child("episode");
      ASSERT_NE(episode, nullptr);
      EXPECT_EQ(episode->symbol().name, placed[static_cast<size_t>(value - 1)]);
      EXPECT_EQ(g.game.sound().playing(), Files{value == 7 && m.boy == 1 ? "bgm8.mp3" : "bgm10.mp3"});
    }
  }
}

TEST(BoysRouter, AnEpisodeEndsWithItsMusicStoppedAndItsBoyInPflagThroughTheInterstitialScreen) {
  struct Case {
    const char* label;
    int kflag, pflag;
    bool album;
    int boy;
    const char* after;  // where the interstitial screen's close then leads
  };
  const Case cases[] = {
      {"k1c", 1, 0, false, 1, "game"}, {"k3c", 5, 0, false, 3, "game"}, {"k2b", 0, 4, false, 2, "game"},
      {"k4c", 3, 0, true, 4, "plf"},   {"k1b", 0, 5, true, 1, "plf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BoysGame g;
    g.enter();
    g.app().kflag = c.kflag;
    g.app().pflag = c.pflag;
    g.app().aflag = c.album;
    g.go(c.label);
    g.finishEpisode();
    EXPECT_EQ(g.game.label(), "cm");
    EXPECT_EQ(g.app().pflag, c.boy);
    EXPECT_FALSE(g.app().bflag);
    EXPECT_EQ(g.game.sound().playing(), Files{"bgm1.mp3"});  // the main music, started afresh
    g.game.wait(1000);                                       // the close button shows after a second
    ASSERT_TRUE(g.game.tap("interstitial.closebtn"));
    g.game.frames(2);
    EXPECT_EQ(g.game.label(), c.after);
  }
}

TEST(BoysRouter, TheSecondHalfOfAFirstMeetingEndsOnTheFloorWithTheReviewDueWhenPlayedLive) {
  for (bool album : {false, true}) {
    for (int boy = 1; boy <= 4; ++boy) {
      SCOPED_TRACE(testing::Message() << "Boy" << boy << (album ? " album" : " live"));
      BoysGame g;
      g.enter();
      g.app().kflag = 2;
      g.app().aflag = album;
      g.go("k" + std::to_string(boy) + "c");
      g.finishEpisode();
      EXPECT_EQ(g.app().pflag, boy);
      EXPECT_EQ(g.app().bflag, !album);
      EXPECT_EQ(g.game.label(), album ? "cm" : "game");
    }
  }
}

TEST(BoysRouter, ATalkEndsOnItsBoysNextStoryAfterALevelUpElseByTheChargesLeft) {
  struct Case {
    const char* what;
    int boy;
    int64_t level, points, charges;
    int award;  // what the talk's answer gives its bar
    const char* label;
    int kflag;
    bool mflag;
  };
  const Case cases[] = {
      {"charges left", 1, 1, 0, 3, 0, "cm", 1, false},
      {"the last charge", 2, 3, 10, 1, 6, "game", 3, true},
      {"a level-up on the last charge", 3, 1, 90, 1, 15, "k3c", 2, false},
      {"a level-up", 4, 4, 275, 2, 6, "k4c", 5, false},
      {"at the cap", 1, 7, 0, 2, 15, "cm", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoysGame g;
    g.enter();
    g.app().aflag = true;
    g.visitBoy(c.boy, c.level, c.charges, c.points);
    ASSERT_TRUE(g.game.tap("bmae"));
    g.game.frames(3);  // the talk's bar updates once by itself
    ASSERT_NE(g.talk(), nullptr);
    if (c.award > 0) {
      // The answer that ends a talk sets the award and replays the bar.
      game::AffectionBar* bar = g.talk()->instanceAs<game::AffectionBar>("bar1");
      bar->exp = c.award;
      bar->gotoAndPlay(1);
      g.game.frames(2);
    }
    g.talk()->gotoAndStop("end");  // the talk's last line handed over
    g.game.frames(2);
    EXPECT_EQ(g.game.label(), c.label);
    EXPECT_EQ(g.app().kflag, c.kflag);
    EXPECT_EQ(g.app().mflag, c.mflag);
    EXPECT_FALSE(g.app().aflag);
    if (std::string(c.label) == "k3c" || std::string(c.label) == "k4c") {
      // The new level's story plays, with the main music stopped.
      EXPECT_EQ(g.storyRouter()->currentLabel(), "ep" + std::to_string(c.kflag));
      EXPECT_EQ(g.game.sound().playing(), Files{"bgm10.mp3"});
    }
  }
}

TEST(BoysRouter, ARainTalkStopsItsRainAtItsEnd) {
  BoysGame g;
  g.enter();
  g.visitBoy(3, 1, 3);
  g.app().rand_old = 2;
  while (true) {  // draw until the rain topic comes up
    g.visit()->bmaeClick();
    if (g.visit()->currentLabel() == "tk1") break;
    g.visit()->gotoAndStop(2);
    g.app().rand_old = 2;
  }
  g.game.frames(1);
  EXPECT_EQ(g.game.sound().playing(), (Files{"bgm1.mp3", "ame.mp3"}));
  g.talk()->gotoAndStop("end");  // the talk's last line handed over
  g.game.frames(1);
  EXPECT_EQ(g.game.label(), "cm");
  EXPECT_EQ(g.game.sound().playing(), Files{"bgm1.mp3"});
}

}  // namespace
