// Listener rules: per-frame handlers, stage releases, application events and posted work.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/TestLibrary.h"

using platform::AppEvent;
using platform::Clip;
using platform::TouchEvent;
using testing_support::makeSymbol;
using testing_support::TestStage;
using Log = std::vector<std::string>;

namespace {

// Gives a test its own stage with Root started and two Kid clips, a created before b. Handlers
// append strings to log, and comparing it with an exact list checks the order and number of calls
// at once.
struct Events : ::testing::Test {
  TestStage t;
  Clip* root = nullptr;
  Clip* a = nullptr;
  Clip* b = nullptr;
  Log log;
  void SetUp() override {
    t.add(makeSymbol("Root"));
    t.add(makeSymbol("Kid"));
    root = t.start("Root");
    a = root->addChild("Kid", "a");
    b = root->addChild("Kid", "b");
  }
  // Makes a handler that appends s to log when it runs. The string is captured by value because
  // the parameter is gone once note returns; log is reached through this, so the handler must not
  // run after the fixture is destroyed.
  std::function<void()> note(std::string s) {
    return [this, s] { log.push_back(s); };
  }
};

// Although a was created first, b.x logs first, and b's two handlers are not grouped. Order
// follows the addEnterFrame calls over the whole stage, not the order of clips in the tree.
TEST_F(Events, PerFrameHandlersRunInTheOrderAddedAcrossClips) {
  b->addEnterFrame("x", note("b.x"));
  a->addEnterFrame("x", note("a.x"));
  b->addEnterFrame("y", note("b.y"));
  t.tick();
  EXPECT_EQ(log, (Log{"b.x", "a.x", "b.y"}));
}

// A handler is identified by its clip and tag together. The second add for a under "x" is dropped
// rather than replacing the first, while the same tag on b is a separate entry.
TEST_F(Events, AddingAHandlerTwiceChangesNothing) {
  a->addEnterFrame("x", note("first"));
  a->addEnterFrame("x", note("second"));
  b->addEnterFrame("x", note("other clip, same tag"));
  t.tick();
  EXPECT_EQ(log, (Log{"first", "other clip, same tag"}));
  EXPECT_TRUE(a->hasEnterFrame("x"));
}

// Tick one logs x and registers late, which waits. On tick two the handler adds late again, but
// that tag is already taken on b, so late is logged once.
TEST_F(Events, AHandlerAddedDuringDispatchFirstRunsNextTick) {
  a->addEnterFrame("x", [&] {
    log.push_back("x");
    b->addEnterFrame("late", note("late"));
  });
  t.tick();
  EXPECT_EQ(log, (Log{"x"}));
  t.tick();
  EXPECT_EQ(log, (Log{"x", "x", "late"}));
}

// y comes after x in the list and has not yet had its turn when x removes it, so it must not run
// even in the first tick. The second tick shows that x's removal of itself lasted.
TEST_F(Events, RemovalTakesEffectAtOnceEvenMidDispatch) {
  a->addEnterFrame("x", [&] {
    log.push_back("x");
    b->removeEnterFrame("y");
    a->removeEnterFrame("x");  // its own entry: the running handler is kept alive until it returns
  });
  b->addEnterFrame("y", note("y"));
  t.tick(2);
  EXPECT_EQ(log, (Log{"x"}));
  EXPECT_FALSE(a->hasEnterFrame("x"));
}

// Removing a handler frees its tag and gives up its place. If the old place were kept, "a again"
// would log before "b".
TEST_F(Events, ARemovedHandlerCanBeAddedAgainAtTheBack) {
  a->addEnterFrame("x", note("a"));
  b->addEnterFrame("x", note("b"));
  a->removeEnterFrame("x");
  a->addEnterFrame("x", note("a again"));
  t.tick();
  EXPECT_EQ(log, (Log{"b", "a again"}));
}

TEST_F(Events, HandlersOfAClipCreatedByAHandlerStartNextTick) {
  a->addEnterFrame("spawn", [&] {
    // The handler runs in both ticks, so this guard keeps it from creating a second child named c.
    // The first tick creates c and the second runs c's handler.
    if (root->child("c")) return;
    Clip* c = root->addChild("Kid", "c");
    c->addEnterFrame("x", note("c"));
  });
  t.tick();
  EXPECT_TRUE(log.empty());
  t.tick();
  EXPECT_EQ(log, (Log{"c"}));
}

TEST_F(Events, ListenersNeedTheClipOnTheStage) {
  // This clip is made directly instead of through addChild, so it is on no stage. Adding a
  // listener to it must report one defect, which the catcher, set up before the call, collects.
  auto loose = std::make_unique<Clip>();
  testing_support::DefectCatcher defects;
  loose->addEnterFrame("x", note("never"));
  EXPECT_EQ(defects.messages.size(), 1u);
}

// --- stage releases ---

TEST_F(Events, EveryStageReleaseListenerHearsEveryRelease) {
  a->addStageRelease("r", [&](const TouchEvent&) { log.push_back("a"); });
  b->addStageRelease("r", [&](const TouchEvent&) { log.push_back("b"); });
  // Two rounds show that a listener stays registered after it has been called: each release logs
  // a, then b.
  for (int i = 0; i < 2; ++i) {
    t.stage->touchDown({600, 900});
    t.stage->touchUp({600, 900});
  }
  EXPECT_EQ(log, (Log{"a", "b", "a", "b"}));
}

TEST_F(Events, AReleaseListenerAddedDuringAReleaseMissesIt) {
  // A one-tap-does-one-thing chain: the release that leads to the next step must not also pass it.
  a->addStageRelease("first", [&](const TouchEvent&) {
    log.push_back("first");
    // Without this removal the second release would log "first" again. With it, release one logs
    // "first" and release two only "second".
    a->removeStageRelease("first");
    b->addStageRelease("second", [&](const TouchEvent&) { log.push_back("second"); });
  });
  t.stage->touchDown({1, 1});
  t.stage->touchUp({1, 1});
  EXPECT_EQ(log, (Log{"first"}));
  t.stage->touchDown({1, 1});
  t.stage->touchUp({1, 1});
  EXPECT_EQ(log, (Log{"first", "second"}));
}

// One touchUp produces both the tap and the stage release. The listener is added while that
// touchUp is still being handled, so it must wait for a later one, and only "tap" is logged.
TEST_F(Events, AReleaseListenerAddedByATapMissesThatRelease) {
  auto box = testing_support::withBox(makeSymbol("Btn"), 0, 0, 50, 50);
  t.add(box);
  Clip* btn = root->addChild("Btn", "btn");
  btn->addTouch(platform::TouchType::Tap, "tap", [&](const TouchEvent&) {
    log.push_back("tap");
    btn->addStageRelease("next", [&](const TouchEvent&) { log.push_back("release"); });
  });
  t.stage->touchDown({5, 5});
  t.stage->touchUp({5, 5});
  EXPECT_EQ(log, (Log{"tap"}));
}

// b's listener exists when the release begins, but a's runs first and removes it, so it is passed
// over in that same release.
TEST_F(Events, AReleaseListenerRemovedDuringAReleaseIsSkipped) {
  a->addStageRelease("r", [&](const TouchEvent&) {
    log.push_back("a");
    b->removeStageRelease("r");
  });
  b->addStageRelease("r", [&](const TouchEvent&) { log.push_back("b"); });
  t.stage->touchDown({1, 1});
  t.stage->touchUp({1, 1});
  EXPECT_EQ(log, (Log{"a"}));
}

// --- application events ---

TEST_F(Events, ActivateComesOnlyAfterADeactivate) {
  a->addAppListener(AppEvent::Deactivate, "d", note("a.off"));
  b->addAppListener(AppEvent::Deactivate, "d", note("b.off"));
  a->addAppListener(AppEvent::Activate, "u", note("a.on"));
  b->addAppListener(AppEvent::Activate, "u", note("b.on"));
  t.stage->activate();  // never deactivated: ignored
  t.stage->deactivate();
  t.stage->deactivate();  // already inactive: ignored
  EXPECT_FALSE(t.stage->active());
  // These two calls together give just one round of Activate: a.on and b.on each appear once in
  // the expected log.
  t.stage->raise(AppEvent::Activate);
  t.stage->activate();
  EXPECT_EQ(log, (Log{"a.off", "b.off", "a.on", "b.on"}));
}

// The tag "v" is used under two events without a clash. Raising VideoFinished leaves the started
// listener alone, and after the removal a second raise logs nothing.
TEST_F(Events, ServiceReportsReachTheirListeners) {
  a->addAppListener(AppEvent::VideoFinished, "v", note("finished"));
  a->addAppListener(AppEvent::VideoStarted, "v", note("started"));
  t.stage->raise(AppEvent::VideoFinished);
  a->removeAppListener(AppEvent::VideoFinished, "v");
  t.stage->raise(AppEvent::VideoFinished);
  EXPECT_EQ(log, (Log{"finished"}));
}

// Every event has its own list, and the table's end is no event: a listener or a raise for it is a
// defect that touches no list.
TEST_F(Events, EachApplicationEventHasItsOwnListeners) {
  for (size_t e = 0; e < platform::kAppEventCount; ++e) {
    const auto event = static_cast<AppEvent>(e);
    a->addAppListener(event, "each", note(std::to_string(e)));
  }
  t.stage->raise(AppEvent::VideoPlayable);
  t.stage->raise(AppEvent::VideoFinished);
  // The labels are the numeric values of the events, so this line relies on VideoPlayable being 2
  // and VideoFinished being 4. Reordering AppEvent changes the expected strings.
  EXPECT_EQ(log, (Log{"2", "4"}));
  testing_support::DefectCatcher defects;
  a->addAppListener(AppEvent::Count, "none", note("none"));
  t.stage->raise(AppEvent::Count);
  a->removeAppListener(AppEvent::Count, "none");
  // The add, the raise and the removal for Count report one defect apiece, which makes three.
  EXPECT_EQ(defects.messages.size(), 3u);
  EXPECT_EQ(log, (Log{"2", "4"}));
}

// --- posted work ---

TEST_F(Events, PostedWorkRunsAtTheStartOfTheNextTick) {
  a->addEnterFrame("x", note("frame"));
  // Work posted by posted work waits for the following tick instead of extending the current one,
  // so work that reposts itself cannot keep a tick from ending.
  t.stage->post([&] {
    log.push_back("posted");
    t.stage->post(note("posted by posted"));
  });
  EXPECT_TRUE(log.empty());
  t.tick();
  EXPECT_EQ(log, (Log{"posted", "frame"}));
  t.tick();
  EXPECT_EQ(log, (Log{"posted", "frame", "posted by posted", "frame"}));
}

TEST_F(Events, WorkPostedFromAnotherThreadRunsOnTheLoopInOrder) {
  // An audio or service callback may post from its own thread while the loop ticks.
  constexpr int kPosts = 20000;
  // A plain vector is enough because the posting thread never touches it: the pushes happen inside
  // the posted work, which tick runs on this thread. Only done is shared directly, hence the
  // atomic.
  std::vector<int> ran;
  std::atomic<bool> done{false};
  std::thread poster([&] {
    for (int i = 0; i < kPosts; ++i) t.stage->post([&ran, i] { ran.push_back(i); });
    done = true;
  });
  while (!done) t.tick();
  poster.join();
  // The loop can end with work still queued, when the last posts arrive after a tick has taken its
  // work but before done is read. This tick, after the join, runs that remainder.
  t.tick();
  // The size is asserted first so that the loop below cannot index past the end of ran.
  ASSERT_EQ(ran.size(), static_cast<size_t>(kPosts));
  for (int i = 0; i < kPosts; ++i) ASSERT_EQ(ran[static_cast<size_t>(i)], i);
}

}  // namespace
