// Every talk comes in play on the road a player takes: the boy swiped on the floor, his visit menu
// with its random picture, and the real talk button, visit after visit, for each level range of both
// trucks. The picture's draw comes between the floor's pick of the boy and the topic draw, so the
// topic avoids the picture's number and not the boy's (which would keep Boy1's and Boy3's topic 1 and
// Boy2's and Boy4's topic 2 from ever playing).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/boys/VisitScreen.h"
#include "game/floor_harness.h"
#include "game/shell/RandomPicture.h"

namespace {

using floor_test::FloorGame;
using game::VisitScreen;

// The visit screen on AppRoot's current label, if AppRoot shows one.
VisitScreen* visitScreen(FloorGame& g) {
  return g.app().childAs<VisitScreen>("visit");
}

TEST(BoysTopicsRoad, EveryTalkOfEveryLevelRangeComesInPlayThroughTheFloorAndTheTalkButton) {
  struct Case {
    int shop;
    int64_t level;  // both boys of the shop
  };
  const Case cases[] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
  std::set<std::string> talks;  // every talk scene that came in play
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shop " << c.shop << ", level " << c.level);
    const int firstBoy = c.shop == 1 ? 1 : 3;
    const int range = VisitScreen::topicRange(c.level);
    FloorGame g;
    g.enter([&](platform::Store& s) {
      s.setInt("car", c.shop);
      s.setInt("car2lev", c.shop == 2 ? 1 : 0);
      for (int boy : {firstBoy, firstBoy + 1}) s.setInt("k" + std::to_string(boy) + "lev", c.level);
      s.setInt("num", 0);  // an empty floor, so nobody stands in front of the boy
      s.setInt("oldtime", g.now());
    });
    std::map<int, std::set<int>> seen;  // topics by boy
    const auto done = [&] {
      for (int boy : {firstBoy, firstBoy + 1}) {
        if (static_cast<int>(seen[boy].size()) < range) return false;
      }
      return true;
    };
    for (int visit = 0; visit < 200 && !done(); ++visit) {
      // The boy walks in; a swipe over him once he is on the screen takes him to his visit.
      ASSERT_TRUE(g.stepUntil([&] { return g.boy() != nullptr && g.boy()->x < 600; }));
      const int boy = g.boy()->boy().number;
      ASSERT_TRUE(g.swipeOver(*g.boy()));
      const std::string label = "k" + std::to_string(boy) + "a";
      ASSERT_TRUE(g.stepUntil([&] { return g.game.label() == label; }));
      g.game.frames(2);
      VisitScreen* screen = visitScreen(g);
      ASSERT_NE(screen, nullptr);
      auto* picture = screen->childAs<game::RandomPicture>("special");
      EXPECT_NE(picture, nullptr);
      const int pictureDrew = picture != nullptr ? picture->ran : 0;
      if (picture != nullptr) {
        EXPECT_EQ(g.app().rand_old, pictureDrew);
      }

      ASSERT_TRUE(g.game.tap("bmae"));
      g.game.frames(2);
      const std::string topicLabel = screen->currentLabel();
      ASSERT_EQ(topicLabel.rfind("tk", 0), 0u) << topicLabel;
      const int topic = std::stoi(topicLabel.substr(2));
      EXPECT_GE(topic, 1);
      EXPECT_LE(topic, range);
      EXPECT_NE(topic, pictureDrew);  // the shared draw never repeats the last number
      platform::Clip* talk = screen->child("talk");
      ASSERT_NE(talk, nullptr);
      EXPECT_EQ(talk->symbol().name, screen->member().topics[topic - 1]);
      seen[boy].insert(topic);
      talks.insert(talk->symbol().name);

      // Back on the floor with the charge given back, as after the talk's end.
      g.game.store().setInt("kpkp", 3);
      g.reenter();
    }
    for (int boy : {firstBoy, firstBoy + 1}) {
      EXPECT_EQ(static_cast<int>(seen[boy].size()), range) << "Boy" << boy;
    }
  }
  EXPECT_EQ(talks.size(), 32u);
}

}  // namespace
