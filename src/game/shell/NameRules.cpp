// The rules a heroine's name follows.
#include "game/shell/NameRules.h"

#include "platform/Utf8.h"

namespace game {

std::string cleanName(std::string_view text) {
  // The same rule the name fields apply to typed text: nothing that breaks or reorders a line, at
  // most four characters as a reader sees them.
  std::string kept;
  for (char32_t cp : platform::utf8::decode(text)) {
    if (!platform::utf8::isUnsafeInLine(cp)) platform::utf8::append(kept, cp);
  }
  return std::string(platform::utf8::firstCharacters(kept, kMaxNameChars));
}

}  // namespace game
