// Discarding clips from inside their own handlers: the screen changes of the game all happen so.
#include <gtest/gtest.h>

#include "platform/Timer.h"
#include "support/TestLibrary.h"

using platform::Clip;
using platform::Handle;
using testing_support::makeSymbol;
using testing_support::place;
using testing_support::TestStage;
using testing_support::withBox;
using Log = std::vector<std::string>;

namespace {

// A resource that notes when it is disposed.
struct Resource : platform::Disposable {
  int disposed = 0;
  void dispose() override { ++disposed; }
};

// A root with two labelled screens; screen A holds a button with a child, screen B a plain panel.
struct Screens : ::testing::Test {
  TestStage t;
  Clip* root = nullptr;
  void SetUp() override {
    auto r = makeSymbol("Root", 2, {{"a", 1}, {"b", 2}});
    r.placements = {place("screenA", "Screen", "1"), place("screenB", "Screen", "2")};
    auto screen = makeSymbol("Screen", 2);
    screen.placements = {place("btn", "Button", "1-2")};
    auto button = withBox(makeSymbol("Button", 2), 0, 0, 100, 100);
    button.placements = {place("icon", "Icon", "1-2")};
    t.add(r);
    t.add(screen);
    t.add(button);
    t.add(makeSymbol("Icon", 2));
    for (auto s : {"Root", "Screen", "Button", "Icon"}) {
      t.probe(s);
      t.log.stopFrames[s] = {1, 2};
    }
    root = t.start("Root");
    t.log.take();
  }
  Clip* button() const { return root->child("screenA")->child("btn"); }
};

TEST_F(Screens, DiscardEndsEverythingTheSubtreeHolds) {
  Clip* screen = root->child("screenA");
  Clip* icon = button()->child("icon");
  Resource res;
  icon->own(&res);
  int frames = 0, releases = 0, activations = 0, ticks = 0;
  icon->addEnterFrame("f", [&] { ++frames; });
  icon->addStageRelease("r", [&](const platform::TouchEvent&) { ++releases; });
  icon->addAppListener(platform::AppEvent::VideoFinished, "v", [&] { ++activations; });
  platform::Timer timer(*icon, 10, 0);
  timer.onTick([&] { ++ticks; });
  timer.start();
  Handle<> hs(screen), hi(icon);

  screen->discard();
  EXPECT_TRUE(icon->discarded());
  EXPECT_EQ(root->child("screenA"), nullptr);  // out of the tree at once
  EXPECT_FALSE(hs);
  EXPECT_FALSE(hi);
  EXPECT_EQ(res.disposed, 1);
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(t.log.take(), (Log{"-icon", "-btn", "-screenA"}));  // innermost first

  t.stage->touchDown({10, 10});
  t.stage->touchUp({10, 10});
  t.stage->raise(platform::AppEvent::VideoFinished);
  t.tick(3);
  EXPECT_EQ(frames + releases + activations + ticks, 0);
}

TEST_F(Screens, AHandlerMayDiscardItsOwnClip) {
  Clip* btn = button();
  int after = 0;
  btn->addTouch(platform::TouchType::Tap, "tap", [&](const platform::TouchEvent&) { btn->discard(); });
  btn->addTouch(platform::TouchType::Tap, "second", [&](const platform::TouchEvent&) { ++after; });
  btn->addEnterFrame("f", [&] { ++after; });
  t.stage->touchDown({10, 10});
  t.stage->touchUp({10, 10});
  EXPECT_EQ(after, 0);
  t.tick(2);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(root->child("screenA")->child("btn"), nullptr);
}

TEST_F(Screens, AHandlerMayDiscardItsContainer) {
  Clip* icon = button()->child("icon");
  int later = 0;
  icon->addEnterFrame("first", [&] { root->child("screenA")->discard(); });
  icon->addEnterFrame("second", [&] { ++later; });
  button()->addEnterFrame("third", [&] { ++later; });
  t.tick(2);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(root->child("screenA"), nullptr);
}

TEST_F(Screens, TheRootMovingAwayInsideAChildHandlerEndsTheOldScreen) {
  Clip* btn = button();
  Handle<> old(root->child("screenA"));
  int after = 0;
  t.log.actions[{"btn", 2}] = [&](Clip&) { ++after; };
  btn->addTouch(platform::TouchType::Tap, "go", [&](const platform::TouchEvent&) {
    root->gotoAndStop("b");
    // Still inside the discarded button's handler: it is out of the tree and nothing runs for it.
    EXPECT_TRUE(btn->discarded());
    btn->gotoAndStop(2);
    btn->addEnterFrame("late", [&] { ++after; });
  });
  t.stage->touchDown({10, 10});
  t.stage->touchUp({10, 10});
  EXPECT_FALSE(old);
  EXPECT_NE(root->child("screenB"), nullptr);
  EXPECT_EQ(t.log.take(), (Log{"-icon", "-btn", "-screenA", "Root:2", "+screenB", "screenB:1", "+btn",
                               "btn:1", "+icon", "icon:1"}));
  t.tick(2);
  EXPECT_EQ(after, 0);
}

TEST_F(Screens, ADiscardInsideFrameEntryStopsTheRestOfIt) {
  // The screen's frame script moves the root away while the screen's new children wait to start.
  t.log.actions[{"screenB", 1}] = [&](Clip&) { root->gotoAndStop("a"); };
  root->gotoAndStop("b");
  EXPECT_EQ(t.log.take(),
            (Log{"-icon", "-btn", "-screenA", "Root:2", "+screenB", "screenB:1", "-icon", "-btn", "-screenB",
                 "Root:1", "+screenA", "screenA:1", "+btn", "btn:1", "+icon", "icon:1"}));
  EXPECT_EQ(root->currentFrame(), 1);
}

TEST(TimelineWalk, AScriptMovingTheRootAwayMidTickEndsTheRestOfTheOldScreen) {
  TestStage t;
  auto r = makeSymbol("Root", 2);
  r.placements = {place("old", "Screen", "1"), place("new", "Screen", "2")};
  auto screen = makeSymbol("Screen");
  screen.placements = {place("k1", "Kid", "1", 1), place("k2", "Kid", "1", 2)};
  t.add(r);
  t.add(screen);
  t.add(makeSymbol("Kid", 2));
  t.probe("Kid");
  t.probe("Root");
  t.log.stopFrames["Root"] = {1, 2};
  Clip* root = t.start("Root");
  Handle<> k2(root->child("old")->child("k2"));
  t.log.actions[{"k1", 2}] = [&](Clip&) {
    if (root->currentFrame() == 1) root->gotoAndStop(2);
  };
  t.log.take();
  t.tick();
  // k2 of the old screen would have come next in the walk; the new screen's kids wait a tick.
  // A subtree hears its discard children first, front to back.
  EXPECT_EQ(t.log.take(), (Log{"k1:2", "-k2", "-k1", "Root:2", "+k1", "k1:1", "+k2", "k2:1"}));
  EXPECT_FALSE(k2);
  t.tick();
  EXPECT_EQ(t.log.take(), (Log{"k1:2", "k2:2"}));
}

TEST_F(Screens, ATimerHandlerMayDiscardTheScreenOfOtherTimers) {
  Clip* screen = root->child("screenA");
  platform::Timer first(*screen, 100), second(*button(), 100);
  int secondTicks = 0;
  first.onTick([&] { root->gotoAndStop("b"); });
  second.onTick([&] { ++secondTicks; });
  first.start();
  second.start();
  t.tick(10);
  EXPECT_EQ(secondTicks, 0);
  EXPECT_EQ(root->currentFrame(), 2);
}

TEST_F(Screens, TheStageFreesWhatIsLeftWhenItGoes) {
  root->addChild("Button", "extra")->discard();
  t.stage.reset();  // discarded and live clips alike, no callbacks into game code
  SUCCEED();
}

TEST_F(Screens, OwnedResourcesCanBeDisowned) {
  Resource kept, gone;
  Clip* screen = root->child("screenA");
  screen->own(&kept);
  screen->own(&gone);
  screen->own(&gone);  // once is enough
  screen->disown(&kept);
  screen->discard();
  EXPECT_EQ(kept.disposed, 0);
  EXPECT_EQ(gone.disposed, 1);
}

}  // namespace
