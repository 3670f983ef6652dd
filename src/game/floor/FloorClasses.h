// The shop floor's bindings of its classes to their symbols (src/game/floor/FloorClasses.cpp).
#pragma once

#include "platform/ClassRegistry.h"

namespace game {

// Binds the floor's classes, the shop window's among them.
void registerFloorClasses(platform::ClassRegistry& registry);

}  // namespace game
