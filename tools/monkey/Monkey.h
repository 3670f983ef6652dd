// The monkey's runs: random play for a number of virtual hours, the failures it finds shrunk to short
// reproducers, and the figures of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monkey/DeadEnds.h"
#include "monkey/Play.h"

namespace monkey {

// What a run is asked to do.
struct RunConfig {
  uint64_t seed = 1;
  int64_t playMs = 3'600'000;     // virtual time to play, over every segment
  int64_t maxActions = 0;         // stop a segment after this many actions (0: no limit)
  std::string out;                // the folder for journals and reports
  int searchEvery = 40;           // a dead-end search after every this many actions (off the floor)
  SearchBounds search;            // the routine search
  SearchBounds confirm{24, 400};  // the search that must also fail before a dead end is reported
  double frameBudgetMs = 2;       // the real time one frame of an action may take
  double actionSlackSeconds = 5;  // and the slack every action has besides
  double shrinkSeconds = 600;     // the time shrinking one failure may take
  bool keepGoing = true;          // after a failure, play on with a new segment until the time is played
  bool quiet = false;
};

// The figures of a run (or of a segment).
struct Figures {
  int64_t playedMs = 0;
  int64_t actions = 0;
  int64_t launches = 0;
  int64_t searches = 0;
  int segments = 0;
  int invariantFailures = 0;
  int defects = 0;
  int exceptions = 0;
  int crashes = 0;
  int sanitizerReports = 0;
  int hangs = 0;
  int deadEnds = 0;
  std::vector<std::string> reports;  // a folder per failure

  // Failures of every kind.
  int failures() const {
    return invariantFailures + defects + exceptions + crashes + sanitizerReports + hangs + deadEnds;
  }
  // Counts a failure of that kind.
  void count(const Failure& f);
};

// Plays the run: segments of random play, each in a worker process watched for hangs and deaths;
// each failure is shrunk and written as a reproducer folder under config.out. Prints progress and
// the figures unless quiet.
Figures run(const RunConfig& config);

// The device a segment's seed gives: mostly the default phone, now and then a tall or a squarer
// screen, iOS, no network or no video service.
Device deviceFor(uint64_t seed);

// Replays a reproducer folder (repro.txt, or repro/ with one script a launch, and device.txt) with
// the invariants, and with the dead-end search at its end when deadEnd; prints and returns the
// failure it shows.
std::optional<Failure> replayFolder(const std::string& folder, bool deadEnd, const RunConfig& config);

}  // namespace monkey
