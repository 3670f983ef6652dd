// What must hold after every action of a play, read from the state a dump shows: the store's
// economy, charges and boys, AppRoot's label, and which screen owns each music stream and web view.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "frontend/headless/HeadlessApp.h"
#include "monkey/Play.h"

namespace monkey {

// One labelled frame of AppRoot and the screen it holds.
struct ScreenRow {
  const char* label;
  const char* screen;
};
// Every label AppRoot halts on (the game's asset library must have exactly these).
const std::vector<ScreenRow>& screenTable();

// Who owns a music stream: the file, the player instance that streams it, the AppRoot labels on which
// that player can stand on its playing frame, and why.
struct MusicRow {
  const char* file;
  const char* player;
  std::vector<std::string> labels;
  const char* reason;
};
const std::vector<MusicRow>& musicTable();

// Who owns a web view: the screen or panel whose advert it is, the pages it loads, the AppRoot labels
// on which that owner stands, and why.
struct WebRow {
  const char* owner;
  std::vector<std::string> pages;  // "FOLDER/PAGE"
  std::vector<std::string> labels;
  const char* reason;
};
const std::vector<WebRow>& webTable();

// A boy's keys and level rule: his level (0 never met, 1 to cap) and his points toward the next level.
struct BoyRow {
  int boy;
  const char* levelKey;
  const char* pointsKey;
  std::vector<int> needs;  // the points each level needs; the last level listed is the cap
  int cap() const { return static_cast<int>(needs.size()); }
};
const std::vector<BoyRow>& boyTable();

// The tables against the game they describe: AppRoot's labels, the game's music players and the
// affection bars' levels. Returns what differs, one line each (empty when the tables are true), so a
// change of the game that the tables miss stops the monkey before it plays.
std::vector<std::string> checkTables(frontend::HeadlessApp& app);

// Checks a running game. It keeps, per launch, how far into the ledgers of streams and views it has
// read that nothing before is live any more, so each check costs what is live, not what ever was.
class Invariants {
 public:
  // A new launch: its ledgers start empty.
  void relaunched();
  // The first invariant that fails on the app now, or nullopt.
  std::optional<Failure> check(frontend::HeadlessApp& app);

 private:
  size_t musicFrom_ = 0;  // ledger records before this index are no longer playing
  int webFrom_ = 1;       // views before this id are disposed
  bool titleSeen_ = false;
};

}  // namespace monkey
