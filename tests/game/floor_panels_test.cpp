// One panel at a time over the floor: the interstitial panel due on the cadence of emptyings waits for
// any other panel open over the floor (the shop window, settings, the two video offers, the two
// requests, the launch interstitial) to close, then opens with the floor's buttons hidden; and closing
// it brings the buttons back only when no other panel is open.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/ads_harness.h"

namespace {

using ads_test::buttonsShown;
using floor_test::FloorGame;

// A floor of one customer whose next emptying shows the interstitial panel (stored cmc 0), with no
// boy (the third shop has none) and no launch interstitial unless `launch`.
void enterOneCustomer(FloorGame& g, bool launch) {
  const auto store = [&g](platform::Store& s) {
    s.setInt("oldtime", g.now());
    s.setInt("num", 1);
    s.setInt("car", 3);
    s.setInt("cmc", 0);
  };
  if (!launch) {
    g.enter(store);
    return;
  }
  g.game.frames(10);
  floor_test::newGame(g.game.store());
  store(g.game.store());
  ASSERT_TRUE(g.game.store().flush());
  ASSERT_TRUE(g.game.tap("startBtn"));
  ASSERT_TRUE(g.stepUntil([&] { return g.game.label() == "game" && g.entered(); }, 10));
  g.game.wait(400);
}

// Completes a request panel's line and hands it over to its buttons.
void toRequestButtons(FloorGame& g) {
  g.game.tapAt(320, 60);
  g.game.frames(1);
  g.game.tapAt(320, 60);
  g.game.frames(1);
}

int frameOf(FloorGame& g, const char* panel) {
  return g.app().child(panel)->currentFrame();
}

TEST(FloorPanels, TheInterstitialPanelWaitsForAnOpenPanelToCloseAndOpensOverTheHiddenButtons) {
  struct Case {
    const char* panel;
    bool launch;                           // the launch interstitial is due on this floor
    std::function<void(FloorGame&)> open;  // opens the panel, after the customer's swipe
    std::function<void(FloorGame&)> close;
  };
  const Case cases[] = {
      {"shopwin", false, [](FloorGame& g) { ASSERT_TRUE(g.game.tap("cusBtn")); },
       [](FloorGame& g) { ASSERT_TRUE(g.game.tap("shopwin.cmwind_btn")); }},
      {"setup", false, [](FloorGame& g) { ASSERT_TRUE(g.game.tap("setupBtn")); },
       [](FloorGame& g) { ASSERT_TRUE(g.game.tap("setup.backBtn")); }},
      {"movew", false, [](FloorGame& g) { ASSERT_TRUE(g.game.tap("movead")); },
       [](FloorGame& g) { ASSERT_TRUE(g.game.tap("movew.cmwind_btn")); }},
      {"dayw", false, [](FloorGame& g) { ASSERT_TRUE(g.game.tap("dayBtn")); },
       [](FloorGame& g) { ASSERT_TRUE(g.game.tap("dayw.cmwind_btn")); }},
      {"movedou", false,
       [](FloorGame& g) {
         g.app().visitBoy = 1;
         g.app().mflag = true;  // a talk spent the last charge; a video is there
         g.game.wait(1100);
       },
       [](FloorGame& g) {
         toRequestButtons(g);
         ASSERT_TRUE(g.game.tap("movedou.serect5Btn"));
       }},
      {"rebdou", false,
       [](FloorGame& g) {
         g.app().pflag = 1;
         g.app().bflag = true;  // a first meeting has just ended
         g.game.wait(1100);
       },
       [](FloorGame& g) {
         toRequestButtons(g);
         ASSERT_TRUE(g.game.tap("rebdou.serect5Btn"));
       }},
      {"launch", true, [](FloorGame&) {}, [](FloorGame& g) { ASSERT_TRUE(g.game.tap("launch.cmwind_btn")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    FloorGame g;
    enterOneCustomer(g, c.launch);
    if (HasFatalFailure()) return;
    ASSERT_EQ(g.actorCount(), 1);
    ASSERT_TRUE(g.swipeOver(*g.actors()[0]));
    c.open(g);
    ASSERT_NE(frameOf(g, c.panel), 1);
    // The customer pays and walks off; the floor runs empty with the panel open.
    ASSERT_TRUE(g.stepUntil([&] { return g.actorCount() == 0; }, 30 * 5));
    g.game.wait(3000);
    EXPECT_EQ(frameOf(g, "cm1"), 1) << "opened over the panel";
    EXPECT_NE(frameOf(g, c.panel), 1);
    // The panel closes: the interstitial panel comes at once, with the buttons hidden under it.
    c.close(g);
    g.game.frames(2);
    EXPECT_EQ(frameOf(g, c.panel), 1);
    EXPECT_EQ(frameOf(g, "cm1"), 2);
    EXPECT_FALSE(buttonsShown(g));
    ASSERT_TRUE(g.game.tap("cm1.cmwind_btn"));
    g.game.frames(1);
    EXPECT_EQ(frameOf(g, "cm1"), 1);
    EXPECT_TRUE(buttonsShown(g));
    // It opens once: the cadence counted on as always.
    g.game.wait(2000);
    EXPECT_EQ(frameOf(g, "cm1"), 1);
    EXPECT_EQ(g.probe().cadence(), 2);
  }
}

TEST(FloorPanels, ClosingTheInterstitialPanelLeavesTheButtonsHiddenUnderAnotherOpenPanel) {
  FloorGame g;
  enterOneCustomer(g, false);
  ASSERT_TRUE(g.swipeOver(*g.actors()[0]));
  ASSERT_TRUE(g.stepUntil([&] { return g.actorCount() == 0; }, 30 * 5));
  g.game.wait(600);
  ASSERT_EQ(frameOf(g, "cm1"), 2);
  // The review request comes while the interstitial panel is open.
  g.app().pflag = 1;
  g.app().bflag = true;
  g.game.wait(1100);
  ASSERT_NE(frameOf(g, "rebdou"), 1);
  ASSERT_TRUE(g.game.tap("cm1.cmwind_btn"));
  g.game.frames(1);
  EXPECT_EQ(frameOf(g, "cm1"), 1);
  EXPECT_FALSE(buttonsShown(g));
  EXPECT_FALSE(g.app().child("setupBtn")->visible);
  // The request's own close brings them back.
  toRequestButtons(g);
  ASSERT_TRUE(g.game.tap("rebdou.serect5Btn"));
  g.game.frames(1);
  EXPECT_TRUE(buttonsShown(g));
}

}  // namespace
