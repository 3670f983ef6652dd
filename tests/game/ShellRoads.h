// Steps of the first road through the game, shared by the shell's tests: the title, the start, the
// opening's pages and its name entry, driven through the game harness like a player would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/shell/AppRoot.h"
#include "game/shell/OpeningScene.h"
#include "game/shell/TypingTextBox.h"
#include "support/GameHarness.h"

namespace shell_roads {

using testing_support::GameHarness;

// Half a second of frames: more than any screen here needs to settle after a move.
inline constexpr int64_t kSettleMs = 500;

inline game::AppRoot& app(GameHarness& game) {
  return game::AppRoot::of(game.root());
}

inline game::TypingTextBox* box(GameHarness& game) {
  return dynamic_cast<game::TypingTextBox*>(game.find("textBox"));
}

inline game::OpeningScene* opening(GameHarness& game) {
  return dynamic_cast<game::OpeningScene*>(game.root().child("opening"));
}

// From launch to the title with its handlers attached.
inline void toTitle(GameHarness& game) {
  game.wait(kSettleMs);
  ASSERT_EQ(game.label(), "title");
}

// The opening's frame of one of its labels (OpeningScene::kNamingLabel, ...).
inline int openingFrame(GameHarness& game, const char* label) {
  return opening(game)->symbol().frameOf(label);
}

// From launch through the start button to wherever the router sends this run.
inline void start(GameHarness& game) {
  toTitle(game);
  ASSERT_TRUE(game.tap("startBtn"));
  game.wait(kSettleMs);
}

// Taps anywhere on the stage (a spot no button covers).
inline void tapAnywhere(GameHarness& game) {
  game.tapAt(320, 60);
}

// Lets the page finish typing, then hands it over with one tap.
inline void handOver(GameHarness& game) {
  game::TypingTextBox* textBox = box(game);
  ASSERT_NE(textBox, nullptr);
  game.wait(50LL * (textBox->dataLen + 1));
  ASSERT_TRUE(textBox->complete());
  tapAnywhere(game);
  game.frames(1);
}

// Empties an input field the way a player does, with backspaces.
inline void clearField(GameHarness& game, std::string_view field) {
  ASSERT_TRUE(game.type(field, ""));
  for (int i = 0; i < 16; ++i) game.stage().backspace();
}

// The text an input field shows.
inline std::string fieldText(GameHarness& game, const std::string& field) {
  platform::Clip* holder = game.find(field);
  if (holder == nullptr || holder->textField(field) == nullptr) return "<no field " + field + ">";
  return holder->textField(field)->text;
}

// From launch to the name entry of a first run.
inline void toNameEntry(GameHarness& game) {
  start(game);
  ASSERT_EQ(game.label(), "opening");
  handOver(game);
  ASSERT_EQ(opening(game)->currentFrame(), openingFrame(game, game::OpeningScene::kNameEntryLabel));
}

// From the name entry (names as they stand) through the naming page and the fourteen tutorial pages.
inline void sendAndPageThrough(GameHarness& game) {
  ASSERT_TRUE(game.tap("sendBtn"));
  game.frames(1);
  for (int page = 0; page < 15; ++page) handOver(game);
}

}  // namespace shell_roads
