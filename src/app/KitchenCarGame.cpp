// The one place that joins the game to the front ends: it hands them the part of the game's
// configuration they use, and names the game's entry points.
#include "app/KitchenCarGame.h"

#include "game/Game.h"

namespace program {

frontend::GameModule gameModule(const game::Config& config) {
  frontend::GameModule module;
  module.config = static_cast<const frontend::GameConfig&>(config);
  module.rootSymbol = game::kRootSymbol;
  // The game's own values come from config, the front ends' part as they resolved it.
  auto bound = [config](const frontend::GameConfig& resolved) {
    game::Config result = config;
    static_cast<frontend::GameConfig&>(result) = resolved;
    return result;
  };
  module.bindClasses = [bound](platform::ClassRegistry& registry, const frontend::GameConfig& resolved) {
    game::registerGameClasses(registry, bound(resolved));
  };
  module.generateSymbols = [bound](platform::AssetLibrary& library, const frontend::GameConfig& resolved) {
    game::generateGameSymbols(library, bound(resolved));
  };
  module.readAhead = [bound](const frontend::GameConfig& resolved) { game::readBooksAhead(bound(resolved)); };
  module.shownTexts = [bound](const platform::AssetLibrary& library, const frontend::GameConfig& resolved) {
    return game::shownTexts(library, bound(resolved));
  };
  module.rootFlags = [](const platform::Clip& root) { return game::rootFlags(root); };
  return module;
}

}  // namespace program
