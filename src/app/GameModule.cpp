// The one place that joins the game to the front ends: it hands them the part of the game's
// configuration they use, and names the game's entry points.
#include "app/GameModule.h"

#include "game/Config.h"
#include "game/Game.h"

namespace program {

namespace {

// The game's configuration with the front ends' part as they resolved it.
game::Config withFrontEnds(const frontend::GameConfig& resolved) {
  game::Config config;
  static_cast<frontend::GameConfig&>(config) = resolved;
  return config;
}

}  // namespace

frontend::GameModule gameModule() {
  frontend::GameModule module;
  module.config = static_cast<const frontend::GameConfig&>(game::Config{});
  module.rootSymbol = game::kRootSymbol;
  module.bindClasses = [](platform::ClassRegistry& registry, const frontend::GameConfig& config) {
    game::registerGameClasses(registry, withFrontEnds(config));
  };
  module.rootFlags = [](const platform::Clip& root) { return game::rootFlags(root); };
  return module;
}

}  // namespace program
