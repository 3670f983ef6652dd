// UTF-16 views of the game's UTF-8 text, for what is typed or counted unit by unit. Decoding and
// encoding UTF-8 is the runtime's (platform/Utf8.h), so the name fields and the game count alike.
#include "game/shell/Utf16.h"

#include "platform/Utf8.h"

namespace game {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isHigh(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}
}  // namespace

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  for (char32_t cp : platform::utf8::decode(utf8)) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char16_t u = utf16[i];
    if (isHigh(u) && i + 1 < utf16.size() && isLow(utf16[i + 1])) {
      platform::utf8::append(out,
                             0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (isHigh(u) || isLow(u)) {
      platform::utf8::append(out, kReplacement);
    } else {
      platform::utf8::append(out, u);
    }
  }
  return out;
}

std::u16string_view wholePrefix(std::u16string_view text, size_t units) {
  if (units >= text.size()) return text;
  if (units > 0 && isHigh(text[units - 1]) && isLow(text[units])) --units;
  return text.substr(0, units);
}

size_t countChars(std::string_view utf8) {
  return platform::utf8::decode(utf8).size();
}

}  // namespace game
