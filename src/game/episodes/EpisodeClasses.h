// The episodes' bindings of their classes to their symbols (src/game/episodes/EpisodeClasses.cpp).
#pragma once

#include <memory>

#include "platform/ClassRegistry.h"

namespace game {

struct EpisodeBook;
struct ShellData;

// Binds the episode player to every episode of the book and the tutorial replay to its symbol over
// the tutorial's pages of the game's data; the bindings keep both.
void registerEpisodeClasses(platform::ClassRegistry& registry, std::shared_ptr<const EpisodeBook> book,
                            std::shared_ptr<const ShellData> data);

}  // namespace game
