// The story episodes as data: one record a line in data/episodes/episodes.txt, in the frame-map
// notation, and each boy's pages in data/episodes/boyN.json, keyed by episode and frame.
//
// A record line is
//   BOY EPISODE CLASS MUSIC: MAP
//   1 LS2 シンボル956_227 bgm: 1 intro · 2 set-up (P) · 3–8 (B0 P B0 B0 P B0) · 9 tap · … · 20 end, first
//   meeting (…)
// EPISODE is LS (level story) or PE (present episode) with its number; MUSIC the player that plays
// throughout, or "FIRST>SECOND@K" (FIRST stops on entering frame K, SECOND plays from there). The map
// lists the frames 1..F in order: the intro, the set-up frame with the first page, runs of page frames
// with one speaker code each (N, P, B, B0, X, with the suffix m where the line names the heroine), at
// most one tap-still and one transition frame, and the end. Loading checks every rule of the notation
// and every page against its code, and stops at the first fault with one line naming the file, the
// episode and the frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/text/EpisodeKind.h"
#include "game/text/PageRecord.h"

namespace game {

// What entering a frame of an episode does.
enum class EpisodeFrame {
  Intro,       // frame 1: holds while the intro advance clip plays
  SetUp,       // frame 2: reads the store, places the box, shows the first page
  Page,        // shows its page
  TapStill,    // hides the box and waits for a fresh release
  Transition,  // hides the box while the silent advance clip plays
  End,         // stops the music and hands back
};

// One episode: where it sits, its frames and their pages.
struct EpisodeRecord {
  using Kind = EpisodeKind;
  int boy = 0;  // 1 to 4
  Kind kind = Kind::LevelStory;
  int number = 0;                    // level story K or present episode M
  std::string symbol;                // its class
  bool firstMeeting = false;         // ends on the first-meeting branch (level story 2)
  std::vector<EpisodeFrame> frames;  // frame k at index k - 1
  std::vector<std::string> codes;    // the speaker code of each page frame ("" elsewhere), by frame
  std::vector<PageRecord> pages;     // the page of each page frame (set-up included), by frame
  std::string music;                 // the player that plays from the intro
  std::string laterMusic;            // the player that takes over at switchFrame; empty: none
  int switchFrame = 0;               // the page frame that stops music; 0: none
  bool written = false;              // false: its pages are placeholders
  int line = 0;                      // its line in the records file, for messages

  int frameCount() const { return static_cast<int>(frames.size()); }
  EpisodeFrame frame(int k) const { return frames.at(static_cast<size_t>(k - 1)); }
  const PageRecord& page(int k) const { return pages.at(static_cast<size_t>(k - 1)); }
  // The player the end frame stops: the later one when there is one.
  const std::string& endMusic() const { return laterMusic.empty() ? music : laterMusic; }
  // "LS2", "PE5": how the records and the page tables name it.
  std::string name() const;
  // "boy 1 LS2": how messages name it.
  std::string title() const;
  // The frame of the tap-still or transition frame; 0 when it has none.
  int frameOf(EpisodeFrame kind) const;
  // How many frames set a page.
  int pageCount() const;
};

// The checked records of every episode.
struct EpisodeBook {
  // The placeholder line of a page not yet written.
  static constexpr const char* kUnwritten = kUnwrittenText;
  // The label of an unwritten page of another speaker.
  static constexpr const char* kUnwrittenLabel = "？？";

  std::vector<EpisodeRecord> records;

  // The record of a boy's episode, or nullptr.
  const EpisodeRecord* find(int boy, EpisodeRecord::Kind kind, int number) const;

  // Reads episodes.txt and the boys' page files of a folder; throws TextError naming the file, the
  // episode and the frame (or the page's entry and field).
  static EpisodeBook load(const std::string& dir);
  // Checks records text as the file at path, with the page files of dir (empty: every page
  // unwritten); throws TextError.
  static EpisodeBook parse(std::string_view text, const std::string& path, const std::string& dir);
  // Reads one record line (without its placement checks); throws TextError.
  static EpisodeRecord parseLine(std::string_view line, const std::string& path, int lineNumber);
};

}  // namespace game
