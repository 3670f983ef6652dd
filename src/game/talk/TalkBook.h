// The talk book: all 32 talk scenes, their records (data/talks/scenes.txt) and their texts
// (data/talks/boy1.json … boy4.json), loaded and checked together.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/talk/TalkRecord.h"
#include "game/text/PageRecord.h"

namespace game {

// One scene ready to play: its record, a page for each of its line frames and a caption for each of
// its nine buttons. A scene whose boy's file does not hold it yet is unwritten: every page and
// caption reads kUnwritten, so it still plays through on every path.
struct TalkScript {
  TalkRecord record;
  bool written = false;
  std::map<int, PageRecord> pages;      // by line frame
  std::array<std::string, 9> captions;  // by button 1..9 (index 0..8)

  // The page of a line frame.
  const PageRecord& page(int frame) const { return pages.at(frame); }
  // The caption of button 1..9.
  const std::string& caption(int button) const { return captions.at(static_cast<size_t>(button - 1)); }
};

// The book of the game's talks, by boy and topic.
//
// scenes.txt holds one record a line ('#' starts a comment line). Each boyN.json is an object of that
// boy's written scenes by topic frame:
//   {"tk1": {"subject": "旅行の話", "lines": {"1": "…", "2": "…", …}, "answers": {"n1": "…", … nine}}}
// with one text for every line frame (the speech without 「」; "{mname}" where the record's code is
// marked "m"; an X line as {"label": "…", "line": "…"}; a line of P, B or B0 may be
// {"line": "…", "mood": "smile"}, the expression of its speaker's bust) and nothing for other frames.
// A broken record or text stops the game with "FILE: SCENE: FIELD: what".
class TalkBook {
 public:
  static constexpr int kBoys = 4;
  static constexpr int kTopics = 8;
  // What an unwritten line and caption show.
  static constexpr const char* kUnwritten = kUnwrittenText;

  // Loads dir/scenes.txt and dir/boy1.json … boy4.json; throws TextError.
  static TalkBook load(const std::string& dir);
  // Checks texts given in memory (tests): the scene table and the four boys' files, by path.
  static TalkBook parse(const std::string& scenesText, const std::string& scenesPath,
                        const std::array<std::string, kBoys>& boyTexts,
                        const std::array<std::string, kBoys>& boyPaths);

  // The 32 scenes, by boy and then topic.
  const std::vector<TalkScript>& scenes() const { return scenes_; }
  // The scene of boy 1..4 on topic 1..8.
  const TalkScript& scene(int boy, int topic) const;
  // How many scenes, and how many of their line frames, wait for their text.
  int unwrittenScenes() const;
  int unwrittenLines() const;

 private:
  std::vector<TalkScript> scenes_;
};

}  // namespace game
