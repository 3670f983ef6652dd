// A floor entered while the app is in the background: the opening's last tap arriving after a
// deactivate. The floor must come back with the crowd a floor entered in the foreground has, never
// with the offline arrivals counted on top of the live crowd.
#include <gtest/gtest.h>

#include "ShellRoads.h"
#include "floor_probe.h"
#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "support/GameHarness.h"

namespace {

using testing_support::GameHarness;

// What the floor holds once the app is back and again after a later save.
struct Crowd {
  int actors = 0;     // right after the activate
  int cap = 0;        // the floor's cap
  int64_t saved = 0;  // `num` stored by the next deactivate
  int maxActors = 0;  // the most actors seen over a minute of play after the activate
  bool pausedInBackground = false;
};

game::ShopFloor* floorOf(GameHarness& game) {
  return game::AppRoot::of(game.root()).childAs<game::ShopFloor>("game");
}

// Plays a first run through the opening to its last tap; the app goes to the background just before
// that tap when `inBackground`, just after the floor's entry otherwise. Then `awaySeconds` pass
// outside the app and it comes back.
Crowd playOpeningAndReturn(bool inBackground, int64_t awaySeconds) {
  using namespace shell_roads;
  GameHarness game;
  Crowd crowd;
  toNameEntry(game);
  if (testing::Test::HasFatalFailure()) return crowd;
  EXPECT_TRUE(game.tap("sendBtn"));
  game.frames(1);
  for (int page = 0; page < 14; ++page) handOver(game);  // all but the last tutorial page
  if (inBackground) game.deactivate();
  handOver(game);  // the opening's last tap
  for (int i = 0; i < 10 && (floorOf(game) == nullptr || floorOf(game)->currentFrame() != 2); ++i)
    game.frames(1);
  EXPECT_EQ(game.label(), "game");
  game::ShopFloor* floor = floorOf(game);
  if (floor == nullptr) {
    ADD_FAILURE() << "no floor";
    return crowd;
  }
  if (!inBackground) game.deactivate();
  const int before = static_cast<int>(floor->actors().size());
  game.wait(3000);  // frames go on in the background
  crowd.pausedInBackground =
      !game::ShopFloorProbe{*floor}.spawnTicking() && static_cast<int>(floor->actors().size()) == before;
  game.away(awaySeconds);
  game.activate();
  crowd.actors = static_cast<int>(floor->actors().size());
  crowd.cap = game::ShopFloorProbe{*floor}.customerCap();
  for (int i = 0; i < 30 * 60; ++i) {
    game.frames(1);
    crowd.maxActors = std::max(crowd.maxActors, static_cast<int>(floor->actors().size()));
  }
  game.deactivate();
  crowd.saved = game.store().getInt("num");
  crowd.maxActors = std::max(crowd.maxActors, crowd.actors);
  return crowd;
}

TEST(FloorBackground, AFloorEnteredInTheBackgroundComesBackWithTheForegroundCrowd) {
  for (int64_t away : {int64_t{120}, int64_t{600}, int64_t{3600}}) {
    SCOPED_TRACE(testing::Message() << "away " << away << " s");
    const Crowd foreground = playOpeningAndReturn(false, away);
    const Crowd background = playOpeningAndReturn(true, away);
    EXPECT_TRUE(background.pausedInBackground) << "the floor ran while the app was away";
    EXPECT_EQ(background.actors, foreground.actors);
    EXPECT_EQ(background.saved, foreground.saved);
    EXPECT_LE(background.actors, background.cap);
    EXPECT_LE(foreground.actors, foreground.cap);
    // The minute of play after the return goes the same way (same draws, same crowd).
    EXPECT_EQ(background.maxActors, foreground.maxActors);
  }
}

}  // namespace
