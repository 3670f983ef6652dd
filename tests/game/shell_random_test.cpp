// The shared random draw and the random picture that uses it.
#include <gtest/gtest.h>

#include <array>

#include "ShellRoads.h"
#include "game/shell/AppRoot.h"
#include "game/shell/RandomPicture.h"
#include "support/GameHarness.h"
#include "support/TestLibrary.h"

namespace {

using namespace shell_roads;
using testing_support::GameHarness;

TEST(ShellRandom, NoTwoDrawsInARowAreEqualWhateverTheRanges) {
  GameHarness game;
  toTitle(game);
  game::AppRoot& root = app(game);
  const int ranges[] = {2, 3, 5, 8, 4, 2, 2, 3};
  int last = 0;
  for (int i = 0; i < 4000; ++i) {
    int range = ranges[i % 8];
    int r = root.RandGetInt(range);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, range);
    ASSERT_NE(r, last) << "draw " << i;
    EXPECT_EQ(root.rand_old, r);
    last = r;
  }
}

TEST(ShellRandom, RangeTwoDrawsAlternate) {
  GameHarness game;
  toTitle(game);
  game::AppRoot& root = app(game);
  int first = root.RandGetInt(2);
  for (int i = 1; i < 50; ++i) EXPECT_EQ(root.RandGetInt(2), i % 2 == 0 ? first : 3 - first);
}

TEST(ShellRandom, DrawsAreUniformOverTheNumbersAllowed) {
  GameHarness game;
  toTitle(game);
  game::AppRoot& root = app(game);
  constexpr int kDraws = 8000;
  // A first draw of a run (rand_old 0) covers all four numbers.
  std::array<int, 5> first{};
  for (int i = 0; i < kDraws; ++i) {
    root.rand_old = 0;
    ++first[static_cast<size_t>(root.RandGetInt(4))];
  }
  for (int v = 1; v <= 4; ++v) EXPECT_NEAR(first[static_cast<size_t>(v)], kDraws / 4, kDraws / 20) << v;
  // After a 1, a range-3 draw gives 2 or 3, each half of the time.
  std::array<int, 4> after{};
  for (int i = 0; i < kDraws; ++i) {
    root.rand_old = 1;
    ++after[static_cast<size_t>(root.RandGetInt(3))];
  }
  EXPECT_EQ(after[1], 0);
  EXPECT_NEAR(after[2], kDraws / 2, kDraws / 20);
  // After a value outside the range, every number of it can come.
  root.rand_old = 7;
  std::array<int, 3> outside{};
  for (int i = 0; i < 400; ++i) {
    root.rand_old = 7;
    ++outside[static_cast<size_t>(root.RandGetInt(2))];
  }
  EXPECT_GT(outside[1], 100);
  EXPECT_GT(outside[2], 100);
}

TEST(ShellRandom, ARangeBelowTwoReturnsOneAtOnceAndIsReported) {
  GameHarness game;
  toTitle(game);
  game::AppRoot& root = app(game);
  root.rand_old = 1;
  for (int range : {1, 0, -5}) {
    testing_support::DefectCatcher defects;
    EXPECT_EQ(root.RandGetInt(range), 1) << range;
    ASSERT_EQ(defects.messages.size(), 1u) << range;
    EXPECT_NE(defects.messages[0].find("RandGetInt"), std::string::npos);
  }
  // No draw happened: the remembered value is untouched.
  EXPECT_EQ(root.rand_old, 1);
}

TEST(ShellRandom, ARandomPictureShowsAFreshDrawAndMovesTheSharedValue) {
  GameHarness game;
  toTitle(game);
  game::AppRoot& root = app(game);
  std::array<int, 5> seen{};
  for (int i = 0; i < 200; ++i) {
    int before = root.rand_old;
    auto* picture = dynamic_cast<game::RandomPicture*>(root.addChild(game::RandomPicture::kSymbol));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->ran, before);
    EXPECT_EQ(root.rand_old, picture->ran);
    EXPECT_EQ(picture->currentFrame(), picture->ran);
    ++seen[static_cast<size_t>(picture->ran)];
    game.frames(1);
    // It keeps its picture.
    EXPECT_EQ(picture->currentFrame(), picture->ran);
    EXPECT_FALSE(picture->isPlaying());
    root.removeChild(picture);
  }
  for (int v = 1; v <= 4; ++v) EXPECT_GT(seen[static_cast<size_t>(v)], 20) << v;
  // The next draw anywhere avoids the picture's number.
  auto* picture = dynamic_cast<game::RandomPicture*>(root.addChild(game::RandomPicture::kSymbol));
  int shown = picture->ran;
  EXPECT_NE(root.RandGetInt(4), shown);
}

}  // namespace
