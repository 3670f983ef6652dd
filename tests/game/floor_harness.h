// Test support for the shop floor: the real game booted headless on a store that holds a finished
// new game, walked from the title to the floor.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "floor_probe.h"
#include "game/floor/Customer.h"
#include "game/floor/FloorActor.h"
#include "game/floor/ShopFloor.h"
#include "game/floor/VisitingBoy.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SaveKeys.h"
#include "platform/Clock.h"
#include "platform/Stage.h"
#include "platform/Store.h"
#include "support/GameHarness.h"

namespace floor_test {

// Writes what a finished opening leaves in the store, so the title's start leads to the floor.
inline void newGame(platform::Store& store) {
  game::writeNewGame(store);
  store.setText("fname", "山田");
  store.setText("mname", "花子");
  EXPECT_TRUE(store.flush());
}

// The game on a new-game store, with helpers to reach and inspect the floor.
class FloorGame {
 public:
  explicit FloorGame(testing_support::HarnessOptions options = {}) : game(options) {}

  testing_support::GameHarness game;

  // How long after its entry the floor's buttons take no tap (a player's first tap comes later).
  static constexpr int64_t kButtonsGuardMs = 300;

  // Fills the store (a new game, then any extra keys), taps start on the title and waits on the
  // floor until its set-up has run; then, unless `atEntry`, until its buttons take taps.
  void enter(const std::function<void(platform::Store&)>& extra = nullptr, bool atEntry = false) {
    game.frames(10);  // AppRoot plays through to the title, which hooks its start button
    newGame(game.store());
    if (extra) {
      extra(game.store());
      EXPECT_TRUE(game.store().flush());
    }
    // The launch interstitial of this run is not due, so the floor opens with its buttons shown (the
    // launch interstitial's own tests take this road with it due).
    app().opf = false;
    ASSERT_TRUE(game.tap("startBtn"));
    // One frame at a time, so the floor's entry frame (when its ticks start) is known exactly.
    for (int i = 0; i < 10 && !entered(); ++i) game.frames(1);
    ASSERT_EQ(game.label(), "game");
    ASSERT_TRUE(entered());
    entryMs = game.clock().runMs();
    if (!atEntry) settle();
  }

  // Waits until the floor's buttons take taps.
  void settle() {
    while (game.clock().runMs() - entryMs < kButtonsGuardMs) game.frames(1);
  }

  // Run time of the frame on which the floor's entry ran.
  int64_t entryMs = 0;

  // Now, in whole seconds, as the game stores it.
  int64_t now() { return game.clock().nowSeconds(); }
  // Run time since the floor's entry.
  int64_t sinceEntry() { return game.clock().runMs() - entryMs; }

  // Runs frames until pred holds (at most maxFrames); false when it never did.
  bool stepUntil(const std::function<bool()>& pred, int maxFrames = 30 * 60) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      game.frames(1);
    }
    return pred();
  }

  bool entered() { return floor() != nullptr && floor()->currentFrame() == 2; }

  // Back from another screen to the floor (a fresh floor, set up from the store).
  void reenter(bool atEntry = false) {
    app().moveTo("game");
    for (int i = 0; i < 10 && !entered(); ++i) game.frames(1);
    ASSERT_TRUE(entered());
    entryMs = game.clock().runMs();
    if (!atEntry) settle();
  }

  game::AppRoot& app() { return dynamic_cast<game::AppRoot&>(game.root()); }
  game::ShopFloor* floor() { return app().childAs<game::ShopFloor>("game"); }
  // The floor's own state, which only the tests look at.
  game::ShopFloorProbe probe() { return {*floor()}; }

  // The actors on the floor, in list order.
  std::vector<game::FloorActor*> actors() {
    std::vector<game::FloorActor*> out;
    for (const auto& h : floor()->actors()) {
      if (h) out.push_back(h.get());
    }
    return out;
  }
  std::vector<game::Customer*> customers() {
    std::vector<game::Customer*> out;
    for (auto* a : actors()) {
      if (auto* c = dynamic_cast<game::Customer*>(a)) out.push_back(c);
    }
    return out;
  }
  game::VisitingBoy* boy() {
    for (auto* a : actors()) {
      if (auto* b = dynamic_cast<game::VisitingBoy*>(a)) return b;
    }
    return nullptr;
  }
  int actorCount() { return static_cast<int>(floor()->actors().size()); }

  // Swipes over an actor (one touch move across its middle) on the first frame on which nothing
  // else lies in front of it there; false when that never happened.
  bool swipeOver(const platform::Clip& actor, int maxFrames = 300) {
    for (int i = 0; i < maxFrames; ++i) {
      const platform::Point p{actor.x, actor.y - 40};
      for (platform::Clip* c = game.stage().hitTest(p); c != nullptr; c = c->parent()) {
        if (c != &actor) continue;
        game.stage().touchDown(p);
        game.stage().touchMove(p);
        game.stage().touchUp(p);
        return true;
      }
      game.frames(1);
    }
    return false;
  }
};

}  // namespace floor_test
