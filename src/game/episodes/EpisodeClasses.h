// The episodes' bindings of their classes to their symbols (src/game/episodes/EpisodeClasses.cpp).
#pragma once

#include <memory>

#include "platform/ClassRegistry.h"

namespace game {

struct GameData;

// Binds the episode player and the tutorial replay to their symbols, with the game's episodes.
void registerEpisodeClasses(platform::ClassRegistry& registry, std::shared_ptr<const GameData> data);

}  // namespace game
