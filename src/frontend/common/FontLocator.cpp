// Font lookup through fontconfig (the Japanese font and per-character fallbacks), cached for the run.
#include "frontend/common/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <map>
#include <mutex>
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

// True when a matched font can be drawn and tinted like the Japanese one: scalable outlines, not
// colour bitmaps (which come at one fixed size).
bool drawable(FcPattern* font) {
  FcBool scalable = FcFalse, color = FcFalse;
  if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return false;
  return FcPatternGetBool(font, FC_COLOR, 0, &color) != FcResultMatch || !color;
}

// One fontconfig query: the best drawable font holding cp, or an empty string.
std::string lookUpFor(char32_t cp) {
  if (!FcInit()) return {};
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, cp);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddBool(pattern, FC_COLOR, FcFalse);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Fonts in order of preference; the first that really holds cp and can be drawn wins.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::string path;
  for (int i = 0; fonts && i < fonts->nfont && path.empty(); ++i) {
    FcPattern* font = fonts->fonts[i];
    FcCharSet* chars = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && chars &&
        FcCharSetHasChar(chars, cp) && drawable(font) &&
        FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file) {
      path = reinterpret_cast<const char*>(file);
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  FcFini();
  return path;
}

// The folder of a font file, links followed (fonts-japanese-gothic.ttf links into vlgothic/).
std::filesystem::path folderOf(const std::string& file) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(file, ec);
  return (ec ? std::filesystem::path(file) : real).parent_path();
}

// True when a matched font holds the Latin letters and digits.
bool coversLatin(FcPattern* font) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) return false;
  for (FcChar32 cp = '0'; cp <= 'z'; ++cp) {
    const bool letter = (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    if (letter && !FcCharSetHasChar(chars, cp)) return false;
  }
  return true;
}

// One fontconfig query: the proportional Latin face of the Japanese font's weight and slant, from
// the Japanese font's own folder (its family's other face: VL PGothic beside VL Gothic) or else the
// best sans-serif of that weight; empty when none is installed.
std::string lookUpLatin(const std::string& japanese) {
  if (!FcInit()) return {};
  std::string path;
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  if (FcPattern* own =
          FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(japanese.c_str()), 0, nullptr, nullptr)) {
    FcPatternGetInteger(own, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(own, FC_SLANT, 0, &slant);
    FcPatternDestroy(own);
  }
  const std::filesystem::path folder = folderOf(japanese);
  // A candidate: scalable, one colour, not monospaced, the same weight and slant, Latin covered.
  auto usable = [&](FcPattern* font, std::string& file) {
    FcChar8* name = nullptr;
    int spacing = FC_PROPORTIONAL, w = -1, sl = -1;
    if (FcPatternGetString(font, FC_FILE, 0, &name) != FcResultMatch || !name) return false;
    file = reinterpret_cast<const char*>(name);
    std::error_code ec;
    if (std::filesystem::equivalent(file, japanese, ec)) return false;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &w);
    FcPatternGetInteger(font, FC_SLANT, 0, &sl);
    return spacing == FC_PROPORTIONAL && w == weight && sl == slant && drawable(font) && coversLatin(font);
  };
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, slant);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::string sibling, other;
  for (int i = 0; fonts && i < fonts->nfont && sibling.empty(); ++i) {
    std::string file;
    if (!usable(fonts->fonts[i], file)) continue;
    if (folderOf(file) == folder) {
      sibling = file;
    } else if (other.empty()) {
      other = file;
    }
  }
  path = sibling.empty() ? other : sibling;
  if (fonts) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
  FcFini();
  return path;
}

}  // namespace

std::string FontLocator::latinFont() {
  static const std::string found = lookUpLatin(japaneseFont());
  return found;
}

std::string FontLocator::fontFor(char32_t cp) {
  static std::mutex mutex;
  static std::map<char32_t, std::string> found;
  std::lock_guard lock(mutex);
  auto it = found.find(cp);
  if (it == found.end()) it = found.emplace(cp, lookUpFor(cp)).first;
  return it->second;
}

std::string FontLocator::japaneseFont() {
  static const std::string found = lookUp();
  if (found.empty()) {
    throw std::runtime_error(
        "no Japanese font found through fontconfig (install one, e.g. `apt-get install fonts-vlgothic`)");
  }
  return found;
}

}  // namespace frontend
