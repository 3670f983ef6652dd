// Japanese font lookup through fontconfig, cached for the run.
#include "frontend/common/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <stdexcept>

namespace frontend {

namespace {

// True when the matched font holds hiragana, katakana and a common kanji.
bool coversJapanese(FcPattern* font) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) return false;
  for (FcChar32 cp : {0x3042u, 0x30A2u, 0x65E5u, 0x3001u}) {
    if (!FcCharSetHasChar(chars, cp)) return false;
  }
  return true;
}

// One fontconfig query: the best match for Japanese, or an empty string.
std::string lookUp() {
  if (!FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string path;
  if (match) {
    FcChar8* file = nullptr;
    if (coversJapanese(match) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcFini();  // the path is all we keep; fontconfig's caches go
  return path;
}

}  // namespace

std::string FontLocator::japaneseFont() {
  static const std::string found = lookUp();
  if (found.empty()) {
    throw std::runtime_error(
        "no Japanese font found through fontconfig (install one, e.g. `apt-get install fonts-vlgothic`)");
  }
  return found;
}

}  // namespace frontend
