// The rules a heroine's name follows.
#include "game/shell/NameRules.h"

#include "platform/Utf8.h"

namespace game {

std::string cleanName(std::string_view text) {
  // The same rule the name fields apply to typed text: no control characters, at most four
  // characters (a character outside the BMP counts as one).
  std::string kept;
  size_t chars = 0;
  for (char32_t cp : platform::utf8::decode(text)) {
    if (chars == kMaxNameChars) break;
    if (platform::utf8::isControl(cp)) continue;
    platform::utf8::append(kept, cp);
    ++chars;
  }
  return kept;
}

}  // namespace game
