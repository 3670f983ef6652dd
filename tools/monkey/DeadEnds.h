// The dead-end search: from the live state of a play, does some path of taps lead back to the shop
// floor?
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "monkey/Play.h"
#include "monkey/Session.h"

namespace monkey {

// How far a search looks: walks from the state, each of at most steps taps.
struct SearchBounds {
  int walks = 6;
  int steps = 150;
};

// What a search found: whether a walk reached the usable floor, and a failure one of its walks ran
// into on the way (with the walk's entries, which follow the state's play).
struct SearchResult {
  bool reached = false;
  std::optional<Failure> failure;
  Play walk;
  int walksTried = 0;
};

// Searches from the session's state without changing it: each walk runs in a fork of the process
// (the child lets go of the save file, so nothing it does reaches the parent's save) and is a
// seeded random series of what a player does to leave a screen: taps on the named instances shown
// that take a tap, the player's name typed into an input field left empty, each followed by a wait
// of up to 2.5 s, the app brought back from the background and a rewarded video watched to its
// end. A walk ends as soon as the floor is usable (see floorUsable). The same state and seed always
// search the same walks. frameBudgetMs bounds the real time of a frame, so a walk that hangs is
// killed and reported as a hang. scratch is a folder the walks may write in.
SearchResult searchFloor(Session& session, uint64_t seed, const SearchBounds& bounds,
                         const std::string& scratch, double frameBudgetMs);

}  // namespace monkey
