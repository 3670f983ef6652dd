// Every stored key the game reads, with the range it reads into, and the one checked reader.
//
// A save is outside input (the player's disk, a copied file): each key is read as the store converts
// it to the field's type, with whole numbers read in 64 bits before any narrowing, and then brought
// into a range the game can use. A value outside it is repaired: one line on standard error names
// the key, the value and what it reads as, and for a key the game writes anyway the repair is
// stored (and flushed), so every later reader sees it. An absent key reads as it always does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Store.h"

namespace game {

// How a key's value is brought into its range.
enum class SavedRule {
  Nearest,   // a whole number within [lo, hi]; outside reads as the nearest end
  OrZero,    // a whole number within [lo, hi]; outside reads as 0
  Time,      // seconds: 0 (never set) or between 20 years before now and a day after; else now
  CoolDown,  // seconds: finite, from 0 to a day after now; else readAs (the cool-down long over)
  Level,     // a boy's level: 0 (never met) to his cap; outside reads as the nearest end
  Points,    // a boy's points: 0 to his level's need - 1 (0 for a boy not met); else the nearest
  Metric,    // a screen metric: finite within [lo, hi]; else readAs (the 640 x 960 value)
  Name,      // a name: at most its field's characters, as name entry keeps it; longer is cut
  AsRead,    // a Boolean: every value converts to one
};

// One key the game reads.
struct SavedKey {
  const char* key;
  SavedRule rule;
  double lo = 0, hi = 0;  // Nearest, OrZero, Metric
  double readAs = 0;      // CoolDown, Metric
  int boy = 0;            // Level, Points: the boy (1 to 4)
  bool written = true;    // the game writes the key, so a repair is stored
  // The game keeps the key as a whole number (the floor's balance, counters, charges, shop and times,
  // written by every save point): a value not stored as one (a fraction, a Boolean, a text that is no
  // whole number) is named and stored as read even when its number is in range.
  bool whole = false;
};

// The table: every key the game reads (ct2 is never read and is not in it).
const std::vector<SavedKey>& savedKeys();
// The row of a key; throws std::logic_error for a key the table does not hold.
const SavedKey& savedKey(std::string_view key);

// The checked reader. now: the game clock in seconds (for times and cool-downs).
int64_t readSavedInt(platform::Store& store, std::string_view key, int64_t now = 0);
// Reads several whole-number keys as readSavedInt does, in order, and stores their repairs with one
// flush (the floor's entry reads its keys so).
std::vector<int64_t> readSavedInts(platform::Store& store, std::span<const std::string_view> keys,
                                   int64_t now);
double readSavedReal(platform::Store& store, std::string_view key, int64_t now = 0);
bool readSavedBool(platform::Store& store, std::string_view key);
// A name (fname, mname): null when absent. A repaired name is stored with the other one.
std::optional<std::string> readSavedName(platform::Store& store, std::string_view key);

// The opening has been finished (`ft`). A stored Boolean reads as it stands, so a stored false plays
// the opening. An `ft` the store could not keep (a dropped row) or holding a value of another kind
// reads as true when the save holds progress (a shop level above 1, a second shop, a boy's level,
// coins), with one line, and is stored; without progress it reads as the store converts it.
bool readOpeningDone(platform::Store& store);

}  // namespace game
