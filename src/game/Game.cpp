// Binds the classes of every area of the game to their symbols.
#include "game/Game.h"

namespace game {

void registerGameClasses(platform::ClassRegistry& registry) {
  registerShellClasses(registry);
  registerFloorClasses(registry);
}

}  // namespace game
