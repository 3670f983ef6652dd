// The one value through which a front end meets the game it runs: its configuration, its class
// bindings, its root symbol and the flags a dump shows. The front ends know no game header; main (or a
// test) hands them a module.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/AppConfig.h"
#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clip.h"
#include "platform/ShownText.h"

namespace frontend {

// The configured values of one game that the front ends use: its identifier, its save folder and its
// data folder. A front end may override them (from a flag) before it binds the game's classes with
// them; the game keeps the rest of its configuration to itself.
using GameConfig = platform::AppConfig;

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
  // Starts reading, on worker threads, the data files generateSymbols needs, while the library loads;
  // called just before it loads. Null: nothing is read ahead.
  std::function<void(const GameConfig&)> readAhead;
  // Every text the game shows from its data files with the field that shows it, measured at start:
  // one its box cannot hold stops the run naming it. Null: none.
  std::function<std::vector<platform::ShownText>(const platform::AssetLibrary&, const GameConfig&)>
      shownTexts;
  // The game's flags by name for a dump, read from the root clip; null: a game without flags.
  std::function<std::map<std::string, std::string>(const platform::Clip&)> rootFlags;
};

}  // namespace frontend
