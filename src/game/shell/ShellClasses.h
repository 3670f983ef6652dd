// The shell's bindings of its classes to their symbols (src/game/shell/ShellClasses.cpp).
#pragma once

#include <memory>

#include "platform/ClassRegistry.h"

namespace game {

struct ShellData;

// Binds the shell's classes; AppRoot holds the game's data.
void registerShellClasses(platform::ClassRegistry& registry, std::shared_ptr<const ShellData> data);

}  // namespace game
