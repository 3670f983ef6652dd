// The album entries' titles, written into their art from the places table at start.
#pragma once

#include "game/text/PlaceBook.h"
#include "platform/Assets.h"

namespace game {

// Gives the art of every story and present entry of the album menus its episode's title: a level
// story's as "第K話　TITLE", a present episode's as its title. The titles live in the table only, so
// an entry's art that carries a caption of its own is refused (AssetError naming its file and symbol).
void titleAlbumEntries(platform::AssetLibrary& library, const PlaceBook& places);

}  // namespace game
