// The start-up check of the pictures: every SVG file the asset library names is read once by the
// SDL_image reader that draws it, so a picture it cannot read stops the game at start, not on screen.
#pragma once

#include "platform/Assets.h"

namespace frontend {

// Reads each picture the library names with SDL_image at a small size. Throws platform::AssetError
// "FILE: symbol NAME: FIELD: PICTURE FILE: what" for the first one it cannot read. A file already
// read in this process (same path, size and time) is not read again, so a test that starts the game
// many times pays once.
void checkPictures(const platform::AssetLibrary& library);

}  // namespace frontend
