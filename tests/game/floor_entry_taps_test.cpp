// A run of taps through the last page of a screen that ends on the floor: the taps that follow the
// last hand-over land where the page's text box was, on the floor's buttons. Those buttons take no tap
// pressed within 0.3 s of the floor's entry, while a panel's button over the floor takes one at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ShellRoads.h"
#include "game/floor_harness.h"

namespace {

using floor_test::FloorGame;

// The centre of one of AppRoot's floor buttons (their registration point is their top middle).
platform::Point buttonCentre(FloorGame& g, const char* name) {
  platform::Clip* button = g.app().child(name);
  EXPECT_NE(button, nullptr) << name;
  return button != nullptr ? platform::Point{button->x, button->y + 32} : platform::Point{};
}

TEST(FloorEntryTaps, TapsRightAfterTheLastPageDoNothingAndTheButtonsTakeTapsFromAThirdOfASecond) {
  struct Road {
    const char* name;
    // Plays on to the screen's last page, complete and waiting for the tap that hands it over.
    std::function<void(FloorGame&)> toLastPage;
  };
  const Road roads[] = {
      {"the opening's last page",
       [](FloorGame& g) {
         shell_roads::toNameEntry(g.game);
         ASSERT_TRUE(g.game.type("fnameText", "山田"));
         ASSERT_TRUE(g.game.type("mnameText", "花子"));
         ASSERT_TRUE(g.game.tap("sendBtn"));
         g.game.frames(1);
         for (int page = 0; page < 14; ++page) shell_roads::handOver(g.game);
       }},
      {"the tutorial replay's last page",
       [](FloorGame& g) {
         g.enter();
         ASSERT_TRUE(g.game.tap("setupBtn"));
         g.game.frames(10);
         ASSERT_TRUE(g.game.tap("setup.tyutBtn"));
         g.game.frames(1);
         ASSERT_EQ(g.game.label(), "tyut");
         for (int page = 0; page < 13; ++page) shell_roads::handOver(g.game);
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    FloorGame g;
    road.toLastPage(g);
    if (HasFatalFailure()) return;
    ASSERT_NE(g.game.label(), "game");
    game::TypingTextBox* box = shell_roads::box(g.game);
    ASSERT_NE(box, nullptr);
    g.game.wait(50LL * (box->dataLen + 1));  // the last page types in full
    ASSERT_TRUE(box->complete());
    // The tap that hands the last page over: the floor comes at once.
    shell_roads::tapAnywhere(g.game);
    ASSERT_EQ(g.game.label(), "game");
    const int64_t entry = g.game.clock().runMs();
    g.game.frames(1);
    ASSERT_TRUE(g.entered());

    // The player's run of taps goes on where the text box was: the album button and the shop button
    // take none of them.
    for (int64_t at : {60, 150, 280}) {
      g.game.wait(entry + at - g.game.clock().runMs());
      const platform::Point album = buttonCentre(g, at == 150 ? "cusBtn" : "albumBtn");
      g.game.tapAt(album.x, album.y);
      g.game.frames(1);
      EXPECT_EQ(g.game.label(), "game") << "a tap " << at << " ms after the entry";
      EXPECT_EQ(g.app().child("shopwin")->currentFrame(), 1) << "a tap " << at << " ms after the entry";
      EXPECT_TRUE(g.app().child("albumBtn")->visible);
    }
    // From 0.3 s on, a tap does what the button says.
    g.game.wait(entry + 320 - g.game.clock().runMs());
    const platform::Point album = buttonCentre(g, "albumBtn");
    g.game.tapAt(album.x, album.y);
    EXPECT_EQ(g.game.label(), "album");
  }
}

TEST(FloorEntryTaps, APanelsButtonIsNotHeldBack) {
  // The launch interstitial over a new floor: its close takes a tap at once.
  FloorGame g;
  g.game.frames(10);
  floor_test::newGame(g.game.store());
  ASSERT_TRUE(g.app().opf);
  ASSERT_TRUE(g.game.tap("startBtn"));
  ASSERT_TRUE(g.stepUntil([&] { return g.game.label() == "game" && g.entered(); }, 10));
  g.game.frames(2);
  ASSERT_EQ(g.app().child("launch")->currentFrame(), 3);
  ASSERT_TRUE(g.game.tap("launch.cmwind_btn"));
  EXPECT_EQ(g.app().child("launch")->currentFrame(), 1);
  EXPECT_TRUE(g.app().child("albumBtn")->visible);
}

}  // namespace
