// The save store's key schema: every key the game stores, with the type it is written with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Store.h"

namespace game {

// The type a key is written with (readers convert; an absent key reads as 0, NaN, false or null).
enum class SaveType { Bool, Int, Real, Text };

// One key of the store: its fixed name and its type. Key names are literals everywhere; nothing
// computes one and nothing deletes one.
struct SaveKey {
  std::string name;
  SaveType type;
};

// Every key of the game's store, in the order of the schema: set-up and settings, screen metrics,
// economy and shops, floor and visit charges, boys.
const std::vector<SaveKey>& saveKeys();
// The key of that name, or nullptr when the game never stores such a key.
const SaveKey* findSaveKey(std::string_view name);

// Writes the new game's values (ft, ct, ct2, car, kpkp, car1lev, cmc), without flushing; the opening
// adds the screen metrics it measured and flushes once. Every other key stays absent.
void writeNewGame(platform::Store& store);

}  // namespace game
