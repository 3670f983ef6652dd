// The one value through which a front end meets the game it runs: its configuration, its class
// bindings, its root symbol and the flags a dump shows. The front ends know no game header; main (or a
// test) hands them a module.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clip.h"

namespace frontend {

// The configured values of one game as the front ends see them: identifiers, hosts and URLs, where the
// saves live and the data folder. A front end may override any of them (from a flag) before it binds
// the game's classes with them.
struct GameConfig {
  std::string appId;        // the application identifier; names the store file
  std::string storeFolder;  // the folder under the user's data directory that holds the stores
  // The video-advert service's application identifiers, in order.
  std::vector<std::string> videoAppIds;
  std::string adHost;
  std::string makerHost;
  std::string socialUrl;
  std::string reviewUrl;
  std::string dataDir;  // the asset library (assets/), the texts (text/) and the music (music/)
};

// A game as a value. The front end resolves the configuration (its flags over config), loads the
// library from config.dataDir, lets generateSymbols add to it, calls bindClasses with the resolved
// configuration and starts rootSymbol.
struct GameModule {
  GameConfig config;
  std::string rootSymbol;
  // Binds every class of the game to its symbols for one game with this configuration; throws
  // std::runtime_error naming the file and entry when the game's data is broken.
  std::function<void(platform::ClassRegistry&, const GameConfig&)> bindClasses;
  // Adds the symbols the game makes from its own data to the library loaded from config.dataDir,
  // before the bindings are checked against it; throws std::runtime_error naming the file and entry.
  // Null: every symbol is in the asset files.
  std::function<void(platform::AssetLibrary&, const GameConfig&)> generateSymbols;
  // The game's flags by name for a dump, read from the root clip; null: a game without flags.
  std::function<std::map<std::string, std::string>(const platform::Clip&)> rootFlags;
};

}  // namespace frontend
