// The story episodes' symbols, generated from their records rather than written in the asset files.
#pragma once

#include <string>

#include "game/episodes/EpisodeBook.h"
#include "game/text/BoyLabels.h"
#include "game/text/PlaceBook.h"
#include "platform/Assets.h"

namespace game {

// The full-bleed wash that turns a place drawn at day to a time of day; nullptr for the day.
const char* storyWashSymbol(TimeOfDay time);
// Adds the washes' symbols (`source` names the places table in messages).
void addStoryWashes(platform::AssetLibrary& library, const std::string& source);

// Checks the places table against the records: every episode has its row and every row its episode,
// and a row gives a transition card exactly when its episode has a transition frame; throws
// TextError naming the places table and the episode.
void checkEpisodePlaces(const PlaceBook& places, const EpisodeBook& book);

// Adds one symbol per record to the library (its frames, the intro and silent advance clips, the
// text box and the two speakers' busts from the set-up frame to the last page, its music players),
// drawn over its place from the places table: the title card on the intro frame (the title, and the
// boy's label from `labels` once the story knows his name), the still of its tap-still frame
// (stills/boyN-EPISODE-FRAME.svg) with the tap hint, and the fading card of its transition frame. Each
// is placed on its boy's router, on the frame "ep" and its number. A symbol that the asset files
// already define is refused: the record is its only source. `source` names the records file in
// messages; a row of `places` missing or at odds with the records throws TextError. Call
// AssetLibrary::check() afterwards.
void generateEpisodeSymbols(platform::AssetLibrary& library, const EpisodeBook& book, const PlaceBook& places,
                            const BoyLabels& labels, const std::string& source);

}  // namespace game
