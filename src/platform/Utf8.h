// UTF-8 helpers for player text: decoding, encoding, counting and trimming by code point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::utf8 {

// The code points of a UTF-8 text; malformed bytes are skipped.
std::vector<char32_t> decode(std::string_view text);
// Appends one code point to a UTF-8 string.
void append(std::string& out, char32_t cp);
// The number of code points in a UTF-8 text.
int count(std::string_view text);
// Removes the last code point of a UTF-8 string (nothing when empty).
void popBack(std::string& text);
// True for characters that would break a single-line field (C0 and C1 controls, line separators).
bool isControl(char32_t cp);

}  // namespace platform::utf8
