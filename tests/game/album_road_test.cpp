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
  boys_test::playRoad(g.game, "album_replay.txt", "k1exp", 1);
  if (HasFatalFailure()) return;
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.store().getInt("k1lev"), 2);
  // Of every banner the road made, none is left but the floor's, and none went twice.
  EXPECT_TRUE(g.noneDisposedTwice());
}

}  // namespace
