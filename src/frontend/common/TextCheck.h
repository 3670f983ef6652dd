// The check at start that every text a game shows from its data files fits the box that shows it.
#pragma once

#include <string>
#include <vector>

#include "platform/ShownText.h"

namespace frontend {

// Lays out each text in its field with the fonts that draw it; throws platform::AssetError naming
// the first one whose lines its box cannot hold (the file, the entry and the field). A text found to
// fit (the same text in a box of the same size) is not laid out again: in this process, or in an
// earlier one when cacheFile names the file that keeps them (empty: none). That file vouches for its
// texts only while the program and the fonts that measured them are the same files (path, size and
// modification time), fontconfig's folders have not changed, and only for texts drawn entirely in
// the Japanese and Latin faces.
void checkShownTexts(const std::vector<platform::ShownText>& texts, const std::string& cacheFile = {});

// Where the texts found to fit are kept between runs: FOLDER/texts-fit-HASH in the user's cache
// folder ($XDG_CACHE_HOME, default ~/.cache), HASH naming the program file, so each build keeps its own.
std::string textCheckCache(const std::string& folder);

}  // namespace frontend
