// The writers' view of the game's text: every page and caption as its box sets it.
#pragma once

#include <ostream>
#include <string>

namespace program {

// The four-character name the heroine's slots are filled with in the report.
inline constexpr const char* kReportName = "さくらこ";

// Prints every page and answer caption of the data folder as its box sets it on the 640 x 960 stage,
// one a line: FILE, ENTRY, SPEAKER, LINES, N/MAX, separated by tabs. FILE is the data file relative to
// the folder; ENTRY the scene and frame ("tk1 f4"), the episode and frame ("LS7.16"), the caption
// ("tk1 g1") or the text file's entry ("tutorial page 3"); SPEAKER its code (N, P, B, B0, X; "-" for
// a caption); LINES the box's lines of text joined by ⏎ (the speaker's label is not one of them; a
// hanging line starts with a full-width space); N the lines used, MAX the lines the box holds for them
// at the normal line spacing. Throws what the loaders throw on broken data.
void printTextLayout(const std::string& dataDir, std::ostream& out);

}  // namespace program
