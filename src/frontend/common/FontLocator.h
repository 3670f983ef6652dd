// Finds fonts through fontconfig: the Japanese font of every text, and fallbacks for what it lacks.
#pragma once

#include <string>

namespace frontend {

// Asks fontconfig for fonts and checks that each really holds the characters asked for.
class FontLocator {
 public:
  // The file of the best Japanese font installed. Throws std::runtime_error with advice when none is.
  static std::string japaneseFont();
  // The file of a proportional Latin face of the Japanese font's weight, for the Latin letters and
  // digits of a Japanese line: its family's other face in the same folder when there is one (VL
  // PGothic beside VL Gothic), else the best sans-serif of that weight; empty when none is installed.
  static std::string latinFont();
  // The file of a scalable, single-colour font that holds a code point (an emoji, a rare symbol), or
  // an empty string when none installed does. Cached for the run.
  static std::string fontFor(char32_t cp);
};

}  // namespace frontend
