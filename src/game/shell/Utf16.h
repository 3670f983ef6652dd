// UTF-8 and UTF-16 conversions for text that is typed or counted unit by unit.
#pragma once

#include <string>
#include <string_view>

namespace game {

// UTF-8 to UTF-16; malformed bytes are skipped.
std::u16string toUtf16(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);
// The first `units` UTF-16 units of text, one fewer when that would end inside a surrogate pair.
std::u16string_view wholePrefix(std::u16string_view text, size_t units);
// Number of characters (code points) in UTF-8 text.
size_t countChars(std::string_view utf8);

}  // namespace game
