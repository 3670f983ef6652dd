// The shell's pages: the opening's prologue and naming pages and the name-entry warning
// (data/text/opening.json), and the tutorial pages that the opening and the tutorial replay both show
// (data/text/tutorial.json).
#pragma once

#include <string>
#include <vector>

#include "game/text/PageRecord.h"

namespace game {

// The shell's page records, checked on load. The tutorial's pages are one table: every screen that
// shows the tutorial pages (the opening and the tutorial replay) shows them through it, and both
// timelines are checked against its length at start-up (see registerShellClasses and
// registerEpisodeClasses).
struct ShellTexts {
  PageRecord prologue;  // typed before any name is known: no slot
  PageRecord naming;    // her full name, 『{fname}{mname}』, inside the narration
  PageRecord warning;   // the name entry's message when a field is empty
  std::vector<PageRecord> tutorial;
  std::string tutorialFile;   // the tutorial's file as messages name it
  std::string tutorialEntry;  // its page list's entry

  // Loads and checks opening.json and tutorial.json of a folder; throws TextError naming the file,
  // the entry and the field.
  static ShellTexts load(const std::string& dir);
};

}  // namespace game
