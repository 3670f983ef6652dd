// The album's bindings of its classes to their symbols (src/game/album/AlbumClasses.cpp).
#pragma once

#include "platform/ClassRegistry.h"

namespace game {

// Binds the album's pages and menus.
void registerAlbumClasses(platform::ClassRegistry& registry);

}  // namespace game
