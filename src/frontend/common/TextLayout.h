// Text set in stage units: where lines break and how far apart they sit, independent of the window.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace frontend {

// The advance of a run of UTF-8 text at a font size, both in stage units.
using Measure = std::function<double(std::string_view text, double size)>;

// One laid-out line: a byte range of the text (trailing spaces and the line feed left out) and its
// width in stage units.
struct TextLine {
  size_t begin = 0, end = 0;
  double width = 0;
};

// A text laid out in a box. Positions are stage units from the box's top left; a line's glyphs sit
// centred in its line height (half the leading above, half below).
struct TextLayout {
  std::vector<TextLine> lines;
  double lineHeight = 0;
  double top = 0;  // the first line's top, below the box's top
};

// Lays out a text of a font size in a box: paragraphs at line feeds, lines broken at the Japanese
// break opportunities (LineBreaker) so each fits boxWidth, and a run with no opportunity that still
// does not fit broken between whole characters. Lines sit kLeading font sizes apart, closer (down to
// kTightLeading) when that keeps them inside boxHeight. middle centres the block vertically.
// Nothing here depends on pixels, so every screen size breaks a text the same way.
TextLayout layoutText(std::string_view text, double size, double boxWidth, double boxHeight, bool middle,
                      const Measure& measure);

// The x (stage units from the line's start) of a byte offset inside a laid-out line.
double offsetX(std::string_view text, const TextLine& line, size_t offset, double size,
               const Measure& measure);

// The line spacing, in font sizes: a readable default and the closest allowed.
inline constexpr double kLeading = 1.5;
inline constexpr double kTightLeading = 1.2;

}  // namespace frontend
