// The floor background's frames.
#include "game/floor/FloorBackground.h"

#include <string>

#include "game/floor/ShopLevel.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "platform/Store.h"

namespace game {

// Hooks one script to each shop's frame; the captured shop number picks both that frame's label
// and the level key read on entry.
FloorBackground::FloorBackground() {
  for (int car = 1; car <= 3; ++car) {
    frameScript(std::string(ShopLevel::shop(car)->page), [this, car] { showLevel(car); });
  }
}

void FloorBackground::showLevel(int car) {
  stop();
  const int level = static_cast<int>(readSavedInt(SaveStore(*this), ShopLevel::shop(car)->levelKey));
  platform::Clip* picture = instance("shopMc");
  // A level outside 1 to 3 leaves the picture where it is; level 2 goes to "level2".
  if (picture != nullptr && level >= 1 && level <= 3) picture->gotoAndStop("level" + std::to_string(level));
}

}  // namespace game
