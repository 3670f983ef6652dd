// The story episodes' symbols, generated from their records rather than written in the asset files.
#pragma once

#include <string>

#include "game/episodes/EpisodeBook.h"
#include "platform/Assets.h"

namespace game {

// Adds one symbol per record to the library (its frames, the intro and silent advance clips, the
// text box and the two speakers' busts from the set-up frame to the last page, its music players and
// a captioned placeholder look) and places each on its boy's router, on the frame "ep" and its number. A
// symbol that the asset files already define is refused: the record is its only source. `source` names the
// records file in messages. Call AssetLibrary::check() afterwards.
void generateEpisodeSymbols(platform::AssetLibrary& library, const EpisodeBook& book,
                            const std::string& source);

}  // namespace game
