// Text set in stage units: where lines break and how far apart they sit, independent of the window.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

// The advance of a run of UTF-8 text at a font size, both in stage units.
using Measure = std::function<double(std::string_view text, double size)>;

// One laid-out line: a byte range of the text (trailing spaces and the line feed left out), its
// width and its indent from the box's left edge (a hanging line of speech), in stage units.
struct TextLine {
  size_t begin = 0, end = 0;
  double width = 0;
  double x = 0;
};

// A text laid out in a box. Positions are stage units from the box's top left; a line's glyphs sit
// centred in its line height (half the leading above, half below).
struct TextLayout {
  std::vector<TextLine> lines;
  double lineHeight = 0;
  double top = 0;  // the first line's top, below the box's top
};

// Lays out a text of a font size in a box, as the game's pages are set:
// - paragraphs at line feeds; each line filled as far as it fits boxWidth, breaking between phrases
//   (LineBreaker::phrases) that are also word ends (LineBreaker::words) under the strict kinsoku
//   rules, never between two kanji or inside a word's ending where the dictionary cuts one (覚め|た,
//   くだ|さい), so words and names stay whole; a phrase
//   too long for a line breaks wherever the strict rules allow, and a stretch with no break that
//   still does not fit between whole characters;
// - a 『…』 or （…） run and a Latin phrase of several words that fit on a line are never broken;
// - a word joiner (U+2060, the text format's no-break mark) holds its neighbours together and takes
//   no room;
// - a page that breaking so makes longer than its box (boxHeight) breaks between words, or at every
//   strict break, if that makes it shorter;
// - no orphan: when a paragraph's last line would hold fewer than four characters, its last lines
//   are broken again in as many lines so it holds four or more (where the breaks allow it);
// - a paragraph that opens with 「 (speech) sets its following lines one full-width character in,
//   hanging under the text and not under the bracket.
// Lines sit kLeading font sizes apart, closer (down to kTightLeading) when that keeps them inside
// boxHeight. middle centres the block vertically. Nothing here depends on pixels, so every screen
// size breaks a text the same way.
TextLayout layoutText(std::string_view text, double size, double boxWidth, double boxHeight, bool middle,
                      const Measure& measure);

// The x (stage units from the line's start) of a byte offset inside a laid-out line.
double offsetX(std::string_view text, const TextLine& line, size_t offset, double size,
               const Measure& measure);

// The text as a reader sees it: word joiners left out.
std::string visibleText(std::string_view text);

// The line spacing, in font sizes: a readable default and the closest allowed.
inline constexpr double kLeading = 1.5;
inline constexpr double kTightLeading = 1.2;

}  // namespace frontend
