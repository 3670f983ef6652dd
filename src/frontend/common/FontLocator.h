// Finds fonts through fontconfig: the Japanese font of every text, and fallbacks for what it lacks.
#pragma once

#include <string>

namespace frontend {

// Asks fontconfig for fonts and checks that each really holds the characters asked for.
class FontLocator {
 public:
  // The file of the best Japanese font installed. Throws std::runtime_error with advice when none is.
  static std::string japaneseFont();
  // The file of a scalable, single-colour font that holds a code point (an emoji, a rare symbol), or
  // an empty string when none installed does. Cached for the run.
  static std::string fontFor(char32_t cp);
};

}  // namespace frontend
