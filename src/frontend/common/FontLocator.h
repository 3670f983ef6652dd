// Finds a font that can show Japanese text, through fontconfig.
#pragma once

#include <string>

namespace frontend {

// Asks fontconfig for a font covering Japanese and checks that it really holds kana and kanji.
class FontLocator {
 public:
  // The file of the best Japanese font installed. Throws std::runtime_error with advice when none is.
  static std::string japaneseFont();
};

}  // namespace frontend
