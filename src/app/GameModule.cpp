// The one place that joins the game to the front ends: it turns the game's configuration into the
// front ends' and back, and names the game's entry points.
#include "app/GameModule.h"

#include "game/Config.h"
#include "game/Game.h"

namespace program {

namespace {

// The front ends' view of the game's configuration.
frontend::GameConfig toFrontend(const game::Config& c) {
  frontend::GameConfig f;
  f.appId = c.appId;
  f.storeFolder = c.storeFolder;
  f.videoAppIds = c.videoAppIds;
  f.adHost = c.adHost;
  f.makerHost = c.makerHost;
  f.socialUrl = c.socialUrl;
  f.reviewUrl = c.reviewUrl;
  f.dataDir = c.dataDir;
  return f;
}

// The game's configuration with the values the front end resolved; what the front ends do not see
// (the default names) keeps the game's own values.
game::Config toGame(const frontend::GameConfig& f) {
  game::Config c;
  c.appId = f.appId;
  c.storeFolder = f.storeFolder;
  c.videoAppIds = f.videoAppIds;
  c.adHost = f.adHost;
  c.makerHost = f.makerHost;
  c.socialUrl = f.socialUrl;
  c.reviewUrl = f.reviewUrl;
  c.dataDir = f.dataDir;
  return c;
}

}  // namespace

frontend::GameModule gameModule() {
  frontend::GameModule module;
  module.config = toFrontend(game::Config{});
  module.rootSymbol = game::kRootSymbol;
  module.bindClasses = [](platform::ClassRegistry& registry, const frontend::GameConfig& config) {
    game::registerGameClasses(registry, toGame(config));
  };
  module.generateSymbols = [](platform::AssetLibrary& library, const frontend::GameConfig& config) {
    game::generateGameSymbols(library, toGame(config));
  };
  module.rootFlags = [](const platform::Clip& root) { return game::rootFlags(root); };
  return module;
}

}  // namespace program
