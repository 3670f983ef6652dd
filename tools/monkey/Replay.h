// Replaying a play from a fresh save in a child process, and shrinking a failing play to a short one
// that fails the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "monkey/DeadEnds.h"
#include "monkey/Play.h"

namespace monkey {

// How a play is replayed.
struct ReplayOptions {
  Device device;
  // Search for the floor from the final state: a play that ends in a dead end fails as "deadend".
  bool searchAtEnd = false;
  SearchBounds bounds;
  uint64_t searchSeed = 0;
  // The real time a frame may take and the slack of every entry: an entry that takes longer is
  // killed and fails as "hang".
  double frameBudgetMs = 2;
  double actionSlackSeconds = 5;
  // A folder for the replay's save and scratch files.
  std::string scratch;
};

// Replays the play in a forked child on a fresh save, checking the invariants after every entry as
// the monkey does; returns the first failure (a crash, a sanitizer's report and a hang included), or
// nullopt when it plays clean.
std::optional<Failure> replay(const Play& play, const ReplayOptions& options);

// Delta debugging over the entries: every entry of a kind at once (screenshots, video commands,
// keys, typing, clock jumps, app events, swipes, taps on points, waits), whole launches, then the
// complements of ever smaller chunks and at last single entries. Returns the shortest play found
// within budgetSeconds for which fails holds; play itself must fail. tried (when given) counts the
// replays.
Play shrink(const Play& play, const std::function<bool(const Play&)>& fails, double budgetSeconds,
            int* tried = nullptr);

}  // namespace monkey
