// Touch input: hit tests, bubbling, taps, moves and the search for visible instances.
#include <gtest/gtest.h>

#include "support/TestLibrary.h"

using platform::Clip;
using platform::Point;
using platform::TouchEvent;
using platform::TouchType;
using testing_support::makeSymbol;
using testing_support::place;
using testing_support::TestStage;
using testing_support::withBox;
using Log = std::vector<std::string>;

namespace {

// A panel (0,0 200x200) holding two overlapping buttons: back (0,0 100x100) and front (50,50 100x100),
// each with an icon child (10,10 20x20 of its own units).
struct Scene {
  TestStage t;
  Clip* root = nullptr;
  Clip* panel = nullptr;
  Clip* back = nullptr;
  Clip* front = nullptr;
  Log log;
  Scene() {
    auto r = makeSymbol("Root");
    auto p = place("panel", "Panel", "1");
    r.placements = {p};
    auto panelSym = withBox(makeSymbol("Panel"), 0, 0, 200, 200);
    // The last argument orders the overlapping siblings: front, with 2, lies over back, with 1.
    // Shifted by 50, front covers 50 to 150 on both axes and its icon 60 to 80, while back's icon
    // covers 10 to 30.
    auto b = place("back", "Button", "1", 1);
    auto f = place("front", "Button", "1", 2);
    f.x = 50;
    f.y = 50;
    panelSym.placements = {b, f};
    auto button = withBox(makeSymbol("Button"), 0, 0, 100, 100);
    // Both buttons come from this one symbol, so each has its own child named icon. Tests that
    // look up or log that name must tell the two apart by their container.
    button.placements = {place("icon", "Icon", "1")};
    t.add(r);
    t.add(panelSym);
    t.add(button);
    t.add(withBox(makeSymbol("Icon"), 10, 10, 20, 20));
    root = t.start("Root");
    panel = root->child("panel");
    back = panel->child("back");
    front = panel->child("front");
  }
  // Logs the given label and the name of the event's target. The target is the clip that was hit,
  // not the one listening: a listener on panel logs "panel@icon" when the icon is touched.
  platform::TouchHandler note(std::string s) {
    return [this, s](const TouchEvent& e) { log.push_back(s + "@" + e.target->name()); };
  }
  void tap(Point p) {
    t.stage->touchDown(p);
    t.stage->touchUp(p);
  }
};

// Scene is kept apart from the test base so that the table test below can also build scenes of its
// own.
struct Input : ::testing::Test, Scene {};

struct HitCase {
  const char* rule;
  std::function<void(Scene&)> setup;
  Point at;
  const char* hit;  // instance name, "" for nothing
};

// The points follow from the layout: (95, 95) is inside both buttons but outside front's icon,
// (65, 65) is on that icon, (60, 20) is above front's top edge, and (180, 20) is on the panel
// alone.
TEST_F(Input, HitTestFindsTheTopmostVisibleClip) {
  const std::vector<HitCase> cases = {
      {"the front button wins where both lie", [](Scene&) {}, {95, 95}, "front"},
      {"only the back button lies here", [](Scene&) {}, {60, 20}, "back"},
      {"a child's own box is hit before its container", [](Scene&) {}, {65, 65}, "icon"},
      {"the panel where no button lies", [](Scene&) {}, {180, 20}, "panel"},
      {"nothing outside every box", [](Scene&) {}, {500, 500}, ""},
      {"a hidden clip takes no input", [](Scene& f) { f.front->visible = false; }, {95, 95}, "back"},
      {"nor do the children of a hidden clip", [](Scene& f) { f.panel->visible = false; }, {95, 95}, ""},
      {"mouseEnabled off lets the touch through",
       [](Scene& f) { f.front->mouseEnabled = false; },
       {95, 95},
       "back"},
      {"mouseChildren off makes the container take its children's hits",
       [](Scene& f) { f.front->mouseChildren = false; },
       {65, 65},
       "front"},
      {"a moved clip is hit where it now is", [](Scene& f) { f.front->x = 300; }, {380, 70}, "front"},
      {"a flipped clip is hit on its mirrored side",
       [](Scene& f) {
         // Mirroring turns the box's 0 to 100 into -100 to 0, so with x at 400 it covers 300 to
         // 400 and (350, 70) is inside. That is beyond the panel's 200 width, so a container's box
         // does not limit its children's hits.
         f.front->scaleX = -1;
         f.front->x = 400;
       },
       {350, 70},
       "front"},
      {"setChildIndex changes who is on top",
       [](Scene& f) { f.panel->setChildIndex(f.back, 1); },
       {95, 95},
       "back"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.rule);
    // Setups change the clips, so a row gets a new scene; a shared one would carry a hidden or
    // moved clip into the next row.
    Scene fresh;
    row.setup(fresh);
    Clip* hit = fresh.t.stage->hitTest(row.at);
    // A null hit becomes an empty string, which is how a row states that nothing is hit.
    EXPECT_EQ(hit ? hit->name() : std::string(), row.hit);
  }
}

TEST(FrameLooks, TheLookOfTheFrameShownIsWhatGetsHit) {
  TestStage t;
  auto s = withBox(makeSymbol("Toggle", 2), 0, 0, 10, 10);
  // Copying the base look keeps its height of 10, so only the width differs. At x 50 the point
  // misses the 10-wide look of frame 1 and hits the 100-wide one of frame 2.
  platform::Look wide = s.look;
  wide.w = 100;
  s.frameLooks = {{platform::FrameSet::range(2, 2), wide}};
  t.add(s);
  Clip* toggle = t.start("Toggle");
  toggle->stop();
  EXPECT_EQ(t.stage->hitTest({50, 5}), nullptr);
  toggle->gotoAndStop(2);
  EXPECT_EQ(t.stage->hitTest({50, 5}), toggle);
}

// The search goes from the icon through front to panel and ends there, so root hears nothing. Once
// front listens too, it takes the press before panel can.
TEST_F(Input, EventsBubbleToTheFirstListeningContainerAndStop) {
  panel->addTouch(TouchType::Press, "p", note("panel"));
  root->addTouch(TouchType::Press, "p", note("root"));
  t.stage->touchDown({65, 65});  // on front's icon: no listener there or on front
  EXPECT_EQ(log, (Log{"panel@icon"}));
  t.stage->touchUp({65, 65});
  front->addTouch(TouchType::Press, "p", note("front"));
  t.stage->touchDown({65, 65});
  EXPECT_EQ(log, (Log{"panel@icon", "front@icon"}));
}

TEST_F(Input, ATapIsAPressAndAReleaseOnTheSameClip) {
  front->addTouch(TouchType::Tap, "t", note("front"));
  back->addTouch(TouchType::Tap, "t", note("back"));
  tap({95, 95});
  EXPECT_EQ(log, (Log{"front@front"}));
  // Pressed on one button, released on the other: no tap.
  t.stage->touchDown({20, 20});
  // The press lands on back's icon and the release on front, since back ends at 100. Neither
  // button contains both ends of the touch.
  t.stage->touchUp({120, 120});
  // Pressed on the icon, released on the button it sits in: a tap of the button.
  t.stage->touchDown({65, 65});
  // The press hit the icon and the release hit front outside it. Front contains both, so it gets
  // the tap, with itself as the target.
  t.stage->touchUp({140, 140});
  EXPECT_EQ(log, (Log{"front@front", "front@front"}));
}

// Press and Release do not depend on each other as a tap does: back hears the release although the
// press was on front.
TEST_F(Input, PressAndReleaseReachTheirClips) {
  front->addTouch(TouchType::Press, "p", note("press"));
  back->addTouch(TouchType::Release, "r", note("release"));
  t.stage->touchDown({140, 140});
  t.stage->touchUp({60, 20});
  EXPECT_EQ(log, (Log{"press@front", "release@back"}));
}

TEST_F(Input, MovesReachTheClipUnderTheTouchWhileItIsDown) {
  back->addTouch(TouchType::Move, "m", note("back"));
  front->addTouch(TouchType::Move, "m", note("front"));
  t.stage->touchMove({20, 20});  // not down: nothing
  // The touch starts on the bare panel, so the moves logged below go to whichever clip is under
  // the finger at that time, not to the one first pressed.
  t.stage->touchDown({180, 180});
  t.stage->touchMove({60, 20});    // a finger sliding onto the back button
  t.stage->touchMove({140, 140});  // and on to the front one
  t.stage->touchUp({140, 140});
  t.stage->touchMove({20, 20});
  EXPECT_EQ(log, (Log{"back@back", "front@front"}));
}

// A dotted name gives a container and then a clip inside it. "front.back" finds nothing because
// the two are siblings. Hiding front also takes its icon out of the search, so back's icon is
// found instead.
TEST_F(Input, FindVisibleReturnsTheFrontMostInstance) {
  EXPECT_EQ(t.stage->findVisible("icon"), front->child("icon"));
  EXPECT_EQ(t.stage->findVisible("back.icon"), back->child("icon"));
  EXPECT_EQ(t.stage->findVisible("panel.front"), front);
  EXPECT_EQ(t.stage->findVisible("front.back"), nullptr);
  front->visible = false;
  EXPECT_EQ(t.stage->findVisible("icon"), back->child("icon"));
  EXPECT_EQ(t.stage->findVisible("front"), nullptr);
  EXPECT_EQ(t.stage->findVisible("nobody"), nullptr);
}

TEST_F(Input, VisibleOnStageAndBounds) {
  EXPECT_TRUE(front->visibleOnStage());
  panel->visible = false;
  EXPECT_FALSE(front->visibleOnStage());
  panel->visible = true;
  auto bounds = panel->stageBounds();
  ASSERT_TRUE(bounds.has_value());
  EXPECT_DOUBLE_EQ(bounds->w, 200);
  // Bounds join the clip's own box with its children's: front now spans 250 to 350 and the panel
  // starts at 0, giving a width of 350.
  front->x = 250;  // its box now reaches past the panel's
  EXPECT_DOUBLE_EQ(panel->stageBounds()->w, 350);
}

}  // namespace
