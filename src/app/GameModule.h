// The game as the front ends meet it: one module value, built from the game's own configuration.
#pragma once

#include "frontend/common/GameModule.h"

namespace program {

// The kitchen-car game: its configured values (from game::Config), its class bindings, the symbols
// it generates from its data, its root symbol and its AppRoot flags for dumps. A caller may change the
// configuration (or, in a test, the bindings and the root) before handing the module to a front end.
frontend::GameModule gameModule();

}  // namespace program
