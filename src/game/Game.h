// The game's entry points, which its module (src/app/KitchenCarGame.cpp) hands to the front ends: which
// classes run which symbols, the root symbol, and what a dump of the running game shows of AppRoot.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/Config.h"
// Each area's bindings (the talks' symbols too); the root symbol; the places table's file.
#include "game/ads/AdsClasses.h"
#include "game/album/AlbumClasses.h"
#include "game/boys/BoysClasses.h"
#include "game/episodes/EpisodeClasses.h"
#include "game/floor/FloorClasses.h"
#include "game/shell/AppRoot.h"
#include "game/shell/ShellClasses.h"
#include "game/talk/TalkClasses.h"
#include "game/text/PlaceBook.h"
#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clip.h"
#include "platform/ShownText.h"

namespace game {

struct GameData;

// Binds every game class to its symbol(s) for one game with this configuration. Each area adds its
// own bindings here. Loads and checks the game's text tables from config.dataDir; throws naming the
// file and entry.
void registerGameClasses(platform::ClassRegistry& registry, const Config& config);

// Adds the symbols the game generates from its records (the talk scenes and the story episodes, with
// the episodes' places on their routers, each over its place of the places table; the album entries'
// titles from that table) to a library loaded from config.dataDir, before the bindings
// are checked against it; throws naming the file and the entry. The caller checks the library
// afterwards.
void generateGameSymbols(platform::AssetLibrary& library, const Config& config);
// Starts reading the episode and talk books of config.dataDir on worker threads, for the
// generateGameSymbols of the same folder that follows on this thread (which reads them itself when
// none was started); a fault in them is thrown there.
void readBooksAhead(const Config& config);

// Every page and caption of the data files, composed with the widest names, with the text field that
// shows it (for the front end to measure at start); throws naming the file and entry.
std::vector<platform::ShownText> shownTexts(const platform::AssetLibrary& assets, const Config& config);

// AppRoot's shared flags by name (opf, m1flag, m2flag, aflag, bflag, mflag as "true"/"false"; pflag,
// kflag, rand_old, visitBoy in decimal). Empty when root is not an AppRoot.
std::map<std::string, std::string> rootFlags(const platform::Clip& root);

}  // namespace game
