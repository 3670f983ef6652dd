// The tutorial replay through the real game: reached from the settings panel, its pages from the
// tutorial's one page list in order, the box placed by the screen's shape, and the road back to a
// floor rebuilt from the store with its arrivals, with nothing stored, no flag changed and the main
// music playing on throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/GameData.h"
#include "game/episodes/TutorialScene.h"
#include "game/floor_harness.h"
#include "game/shell/TypingTextBox.h"
#include "game/text/PageRecord.h"

namespace {

// The floor with the settings panel's way to the tutorial, and the replay's scene and box read back.
class TutorialGame : public floor_test::FloorGame {
 public:
  using FloorGame::FloorGame;

  game::TutorialScene* scene() { return app().childAs<game::TutorialScene>("tutorial"); }
  game::TypingTextBox* box() { return scene() ? scene()->childAs<game::TypingTextBox>("textBox") : nullptr; }
  int frame() { return scene() ? scene()->currentFrame() : 0; }
  // The page list the running game shows in the opening and in the replay.
  const std::vector<game::PageRecord>& pages() { return game::GameData::of(game.root()).texts.tutorial; }

  // The floor's settings button, then the panel's tutorial button: the replay on its first page.
  void toTutorial() {
    ASSERT_TRUE(game.tap("setupBtn"));
    game.frames(10);
    ASSERT_TRUE(game.tap("setup.tyutBtn"));
    game.frames(1);
    ASSERT_EQ(game.label(), "tyut");
    ASSERT_EQ(frame(), 1);
  }

  // A release at a stage point: by default an empty spot above the pictures.
  void release(double x = 320, double y = 160) { game.tapAt(x, y); }

  // Completes and hands over every page from the one on show, up to the page before the last
  // (left complete, waiting for its hand-over). False when a page would not move on.
  bool readToLastPage() {
    const int last = static_cast<int>(pages().size());
    while (frame() != 0 && frame() < last) {
      const int k = frame();
      release();
      release();
      if (frame() != k + 1) return false;
      game.frames(2);
    }
    release();
    return frame() == last && box() != nullptr && box()->complete();
  }

  // The stream of the main music most lately started.
  const frontend::MusicRecord* mainMusic() {
    const frontend::MusicRecord* found = nullptr;
    for (const frontend::MusicRecord& r : game.sound().music()) {
      if (r.file == "bgm1.mp3") found = &r;
    }
    return found;
  }
};

// Every page in the list's order, each typed until a release completes it (a release on a picture
// of the game's screens included) and handed over by the next; the last hand-over goes straight to
// the floor, with no interstitial screen, no flag or store key changed and the one main music
// stream playing on from the floor through the tutorial and back.
TEST(TutorialReplay, PagesThroughTheTutorialsPagesAndEndsOnTheFloor) {
  TutorialGame g;
  g.enter();
  const frontend::MusicRecord* music = g.mainMusic();
  ASSERT_NE(music, nullptr);
  const int stream = music->id;
  const int starts = g.game.sound().starts("bgm1.mp3");
  g.toTutorial();
  const std::map<std::string, platform::StoreValue> stored = g.game.store().entries();
  const nlohmann::json flags = g.game.dump()["flag"];

  const int count = static_cast<int>(g.pages().size());
  ASSERT_EQ(g.scene()->symbol().frames, count + 1);
  for (int k = 1; k <= count; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(g.frame(), k);
    ASSERT_NE(g.box(), nullptr);
    const std::string page = g.pages()[static_cast<size_t>(k - 1)].compose({});
    EXPECT_EQ(g.scene()->myData, page);
    EXPECT_TRUE(g.box()->typing());
    g.game.frames(3);
    // A tap on the pictures (the middle of the screen) does what a tap anywhere does.
    if (k % 2 == 0) {
      g.release(320, 380);
    } else {
      g.release();
    }
    EXPECT_EQ(g.frame(), k);
    EXPECT_TRUE(g.box()->complete());
    EXPECT_EQ(g.box()->textField("myField")->shownText(), page);
    EXPECT_EQ(g.mainMusic()->id, stream);
    EXPECT_TRUE(g.mainMusic()->playing());
    if (k == count) {
      EXPECT_EQ(g.game.store().entries(), stored);
      EXPECT_EQ(g.game.dump()["flag"], flags);
    }
    g.release();
    if (k < count) {
      EXPECT_EQ(g.game.label(), "tyut");
      EXPECT_EQ(g.frame(), k + 1);
      EXPECT_LE(g.box()->cnt, 1);  // the hand-over's release did not complete the next page
    }
  }
  // Straight to the floor in the hand-over's own step, with the same flags and store.
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.game.dump()["flag"], flags);
  EXPECT_EQ(g.game.store().entries(), stored);
  EXPECT_EQ(g.scene(), nullptr);
  ASSERT_TRUE(g.stepUntil([&] { return g.entered(); }, 10));
  g.game.frames(30);
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.game.sound().starts("bgm1.mp3"), starts);
  EXPECT_EQ(g.mainMusic()->id, stream);
  EXPECT_EQ(g.game.sound().playing(), std::vector<std::string>{"bgm1.mp3"});
  EXPECT_TRUE(g.app().child("setupBtn")->visible);
}

// The floor left for the tutorial is saved by its Reset and stopped; the floor after it is a fresh
// one set up from the store, with the customers who arrived while the tutorial was read (one a whole
// minute). A second visit starts again at the first page.
TEST(TutorialReplay, TheFloorAfterItIsRebuiltFromTheStoreWithTheArrivals) {
  TutorialGame g;
  g.enter([&](platform::Store& s) {
    s.setInt("oldtime", g.now());
    s.setInt("num", 3);
  });
  g.probe().earn(340);
  g.toTutorial();
  EXPECT_EQ(g.floor(), nullptr);
  EXPECT_EQ(g.game.store().getInt("coin"), 340);
  EXPECT_EQ(g.game.store().getInt("oldtime"), g.now());
  const int64_t saved = g.game.store().getInt("num");
  ASSERT_GE(saved, 3);
  ASSERT_LE(saved, 5);
  const std::map<std::string, platform::StoreValue> stored = g.game.store().entries();

  g.game.away(300);  // five minutes pass while the tutorial is read
  ASSERT_TRUE(g.readToLastPage());
  EXPECT_EQ(g.game.store().entries(), stored);
  g.release();
  ASSERT_EQ(g.game.label(), "game");
  ASSERT_TRUE(g.stepUntil([&] { return g.entered(); }, 10));
  EXPECT_EQ(g.actorCount(), saved + 5);
  EXPECT_EQ(g.floor()->coins(), 340);

  g.game.frames(10);
  g.toTutorial();
  EXPECT_EQ(g.scene()->myData, g.pages().front().compose({}));
  EXPECT_TRUE(g.box()->typing());
  EXPECT_LE(g.box()->cnt, 2);
}

// The box sits 125 above the stage's bottom on a squarer screen and 125 above the visible bottom on
// a screen at least one and a half times as tall as wide; it keeps that place on the later pages.
TEST(TutorialReplay, TheBoxIsPlacedByTheScreensShape) {
  struct Case {
    double pad, ssh, bottomEdgeY, y;
  } cases[] = {{1.49, 960, 1000, 835}, {1.5, 960, 1100, 975}, {2.0, 960, 1140, 1015}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    TutorialGame g;
    g.enter();
    // As the start-up would have measured them on such a screen.
    g.game.store().setReal("pad", c.pad);
    g.game.store().setReal("ssh", c.ssh);
    g.game.store().setReal("hhhhh", c.bottomEdgeY);
    g.toTutorial();
    EXPECT_EQ(g.box()->y, c.y);
    EXPECT_EQ(g.scene()->pad, c.pad);
    EXPECT_EQ(g.scene()->ssh, c.ssh);
    EXPECT_EQ(g.scene()->bottomEdgeY, c.bottomEdgeY);
    g.release();
    g.release();
    ASSERT_EQ(g.frame(), 2);
    EXPECT_EQ(g.box()->y, c.y);
  }
}

}  // namespace
