// What one running game holds besides its clips: its configuration, the texts loaded for it and its
// story episodes.
#pragma once

#include <memory>

#include "game/Config.h"
#include "game/episodes/EpisodeBook.h"
#include "game/shell/ShellData.h"

namespace platform {
class Clip;
}

namespace game {

// The configuration and the checked page records of one game instance. It is loaded once when the
// game's classes are bound (so a broken text file stops the game at start) and held by that game's
// AppRoot; two games in one process (two test harnesses) each have their own. The screens read the
// part every area shares (ShellData); the episodes' book is handed to the episodes' bindings.
struct GameData : ShellData {
  EpisodeBook episodes;  // the story episodes' records and pages (data/episodes/)

  // Loads the texts of config.dataDir + "/text" and the episodes of config.dataDir + "/episodes";
  // throws TextError (a std::runtime_error) naming the file, the entry and the field.
  static std::shared_ptr<const GameData> load(Config config);
  // The data of the game a clip belongs to, held by the AppRoot of its stage.
  static const GameData& of(const platform::Clip& clip);
};

}  // namespace game
