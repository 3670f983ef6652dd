// Boy1's story read from his first swipe to his third level story, through his visits' talks, as a
// headless script played on the real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/headless/ScriptPlayer.h"
#include "game/boys_harness.h"

namespace {

// The road is tests/data/roads/boy1_story.txt. Its talks are the real scenes, and a good answer gives
// 15 points, far short of a level's need; so the road stops at each line "#points N" on his visit
// screen, and the test sets Boy1's points to N (15 short of the need) before the road goes on: the
// good answers of the talk that follows then raise his level for real.
TEST(Boy1Story, FromHisFirstSwipeToHisThirdLevelStoryThroughTalks) {
  boys_test::BoysGame g;
  g.enter();
  boys_test::playRoad(g.game, "boy1_story.txt", "k1exp", 2);
  if (HasFatalFailure()) return;
  // His third level story has ended through the interstitial screen on the floor.
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.store().getInt("k1lev"), 3);
}

}  // namespace
