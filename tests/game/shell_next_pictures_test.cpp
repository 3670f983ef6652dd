// The pictures of what can come next: the large pictures of each screen and page the player reaches
// on the way from the title to the floor and into the album were asked for before the frame that
// first shows them, at the size they show at.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ShellRoads.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "support/GameHarness.h"

namespace {

using namespace shell_roads;
using testing_support::GameHarness;

// A picture by its file and its size in stage units (to a hundredth).
using Sized = std::tuple<std::string, long, long>;

Sized sized(const platform::DrawOp& op) {
  return {op.picture, std::lround(op.rect.w * 100), std::lround(op.rect.h * 100)};
}

// Watches every frame: a large picture (a quarter of the stage or more: a backdrop, a page, a
// panel) that a frame shows and the frame before did not must be among what the stage gathered, at
// the end of the frame before, as what may show next.
class NextPictures {
 public:
  explicit NextPictures(GameHarness& game) : game_(game) {
    game.app().afterEachFrame([this] { look(); });
  }
  ~NextPictures() { game_.app().afterEachFrame({}); }
  NextPictures(const NextPictures&) = delete;
  NextPictures& operator=(const NextPictures&) = delete;

  // The large pictures that showed unasked, with the label they showed on.
  const std::vector<std::string>& unasked() const { return unasked_; }
  // How many large pictures came on screen asked for.
  int asked() const { return asked_; }

 private:
  void look() {
    std::vector<platform::DrawOp> ops;
    platform::buildDisplayList(game_.root(), ops);
    std::set<Sized> shown;
    for (const platform::DrawOp& op : ops) {
      if (op.kind == platform::DrawOp::Kind::Picture && op.rect.w * op.rect.h >= 640 * 960 / 4)
        shown.insert(sized(op));
    }
    for (const Sized& picture : shown) {
      if (shown_.contains(picture)) continue;
      if (next_.contains(picture)) {
        ++asked_;
      } else if (!first_) {
        unasked_.push_back(std::get<0>(picture) + " on " + game_.label());
      }
    }
    first_ = false;
    shown_ = std::move(shown);
    next_.clear();
    for (const platform::DrawOp& op : game_.stage().nextPictures()) next_.insert(sized(op));
  }

  GameHarness& game_;
  std::set<Sized> shown_, next_;
  std::vector<std::string> unasked_;
  int asked_ = 0;
  bool first_ = true;
};

TEST(NextPictures, TheTitleTheOpeningTheFloorAndTheAlbumAreAskedForBeforeTheyShow) {
  GameHarness game;
  NextPictures watch(game);
  toNameEntry(game);
  ASSERT_TRUE(game.type("fnameText", "子"));
  ASSERT_TRUE(game.type("mnameText", "花子"));
  sendAndPageThrough(game);
  game.wait(kSettleMs);
  ASSERT_EQ(game.label(), "game");
  ASSERT_TRUE(game.tap("albumBtn"));
  game.wait(1000);
  ASSERT_EQ(game.label(), "album");
  EXPECT_TRUE(watch.unasked().empty()) << ::testing::PrintToString(watch.unasked());
  // The title, the opening's pages, the floor and the album top at the least.
  EXPECT_GE(watch.asked(), 6);
}

}  // namespace
