// The game as the front ends meet it: one module value, built from the game's own configuration.
#pragma once

#include "frontend/common/GameModule.h"
#include "game/Config.h"

namespace program {

// The kitchen-car game with a configuration (the defaults of game::Config unless given): the part the
// front ends use (which a caller may still change, or a front end override), its class bindings,
// bound with the rest of that configuration, the symbols it generates from its data, its root symbol
// and its AppRoot flags for dumps.
frontend::GameModule gameModule(const game::Config& config = {});

}  // namespace program
