// The game's entry points for the front ends: which classes run which symbols, and the root symbol.
#pragma once

#include "platform/ClassRegistry.h"

namespace game {

// The symbol of the outermost clip.
inline constexpr const char* kRootSymbol = "AppRoot";

// Binds every game class to its symbol(s). Each area adds its own bindings here.
void registerGameClasses(platform::ClassRegistry& registry);

// Each area binds its own classes.
void registerShellClasses(platform::ClassRegistry& registry);
void registerFloorClasses(platform::ClassRegistry& registry);

}  // namespace game
