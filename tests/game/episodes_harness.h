// Test support for the story episodes: the real game on the floor, an episode started the way its
// callers start it, and the player's scene, text box and music read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameData.h"
#include "game/boys/EpisodeRouter.h"
#include "game/boys_harness.h"
#include "game/busts_harness.h"
#include "game/episodes/EpisodeScene.h"
#include "game/shell/TypingTextBox.h"

namespace episodes_test {

using game::EpisodeFrame;
using game::EpisodeRecord;

// The game on a new-game store (the heroine is 花子), with one episode at a time started on it.
class EpisodeGame : public boys_test::BoysGame {
 public:
  using BoysGame::BoysGame;

  // The records the running game plays.
  const game::EpisodeBook& book() { return game::GameData::of(game.root()).episodes; }
  const EpisodeRecord& record(int boy, EpisodeRecord::Kind kind, int number) {
    const EpisodeRecord* r = book().find(boy, kind, number);
    if (r == nullptr) ADD_FAILURE() << "no record of boy " << boy << " episode " << number;
    return *r;
  }

  // Starts an episode as its callers do: the main music stopped, the flag that picks it, aflag, and
  // AppRoot moved to the router's label. The scene is left on its frame 1.
  void start(const EpisodeRecord& r, bool album = false) {
    if (platform::Clip* bgmc = app().instance("bgmc")) bgmc->gotoAndStop(2);
    const std::string n = std::to_string(r.boy);
    if (r.kind == EpisodeRecord::Kind::LevelStory) {
      app().kflag = r.number;
    } else {
      app().pflag = r.number;
    }
    app().aflag = album;
    app().moveTo((r.kind == EpisodeRecord::Kind::LevelStory ? "k" + n + "c" : "k" + n + "b"));
  }

  // The scene on the router's frame, or nullptr once AppRoot has left.
  game::EpisodeScene* scene() {
    for (const char* router : {"storyRouter", "presentRouter"}) {
      if (platform::Clip* r = app().child(router)) return r->childAs<game::EpisodeScene>("episode");
    }
    return nullptr;
  }
  game::TypingTextBox* box() { return scene() ? scene()->childAs<game::TypingTextBox>("textBox") : nullptr; }
  int frame() { return scene() ? scene()->currentFrame() : 0; }

  // One release anywhere on the stage (a tap on an empty spot of the episode's picture).
  void release() { game.tapAt(320, 60); }

  // Runs frames until the scene stands on a frame (at most max frames); false when it never did.
  bool waitFor(int wanted, int max = 40) {
    for (int i = 0; i < max && frame() != wanted; ++i) game.frames(1);
    return frame() == wanted;
  }
  // From a page being typed to the next frame: one release that completes it, one that hands over.
  void readPage() {
    release();
    game.frames(1);
    release();
    game.frames(1);
  }
  // Reads the episode from the frame it stands on to its end, checking each page and its bust as it
  // shows (and no bust on a tap-still or transition frame); returns the page texts in the order they
  // were shown.
  std::vector<std::string> readAll() {
    std::vector<std::string> shown;
    const EpisodeRecord* r = scene() ? &scene()->record() : nullptr;
    if (r == nullptr) {
      ADD_FAILURE() << "no episode on show";
      return shown;
    }
    if (frame() == 1) {
      EXPECT_TRUE(waitFor(2));
    }
    while (scene() != nullptr) {
      const int k = frame();
      const EpisodeFrame kind = r->frame(k);
      if (kind == EpisodeFrame::Transition || kind == EpisodeFrame::TapStill) {
        EXPECT_EQ(busts_test::bustShown(*scene()), "") << "frame " << k;
      }
      if (kind == EpisodeFrame::Transition) {
        EXPECT_TRUE(waitFor(k + 1)) << "transition frame " << k;
        continue;
      }
      if (kind == EpisodeFrame::TapStill) {
        release();
        game.frames(1);
        continue;
      }
      if (box() == nullptr) {
        ADD_FAILURE() << "no text box on frame " << k;
        return shown;
      }
      release();
      game.frames(1);
      EXPECT_TRUE(box()->complete()) << "frame " << k;
      // The whole page shows, as the host gave it (its no-break marks held, never drawn).
      const platform::TextField* field = box()->textField("myField");
      EXPECT_EQ(field->shown, std::string::npos) << "frame " << k;
      shown.push_back(field->text);
      EXPECT_EQ(shown.back(), scene()->myData) << "frame " << k;
      EXPECT_EQ(busts_test::bustShown(*scene()), busts_test::bustWanted(r->page(k), r->boy)) << "frame " << k;
      release();
      if (scene() != nullptr) {
        EXPECT_EQ(frame(), k + 1);
        game.frames(1);
      }
    }
    return shown;
  }
};

}  // namespace episodes_test
