// The rules a heroine's name follows.
#include "game/shell/NameRules.h"

#include "game/shell/Utf16.h"

namespace game {

std::string cleanName(std::string_view text) {
  std::u16string units = toUtf16(text);
  std::u16string kept;
  size_t chars = 0;
  for (size_t i = 0; i < units.size() && chars < kMaxNameChars; ++i) {
    char16_t u = units[i];
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029) continue;
    kept += u;
    // A surrogate pair is one character: take its second half with it.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) kept += units[++i];
    ++chars;
  }
  return toUtf8(kept);
}

}  // namespace game
