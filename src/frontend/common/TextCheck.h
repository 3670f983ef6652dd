// The check at start that every text a game shows from its data files fits the box that shows it.
#pragma once

#include <vector>

#include "platform/ShownText.h"

namespace frontend {

// Lays out each text in its field with the fonts that draw it; throws platform::AssetError naming
// the first one whose lines its box cannot hold (the file, the entry and the field). A text checked
// once in this process is not laid out again.
void checkShownTexts(const std::vector<platform::ShownText>& texts);

}  // namespace frontend
