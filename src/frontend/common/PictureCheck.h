// The start-up check of the pictures: every SVG file the asset library names is read once by the
// SDL_image reader that draws it, so a picture it cannot read stops the game at start, not on screen.
#pragma once

#include <string>

#include "platform/Assets.h"

namespace frontend {

// Reads each picture the library names with SDL_image at a small size. Throws platform::AssetError
// "FILE: symbol NAME: FIELD: PICTURE FILE: what" for the first one it cannot read. A file already
// read without a fault (same path, size and modification time) is not read again: in this process,
// or in an earlier one when cacheFile names the file that keeps them (empty: none).
void checkPictures(const platform::AssetLibrary& library, const std::string& cacheFile = {});

// Where the pictures read without a fault are kept between runs: FOLDER/pictures-read in the user's
// cache folder ($XDG_CACHE_HOME, default ~/.cache).
std::string pictureCheckCache(const std::string& folder);

}  // namespace frontend
