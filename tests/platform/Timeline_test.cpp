// Frame moves and placements: the rules every screen of the game stands on.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Timer.h"
#include "support/TestLibrary.h"

using platform::Clip;
using testing_support::makeSymbol;
using testing_support::place;
using testing_support::ProbeClip;
using testing_support::TestStage;
using Log = std::vector<std::string>;

namespace {

// One probe clip of five frames as the root: labels "a" on 3 and "b" on 5.
struct SingleClip : ::testing::Test {
  // SetUp only registers the symbol. The clip starts in begin(), so a test can first set
  // silentFrames, stopFrames or actions, which must be in place before frame 1 runs.
  TestStage t;
  Clip* clip = nullptr;
  void SetUp() override {
    t.add(makeSymbol("Box", 5, {{"a", 3}, {"b", 5}}));
    t.probe("Box");
  }
  // Starts the clip and empties the log, so the entries from creation ("+Box", and "Box:1" if
  // frame 1 has a script) do not mix with what the test itself causes.
  void begin() {
    clip = t.start("Box");
    t.log.take();
  }
};

// One row of the table: a move, then some ticks, then the expected log and state. With zero ticks,
// the scripts listed must have run inside the move itself.
struct FrameMoveCase {
  const char* rule;
  std::function<void(Clip&)> move;  // done right after creation, outside any tick
  int ticks;                        // then this many frames run
  Log scripts;                      // the scripts that ran, in order
  int frame;                        // where the clip ends
  bool playing;
};

// Each row builds its own stage, so no frame, playing state or log entry carries over from the row
// before. The fixture's own stage is not started here.
TEST_F(SingleClip, FrameMovesFollowTheirRules) {
  const std::vector<FrameMoveCase> cases = {
      {"a move to the frame shown runs nothing", [](Clip& c) { c.gotoAndStop(1); }, 0, {}, 1, false},
      {"gotoAndStop by number runs the frame at once",
       [](Clip& c) { c.gotoAndStop(4); },
       0,
       {"Box:4"},
       4,
       false},
      {"gotoAndStop by label", [](Clip& c) { c.gotoAndStop("a"); }, 0, {"Box:3"}, 3, false},
      {"gotoAndPlay runs the frame and plays on",
       [](Clip& c) { c.gotoAndPlay("a"); },
       1,
       {"Box:3", "Box:4"},
       4,
       true},
      {"nextFrame steps one frame and halts", [](Clip& c) { c.nextFrame(); }, 2, {"Box:2"}, 2, false},
      {"prevFrame steps one frame back and halts",
       [](Clip& c) {
         // Both moves run their frame inside the call: 4 first, then 4 - 1 = 3. That is why two
         // scripts are expected with no tick at all.
         c.gotoAndStop(4);
         c.prevFrame();
       },
       0,
       {"Box:4", "Box:3"},
       3,
       false},
      {"nextFrame on the last frame does nothing",
       [](Clip& c) {
         // Label "b" is frame 5, the last one. A step past it has no target and does not wrap,
         // whereas playback goes from 5 back to 1.
         c.gotoAndStop("b");
         c.nextFrame();
       },
       0,
       {"Box:5"},
       5,
       false},
      {"prevFrame on frame 1 does nothing", [](Clip& c) { c.prevFrame(); }, 0, {}, 1, false},
      {"a playing clip advances one frame a tick", [](Clip&) {}, 2, {"Box:2", "Box:3"}, 3, true},
      {"a playing clip wraps from its last frame to 1",
       [](Clip&) {},
       6,
       {"Box:2", "Box:3", "Box:4", "Box:5", "Box:1", "Box:2"},
       2,
       true},
      {"a halted clip stays", [](Clip& c) { c.stop(); }, 3, {}, 1, false},
      {"play resumes from the frame shown",
       [](Clip& c) {
         // gotoAndStop leaves the clip halted on 4. play() runs no script by itself, and the next
         // tick enters 5.
         c.gotoAndStop(4);
         c.play();
       },
       1,
       {"Box:4", "Box:5"},
       5,
       true},
      {"a move to the frame shown keeps gotoAndPlay playing without running it",
       [](Clip& c) {
         // The stop comes first so that playing again can only be due to gotoAndPlay. Frame 1 is
         // already shown, so "Box:1" is not logged a second time, and the tick enters 2.
         c.stop();
         c.gotoAndPlay(1);
       },
       1,
       {"Box:2"},
       2,
       true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.rule);
    TestStage fresh;
    fresh.add(makeSymbol("Box", 5, {{"a", 3}, {"b", 5}}));
    fresh.probe("Box");
    Clip* c = fresh.start("Box");
    // Checks the start that the rows share and also empties the log, so row.scripts begins with
    // the first script after creation.
    EXPECT_EQ(fresh.log.take(), (Log{"+Box", "Box:1"}));
    row.move(*c);
    fresh.tick(row.ticks);
    EXPECT_EQ(fresh.log.take(), row.scripts);
    EXPECT_EQ(c->currentFrame(), row.frame);
    EXPECT_EQ(c->isPlaying(), row.playing);
  }
}

TEST_F(SingleClip, AFrameOneWithoutScriptPlaysOnToFrameTwoNextTick) {
  // Must be set before begin(), since creation is what runs frame 1. A frame without a script is
  // still shown for its full tick, so the first tick leads to 2 and does not skip ahead.
  t.log.silentFrames["Box"] = {1};
  begin();
  EXPECT_EQ(clip->currentFrame(), 1);
  t.tick();
  EXPECT_EQ(t.log.take(), (Log{"Box:2"}));
}

TEST_F(SingleClip, AScriptThatStopsHaltsTheClipOnItsFrame) {
  t.log.stopFrames["Box"] = {2};
  begin();
  // The first tick enters 2, whose script halts the clip. The other four ticks find it halted and
  // log nothing.
  t.tick(5);
  EXPECT_EQ(t.log.take(), (Log{"Box:2"}));
  EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(SingleClip, AScriptMayMoveItsOwnClipOnAtOnce) {
  // The action runs within the script of frame 2, and its move enters frame 5 before that tick
  // returns, so one tick logs two frames. The second tick shows that the clip halted there: a
  // playing clip would have wrapped to 1.
  t.log.actions[{"Box", 2}] = [](Clip& c) { c.gotoAndStop("b"); };
  begin();
  t.tick();
  EXPECT_EQ(t.log.take(), (Log{"Box:2", "Box:5"}));
  t.tick();
  EXPECT_EQ(clip->currentFrame(), 5);
}

TEST_F(SingleClip, MovesToAMissingLabelAreDefectsAndChangeNothing) {
  begin();
  // Collects the defects reported from here on, so the test can count them and read their text.
  testing_support::DefectCatcher defects;
  clip->gotoAndStop("nowhere");
  clip->gotoAndPlay("nowhere");
  EXPECT_EQ(defects.messages.size(), 2u);
  // The message has to name the missing label, which lets a maintainer find the wrong call.
  EXPECT_NE(defects.messages[0].find("nowhere"), std::string::npos);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_TRUE(t.log.take().empty());
}

TEST_F(SingleClip, FrameNumbersOutsideTheClipAreDefectsAndClamped) {
  begin();
  testing_support::DefectCatcher defects;
  // Clamping 9 to the range 1 to 5 gives 5. After that it is an ordinary move: the frame is
  // entered and its script runs, with the defect reported besides.
  clip->gotoAndStop(9);
  EXPECT_EQ(defects.messages.size(), 1u);
  EXPECT_EQ(clip->currentFrame(), 5);
  EXPECT_EQ(t.log.take(), (Log{"Box:5"}));
}

// A class that registers its scripts by label in its constructor, before it knows its symbol.
class Labelled : public Clip {
 public:
  // The label cannot be turned into a frame number here, so the script has to be kept under its
  // label until the clip is made from a symbol. The one given by number needs no such lookup.
  Labelled() {
    frameScript("a", [this] { ran.push_back("a"); });
    frameScript(2, [this] { ran.push_back("2"); });
  }
  std::vector<std::string> ran;
};

TEST(LabelScripts, ResolveWhenTheClipIsMade) {
  TestStage t;
  t.add(makeSymbol("Box", 3, {{"a", 3}}));
  t.add(makeSymbol("Bare", 3));
  t.classes.bind<Labelled>("Box");
  auto* clip = dynamic_cast<Labelled*>(t.start("Box"));
  ASSERT_NE(clip, nullptr);
  // Two ticks go from frame 1 to 2 and then 3. Label "a" is on 3, so its script runs second
  // although it was registered first.
  t.tick(2);
  EXPECT_EQ(clip->ran, (Log{"2", "a"}));
  // The same class now serves a symbol of three frames without labels. The script for frame 2
  // still fits, so the count of one defect belongs to "a" alone.
  t.classes.bind<Labelled>("Bare");
  testing_support::DefectCatcher defects;
  clip->addChild("Bare");  // its symbol lacks "a"
  EXPECT_EQ(defects.messages.size(), 1u);
}

// A class that tries to move its timeline in its constructor, before it has a symbol or a stage.
class MovesTooEarly : public Clip {
 public:
  // Four moves of different kinds, each of which must be reported. The frame script after them is
  // still accepted, because registering a script needs no timeline yet.
  MovesTooEarly() {
    gotoAndStop(2);
    gotoAndPlay("a");
    nextFrame();
    prevFrame();
    frameScript(1, [this] { ran.push_back("1"); });
  }
  std::vector<std::string> ran;
};

TEST(EarlyMoves, AMoveBeforeTheClipIsOnTheStageIsADefectAndChangesNothing) {
  TestStage t;
  t.add(makeSymbol("Root"));
  t.add(makeSymbol("Early", 3, {{"a", 3}}));
  t.classes.bind<MovesTooEarly>("Early");
  Clip* root = t.start("Root");
  // Set up after the root has started, so only the defects raised while "Early" is created are
  // counted: one for each of the four moves.
  testing_support::DefectCatcher defects;
  auto* early = dynamic_cast<MovesTooEarly*>(root->addChild("Early"));
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(defects.messages.size(), 4u);
  // The message must point to onCreated, which tells the writer of a clip class where such a move
  // belongs.
  EXPECT_NE(defects.messages.front().find("onCreated"), std::string::npos) << defects.messages.front();
  EXPECT_EQ(early->currentFrame(), 1);
  EXPECT_EQ(early->ran, (Log{"1"}));
}

TEST_F(SingleClip, LabelsAreFoundAndReported) {
  begin();
  EXPECT_TRUE(clip->hasLabel("a"));
  EXPECT_FALSE(clip->hasLabel("c"));
  // Frame 4 carries no label of its own. The current label is the nearest one at or before the
  // frame shown, here "a" on 3, and not the "b" ahead on 5.
  clip->gotoAndStop(4);
  EXPECT_EQ(clip->currentLabel(), "a");
  EXPECT_EQ(clip->totalFrames(), 5);
}

// Wrapping from the last frame to the first would lead from 1 to 1. That is no change of frame, so
// three ticks add nothing to the two entries from creation.
TEST_F(SingleClip, ASingleFrameClipNeverReentersItsFrame) {
  TestStage one;
  one.add(makeSymbol("Dot", 1));
  one.probe("Dot");
  one.start("Dot");
  one.tick(3);
  EXPECT_EQ(one.log.take(), (Log{"+Dot", "Dot:1"}));
}

// A host of six frames whose children come and go with its frames.
struct Placements : ::testing::Test {
  TestStage t;
  Clip* host = nullptr;
  // The kids halt on 1 and the host halts on each of its frames, so the host changes frame only
  // when a test moves it. The creation entries stay in the log: one test reads them, and tests
  // that compare later entries take them out first.
  void SetUp() override {
    auto h = makeSymbol("Host", 6, {{"menu", 1}, {"talk", 4}});
    h.placements = {
        place("keep", "Kid", "1-6", 1),   // on every frame
        place("early", "Kid", "1-2", 2),  // leaves at 3
        place("late", "Kid", "4-6", 3),   // arrives at 4
        place("gap", "Kid", "2,5", 4),    // one placement over two separate frames
        place("twin", "Kid", "1-2", 5),   // the same name on two placements: not one instance
        place("twin", "Kid", "3-4", 5),
    };
    t.add(h);
    t.add(makeSymbol("Kid", 3));
    t.probe("Host");
    t.probe("Kid");
    t.log.stopFrames["Kid"] = {1};
    t.log.stopFrames["Host"] = {1, 2, 3, 4, 5, 6};
    host = t.start("Host");
  }
};

// Of the six placements, three cover frame 1: keep at depth 1, early at 2 and the first twin at 5.
// They start in that order, each running its own frame 1 before the next is started.
TEST_F(Placements, CreationRunsContainerThenChildrenBackToFront) {
  EXPECT_EQ(t.log.take(),
            (Log{"+Host", "Host:1", "+keep", "keep:1", "+early", "early:1", "+twin", "twin:1"}));
}

// The log marks a discard with "-" and a creation with "+". In 2 -> 3, the first twin placement
// ends as the second begins, so twin appears under both marks although its name never leaves the
// host.
struct PlacementCase {
  int from, to;
  Log log;  // discards, the host's script, then the new children
};

TEST_F(Placements, EnteringAFrameDiscardsWhatLeavesAndCreatesWhatArrives) {
  const std::vector<PlacementCase> cases = {
      {1, 2, {"Host:2", "+gap", "gap:1"}},
      {2, 3, {"-early", "-gap", "-twin", "Host:3", "+twin", "twin:1"}},
      {1, 4, {"-early", "-twin", "Host:4", "+late", "late:1", "+twin", "twin:1"}},
      {2, 5, {"-early", "-twin", "Host:5", "+late", "late:1"}},  // gap covers both 2 and 5: kept
      {4, 1, {"-late", "-twin", "Host:1", "+early", "early:1", "+twin", "twin:1"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
    // Brings the host to the row's first frame and drops whatever that logged. If the row before
    // already ended there, this move does nothing.
    host->gotoAndStop(row.from);
    t.log.take();
    host->gotoAndStop(row.to);
    EXPECT_EQ(t.log.take(), row.log);
  }
}

TEST_F(Placements, AnInstanceOnBothFramesKeepsItsState) {
  Clip* keep = host->child("keep");
  keep->x = 42;
  // The kid gets its own frame and position before the host goes from 1 to 4 and back. As keep
  // covers frames 1 to 6, neither move may touch it, so the pointer, x and frame must come back
  // unchanged.
  keep->gotoAndStop(3);
  host->gotoAndStop("talk");
  host->gotoAndStop("menu");
  EXPECT_EQ(host->child("keep"), keep);
  EXPECT_EQ(keep->x, 42);
  EXPECT_EQ(keep->currentFrame(), 3);
}

TEST_F(Placements, AChildBackOnItsFramesIsCreatedAfresh) {
  // A handle reads empty once its clip is discarded, while a plain pointer could not show that. It
  // is taken before the host leaves for frame 3, where early has no placement.
  platform::Handle<> early = host->child("early");
  host->child("early")->x = 7;
  host->gotoAndStop(3);
  EXPECT_FALSE(early);
  EXPECT_EQ(host->child("early"), nullptr);
  host->gotoAndStop(1);
  ASSERT_NE(host->child("early"), nullptr);
  // The 7 set above went with the old instance. The new one starts with the values of its
  // placement, on frame 1.
  EXPECT_EQ(host->child("early")->x, 0);
  EXPECT_EQ(host->child("early")->currentFrame(), 1);
}

TEST_F(Placements, TheContainersScriptSeesItsNewChildrenBeforeTheyRun) {
  std::string seen;
  // A move creates the new children first, then runs the host's script, then starts the children.
  // So child("late") is found here while its count of scripts run is still 0.
  t.log.actions[{"Host", 4}] = [&](Clip& h) {
    auto* late = dynamic_cast<ProbeClip*>(h.child("late"));
    seen = late ? "late ran " + std::to_string(late->scriptsRun) + " scripts" : "no late";
  };
  host->gotoAndStop(4);
  EXPECT_EQ(seen, "late ran 0 scripts");
}

// The host's script on "talk" moves its new child "late" before the child has started.
struct PendingMoveCase {
  const char* rule;
  std::function<void(Clip&)> move;
  Log log;  // from the host's script to the end of the move
  int frame;
  bool playing;
};

// A move to another frame starts late early, since its frame 1 must run before the target does. In
// the case that plays to 2, frame 1 halts it first, then the move sets it playing and frame 2 does
// not halt it. In the case that plays to 1, frame 1 runs after the move, so its halt wins.
TEST_F(Placements, AScriptMovingANewChildBeforeItsStart) {
  const std::vector<PendingMoveCase> cases = {
      {"to its frame 1: nothing starts until the host's script is done",
       [](Clip& late) { late.gotoAndStop(1); },
       {"Host:4", "script done", "+late", "late:1", "+twin", "twin:1"},
       1,
       false},
      {"to its frame 1, playing: the frame-1 script still has the last word",
       [](Clip& late) { late.gotoAndPlay(1); },
       {"Host:4", "script done", "+late", "late:1", "+twin", "twin:1"},
       1,
       false},
      {"to another frame: it starts at once, then runs the target frame",
       [](Clip& late) { late.gotoAndStop(3); },
       {"Host:4", "+late", "late:1", "late:3", "script done", "+twin", "twin:1"},
       3,
       false},
      {"playing to another frame: the move plays on though frame 1 halts",
       [](Clip& late) { late.gotoAndPlay(2); },
       {"Host:4", "+late", "late:1", "late:2", "script done", "+twin", "twin:1"},
       2,
       true},
      {"one step on",
       [](Clip& late) { late.nextFrame(); },
       {"Host:4", "+late", "late:1", "late:2", "script done", "+twin", "twin:1"},
       2,
       false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.rule);
    // Takes the host off "talk" so that late is discarded, and the move below creates a new late
    // that has not started. Otherwise the next row would get the one left by the row before.
    host->gotoAndStop(1);
    t.log.take();
    t.log.actions[{"Host", 4}] = [&](Clip& h) {
      row.move(*h.child("late"));
      t.log.entries.push_back("script done");
    };
    host->gotoAndStop("talk");
    Log log = t.log.take();
    // Cuts off the discards of early and twin, which come before the host's script, so the rows
    // can begin with "Host:4".
    log.erase(log.begin(), std::find(log.begin(), log.end(), "Host:4"));
    EXPECT_EQ(log, row.log);
    Clip* late = host->child("late");
    EXPECT_EQ(late->currentFrame(), row.frame);
    EXPECT_EQ(late->isPlaying(), row.playing);
    // The action refers to the row of this pass, so it must not stay behind when the pass ends.
    t.log.actions.clear();
  }
}

// The same holds for the children a clip is created with: its frame-1 script comes first.
TEST(PendingChildren, AMoveToFrameOneWaitsForTheCreatingScript) {
  TestStage t;
  auto host = makeSymbol("Host", 2);
  host.placements = {place("kid", "Kid", "1-2")};
  t.add(host);
  t.add(makeSymbol("Kid", 2));
  t.probe("Host");
  t.probe("Kid");
  t.log.stopFrames["Kid"] = {1, 2};
  t.log.stopFrames["Host"] = {1, 2};
  // Has to be set before start(), which runs the host's frame 1 and this action with it. By then
  // kid exists but has not started, so "script done" is logged ahead of "+kid".
  t.log.actions[{"Host", 1}] = [&](Clip& h) {
    h.child("kid")->gotoAndStop(1);
    t.log.entries.push_back("script done");
  };
  t.start("Host");
  EXPECT_EQ(t.log.take(), (Log{"+Host", "Host:1", "script done", "+kid", "kid:1"}));
}

TEST_F(Placements, ChildrenFollowPlacementDepthAndCodeChildrenStay) {
  // On frame 1 the host holds keep, early and twin, so code goes on top as the fourth. Moving to 4
  // takes out early and twin, which leaves keep and code below the new arrivals.
  Clip* code = host->addChild("Kid", "code");
  host->gotoAndStop(4);
  std::vector<std::string> order;
  for (int i = 0; i < host->numChildren(); ++i) order.push_back(host->childAt(i)->name());
  // A placed child goes before the first placed child deeper than it, else on top: late and twin find
  // none (early left), so they land above the code-added child, which timeline moves never touch.
  EXPECT_EQ(order, (std::vector<std::string>{"keep", "code", "late", "twin"}));
  host->gotoAndStop(2);
  order.clear();
  for (int i = 0; i < host->numChildren(); ++i) order.push_back(host->childAt(i)->name());
  // Back on frame 2, early, gap and twin arrive on top, in depth order.
  EXPECT_EQ(order, (std::vector<std::string>{"keep", "code", "early", "gap", "twin"}));
  host->gotoAndStop(1);
  // The same pointer after moves to 4, 2 and 1 shows that the child added by code was kept, not
  // made again under the same name.
  EXPECT_EQ(host->child("code"), code);
}

TEST_F(Placements, PlacedTransformIsApplied) {
  TestStage s;
  auto h = makeSymbol("H", 1);
  // The values set below differ from those of a plain clip, so a field that was not passed on
  // would show. A scaleX of -1 also checks that a flip is kept with its sign.
  auto p = place("k", "K", "1");
  p.x = 10;
  p.y = 20;
  p.scaleX = -1;
  p.alpha = 0.5;
  p.visible = false;
  h.placements = {p};
  s.add(h);
  s.add(makeSymbol("K"));
  Clip* k = s.start("H")->child("k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->x, 10);
  EXPECT_EQ(k->y, 20);
  EXPECT_EQ(k->scaleX, -1);
  EXPECT_EQ(k->alpha, 0.5);
  EXPECT_FALSE(k->visible);
}

// Nested: a host's new child brings its own frame-1 children, and each level's script runs before
// the level below.
TEST(NestedPlacements, NewChildrenStartRecursivelyAfterTheirContainer) {
  TestStage t;
  auto top = makeSymbol("Top", 2);
  top.placements = {place("screen", "Screen", "2")};
  auto screen = makeSymbol("Screen", 2);
  screen.placements = {place("box", "Leaf", "1", 1), place("bar", "Leaf", "1-2", 2)};
  t.add(top);
  t.add(screen);
  t.add(makeSymbol("Leaf", 2));
  // Halting each clip on both frames keeps playback out of the test, so the log holds only what
  // the move to frame 2 starts.
  for (auto s : {"Top", "Screen", "Leaf"}) {
    t.probe(s);
    t.log.stopFrames[s] = {1, 2};
  }
  std::string seen;
  // Actions are found by the name that appears in the log, here the instance "screen", while
  // stopFrames and silentFrames go by the symbol, "Screen". The root is logged under its symbol's
  // name.
  t.log.actions[{"screen", 1}] = [&](Clip& s) {
    seen = s.child("box") && s.child("bar") ? "both" : "missing";
  };
  Clip* root = t.start("Top");
  t.log.take();
  root->gotoAndStop(2);
  EXPECT_EQ(t.log.take(), (Log{"Top:2", "+screen", "screen:1", "+box", "box:1", "+bar", "bar:1"}));
  EXPECT_EQ(seen, "both");
}

TEST(NestedPlacements, ContainerAndChildEnteringOnOneTickRunContainerFirst) {
  TestStage t;
  auto host = makeSymbol("Host", 3);
  host.placements = {place("kid", "Kid", "1-3")};
  t.add(host);
  t.add(makeSymbol("Kid", 3));
  t.probe("Host");
  t.probe("Kid");
  // No stop frames are set, so both clips play and both go from 1 to 2 in the single tick below.
  t.start("Host");
  t.log.take();
  t.tick();
  EXPECT_EQ(t.log.take(), (Log{"Host:2", "kid:2"}));
}

TEST(NestedPlacements, SiblingsAdvanceBackToFront) {
  TestStage t;
  auto host = makeSymbol("Host", 1);
  // Listed front first on purpose of the check: depth 1 before depth 2 sets the order, not the
  // place in the list. The host has one frame and no probe, so only the kids log.
  host.placements = {place("front", "Kid", "1", 2), place("back", "Kid", "1", 1)};
  t.add(host);
  t.add(makeSymbol("Kid", 2));
  t.probe("Kid");
  t.start("Host");
  t.log.take();
  t.tick();
  EXPECT_EQ(t.log.take(), (Log{"back:2", "front:2"}));
}

TEST(NestedPlacements, AClipCreatedDuringATickFirstAdvancesOnTheNext) {
  TestStage t;
  auto host = makeSymbol("Host", 2);
  host.placements = {place("kid", "Kid", "2")};
  t.add(host);
  t.add(makeSymbol("Kid", 3));
  t.probe("Host");
  t.probe("Kid");
  // Halts the host on 2. If it played on, it would wrap to 1 on the second tick and discard kid,
  // which has no placement there.
  t.log.stopFrames["Host"] = {2};
  t.start("Host");
  t.log.take();
  t.tick();  // the host enters 2 and creates kid, which stays on its frame 1 this tick
  EXPECT_EQ(t.log.take(), (Log{"Host:2", "+kid", "kid:1"}));
  t.tick();
  EXPECT_EQ(t.log.take(), (Log{"kid:2"}));
}

// A host (halted on every frame) holding, back to front, a sibling `b` (halted on 1) and `kid`, which has no
// script on its frame 1 and halts on its frame 3, where it sits when each case begins.
struct WalkMoves {
  TestStage t;
  Clip* host = nullptr;
  Clip* kid = nullptr;
  // Kept in the fixture because it must live past the arranging function that makes it. Declared
  // after the stage, it is destroyed before it.
  std::unique_ptr<platform::Timer> timer;
  WalkMoves() {
    auto h = makeSymbol("Host", 3);
    h.placements = {place("b", "Sib", "1-3", 1), place("kid", "Kid", "1-3", 2)};
    t.add(h);
    t.add(makeSymbol("Sib", 2));
    t.add(makeSymbol("Kid", 3));
    for (auto s : {"Host", "Sib", "Kid"}) t.probe(s);
    t.log.stopFrames = {{"Host", {1, 2, 3}}, {"Sib", {1, 2}}, {"Kid", {3}}};
    // With no script on frame 1, sending kid there logs nothing. The rows therefore tell by
    // frameAfterFirst, not by the log, that it arrived.
    t.log.silentFrames["Kid"] = {1};
    host = t.start("Host");
    kid = host->child("kid");
    // Two ticks take kid from 1 through 2 to 3, where its script halts it. The host and b stay
    // halted on 1 all the while.
    t.tick(2);
    t.log.take();
  }
};

struct WalkMoveCase {
  const char* rule;
  std::function<void(WalkMoves&)> arrange;
  Log firstTick;  // scripts of the tick in which kid is sent back to frame 1
  int frameAfterFirst;
  Log secondTick;
};

// A tick walks the clips container first, then children back to front. A clip sent to a frame
// during the walk, before its own turn, must not advance again in that tick, or the frame would
// never be shown. A timer fires before the walk starts, so the clip then moves on as usual.
TEST(TimelineWalk, AClipSentToAFrameByAClipEarlierInTheWalkShowsItForOneTick) {
  const std::vector<WalkMoveCase> cases = {
      {"its container's frame script sends it",
       [](WalkMoves& f) {
         // The host enters 2 on the first tick, sends kid to 1 and halts again by its stop frame,
         // so the second tick logs kid alone.
         f.host->play();
         f.t.log.actions[{"Host", 2}] = [&f](Clip&) { f.kid->gotoAndPlay(1); };
       },
       {"Host:2"},
       1,
       {"kid:2"}},
      {"a sibling behind it sends it",
       [](WalkMoves& f) {
         // At depth 1, b is walked before kid at depth 2. It enters 2, sends kid back and halts
         // there.
         f.host->child("b")->play();
         f.t.log.actions[{"b", 2}] = [&f](Clip&) { f.kid->gotoAndPlay(1); };
       },
       {"b:2"},
       1,
       {"kid:2"}},
      {"a timer sends it before the walk: it plays on in the same tick",
       [](WalkMoves& f) {
         // A period of 1 ms is due within the first tick, and the limit of one firing keeps the
         // second tick from sending kid back again. Kid goes to 1 and the walk takes it on to 2,
         // then to 3 a tick later.
         f.timer = std::make_unique<platform::Timer>(*f.host, 1, 1);
         f.timer->onTick([&f] { f.kid->gotoAndPlay(1); });
         f.timer->start();
       },
       {"kid:2"},
       2,
       {"kid:3"}},
  };
  for (const WalkMoveCase& row : cases) {
    SCOPED_TRACE(row.rule);
    WalkMoves f;
    // The rows mean nothing unless kid sits halted on 3, so the test ends here if the setup did
    // not bring it there.
    ASSERT_EQ(f.kid->currentFrame(), 3);
    row.arrange(f);
    f.t.tick();
    EXPECT_EQ(f.t.log.take(), row.firstTick);
    EXPECT_EQ(f.kid->currentFrame(), row.frameAfterFirst);
    f.t.tick();
    EXPECT_EQ(f.t.log.take(), row.secondTick);
  }
}

// ---------------------------------------------------------------------------------------------------
// Children by code, depth and display

struct Children : ::testing::Test {
  TestStage t;
  Clip* root = nullptr;
  void SetUp() override {
    t.add(makeSymbol("Root"));
    t.add(makeSymbol("Kid", 2));
    t.probe("Kid");
    root = t.start("Root");
  }
  // Joins the names back to front into one string, so with names of one letter "cab" means c at
  // index 0 and b on top.
  std::string order() const {
    std::string s;
    for (int i = 0; i < root->numChildren(); ++i) s += root->childAt(i)->name();
    return s;
  }
};

TEST_F(Children, AddChildRunsItsFrameOneAtOnce) {
  Clip* kid = root->addChild("Kid", "a");
  EXPECT_EQ(t.log.take(), (Log{"+a", "a:1"}));
  EXPECT_NE(dynamic_cast<ProbeClip*>(kid), nullptr);
  EXPECT_EQ(kid->parent(), root);
  EXPECT_EQ(root->child("a"), kid);
  // Unbound symbols make plain clips.
  Clip* plain = root->addChild("Root", "p");
  EXPECT_EQ(dynamic_cast<ProbeClip*>(plain), nullptr);
}

TEST_F(Children, AddChildOfAnUnknownSymbolIsADefect) {
  testing_support::DefectCatcher defects;
  // An unknown symbol gives a null pointer along with the defect, so the caller gets control back
  // and has to expect no clip.
  EXPECT_EQ(root->addChild("Nope"), nullptr);
  EXPECT_EQ(defects.messages.size(), 1u);
}

struct IndexCase {
  const char* child;
  int index;
  const char* order;
};

// The index counts in the list after the child was taken out. Sending a to 2 turns "abc" into "bc"
// and then "bca"; sending it to 1 gives "bac".
TEST_F(Children, SetChildIndexRemovesThenInserts) {
  const std::vector<IndexCase> cases = {
      {"a", 2, "bca"}, {"c", 0, "cab"}, {"a", 1, "bac"}, {"b", 1, "abc"}, {"c", 2, "abc"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.child) + " to " + std::to_string(row.index));
    for (auto n : {"a", "b", "c"}) {
      // Clears the kids of the row before, so each row starts from "abc". On the first row there
      // are none yet and child() returns null.
      if (Clip* old = root->child(n)) old->discard();
    }
    for (auto n : {"a", "b", "c"}) root->addChild("Kid", n);
    root->setChildIndex(root->child(row.child), row.index);
    EXPECT_EQ(order(), row.order);
  }
}

TEST_F(Children, AddChildAtAndSwapChildren) {
  root->addChild("Kid", "a");
  root->addChild("Kid", "b");
  // Inserting at 0 pushes a and b up by one. The swap below then trades indexes 0 and 2 and leaves
  // a at 1.
  root->addChildAt("Kid", 0, "c");
  EXPECT_EQ(order(), "cab");
  root->swapChildren(root->child("c"), root->child("b"));
  EXPECT_EQ(order(), "bac");
  EXPECT_EQ(root->childIndex(root->child("a")), 1);
}

// Multipliers multiply down the tree and offsets add: r is 0.5 * 0.5 = 0.25 and gOffset is 10 + 20
// = 30. The clips' alpha counts as the multiplier of the a channel, again 0.5 * 0.5.
TEST_F(Children, ColourTransformsAndAlphaAreInherited) {
  Clip* a = root->addChild("Kid", "a");
  Clip* b = a->addChild("Kid", "b");
  a->colorTransform.r = 0.5;
  a->colorTransform.gOffset = 10;
  a->alpha = 0.5;
  b->colorTransform.r = 0.5;
  b->colorTransform.gOffset = 20;
  b->colorTransform.g = 1;
  b->alpha = 0.5;
  platform::ColorTransform w = b->worldColor();
  EXPECT_DOUBLE_EQ(w.r, 0.25);
  EXPECT_DOUBLE_EQ(w.a, 0.25);
  EXPECT_DOUBLE_EQ(w.gOffset, 30);
}

TEST_F(Children, GeometryFollowsPositionScaleAndFlips) {
  Clip* a = root->addChild("Kid", "a");
  a->x = 100;
  a->y = 50;
  a->scaleX = -1;
  a->scaleY = 2;
  // Scale is applied before position: x is 100 + 10 * -1 = 90 and y is 50 + 10 * 2 = 70. The way
  // back must undo both in reverse order, (90 - 100) / -1 = 10 and (70 - 50) / 2 = 10.
  platform::Point g = a->localToGlobal({10, 10});
  EXPECT_DOUBLE_EQ(g.x, 90);
  EXPECT_DOUBLE_EQ(g.y, 70);
  platform::Point l = a->globalToLocal(g);
  EXPECT_DOUBLE_EQ(l.x, 10);
  EXPECT_DOUBLE_EQ(l.y, 10);
}

// Fields are looked up by the name in their definition and start with its text and limit. A name
// the symbol lacks gives null.
TEST(TextFields, ComeFromTheSymbol) {
  TestStage t;
  auto s = makeSymbol("Panel");
  platform::TextFieldDef f;
  f.name = "score";
  f.text = "0";
  f.maxChars = 4;
  s.textFields = {f};
  t.add(s);
  Clip* root = t.start("Panel");
  ASSERT_NE(root->textField("score"), nullptr);
  EXPECT_EQ(root->textField("score")->text, "0");
  EXPECT_EQ(root->textField("score")->maxChars, 4);
  EXPECT_EQ(root->textField("other"), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Handles

TEST(Handles, RoundTripAndReadEmptyOnceDiscarded) {
  TestStage t;
  t.add(makeSymbol("Root"));
  t.add(makeSymbol("Kid"));
  t.probe("Kid");
  Clip* root = t.start("Root");
  Clip* kid = root->addChild("Kid", "k");
  platform::Handle<ProbeClip> h(dynamic_cast<ProbeClip*>(kid));
  EXPECT_EQ(h.get(), kid);
  EXPECT_EQ(platform::resolveClip(h.id()), kid);
  platform::Handle<ProbeClip> none;
  EXPECT_FALSE(none);
  // The id is copied while the clip is alive, to be tried again after its slot is free. The handle
  // already reads empty at the discard, before the tick frees the clip.
  platform::ClipId stale = h.id();
  kid->discard();
  EXPECT_FALSE(h);
  EXPECT_EQ(h.get(), nullptr);
  t.tick();  // freed now; the slot may be reused by a new clip
  Clip* next = root->addChild("Kid", "n");
  // An old id must resolve to nothing even if the new clip took over the slot; otherwise a handle
  // kept from before would silently point at a different clip.
  EXPECT_EQ(platform::resolveClip(stale), nullptr);
  EXPECT_NE(next->id(), stale);
}

}  // namespace
