// The boys' bindings of their classes to their symbols (src/game/boys/BoysClasses.cpp).
#pragma once

#include "platform/ClassRegistry.h"

namespace game {

// Binds the visit screens', bars', present shops' and routers' classes.
void registerBoysClasses(platform::ClassRegistry& registry);

}  // namespace game
