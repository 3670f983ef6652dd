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
  const std::string path = std::string(KC_TEST_DATA_DIR) + "/roads/boy1_story.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  // The road's legs, and his points before each leg after the first.
  std::vector<std::string> legs(1);
  std::vector<int> points;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#points ", 0) == 0) {
      points.push_back(std::stoi(line.substr(8)));
      legs.emplace_back();
    }
    legs.back() += line + "\n";
  }
  ASSERT_EQ(points.size(), 2u);
  int lineOffset = 0;
  for (size_t leg = 0; leg < legs.size(); ++leg) {
    SCOPED_TRACE(testing::Message() << "leg " << leg + 1);
    if (leg > 0) g.store().setInt("k1exp", points[leg - 1]);
    // Blank lines in front keep the whole file's line numbers in the messages.
    std::istringstream text(std::string(static_cast<size_t>(lineOffset), '\n') + legs[leg]);
    lineOffset += static_cast<int>(std::count(legs[leg].begin(), legs[leg].end(), '\n'));
    frontend::ScriptPlayer script;
    std::ostringstream out, err;
    ASSERT_TRUE(script.parse(text, path, err)) << err.str();
    ASSERT_EQ(script.play(g.game.app(), out, err), frontend::ScriptPlayer::kOk) << err.str() << out.str();
  }
  // His third level story has ended through the interstitial screen on the floor.
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.store().getInt("k1lev"), 3);
}

}  // namespace
