// Boy1's first two level stories unlocked in play and replayed from the album, as a headless script
// played on the real game: each replay comes back to his album page.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/headless/ScriptPlayer.h"
#include "game/album_harness.h"

namespace {

// The road is tests/data/roads/album_replay.txt. Its talks are the real scenes, and a good answer
// gives 15 points, short of the need of 60; so the road stops at its line "#points N" on Boy1's visit
// screen, and the test sets his points to N (15 short of the need) before the road goes on: the good
// answers of the talk that follows then raise his level for real.
TEST(AlbumRoad, BoyOnesFirstTwoStoriesUnlockedInPlayAreReplayedFromTheAlbumAndLeadBackToHisPage) {
  album_test::AlbumGame g;
  g.enter();
  const std::string path = std::string(KC_TEST_DATA_DIR) + "/roads/album_replay.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::vector<std::string> legs(1);
  std::vector<int> points;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#points ", 0) == 0) {
      points.push_back(std::stoi(line.substr(8)));
      legs.emplace_back();
    }
    legs.back() += line + "\n";
  }
  ASSERT_EQ(points.size(), 1u);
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
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.store().getInt("k1lev"), 2);
  // Of every banner the road made, none is left but the floor's, and none went twice.
  EXPECT_TRUE(g.noneDisposedTwice());
}

}  // namespace
