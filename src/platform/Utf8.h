// UTF-8 helpers for player text: decoding, encoding, counting and trimming by code point, and by
// character as a reader sees it (grapheme clusters, found by ICU).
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
// True for characters that would break a single-line field (C0 and C1 controls, line separators).
bool isControl(char32_t cp);
// True for code points that must never enter a line of player text such as a name: the controls
// above, the bidirectional formatting characters (they reorder the text around them: a speaker
// label would read backwards), the byte-order mark and the noncharacters.
bool isUnsafeInLine(char32_t cp);

// The byte offsets where each character as a reader sees it (an extended grapheme cluster: a letter
// with its combining marks, an emoji with its joiners and modifiers) ends, in order. Malformed UTF-8
// is not expected here (decode() the text first).
std::vector<size_t> characterEnds(std::string_view text);
// The number of characters as a reader sees them.
size_t countCharacters(std::string_view text);
// The text cut after its first n characters as a reader sees them (never inside one).
std::string_view firstCharacters(std::string_view text, size_t n);
// Removes the last character as a reader sees it (nothing when empty).
void popCharacter(std::string& text);

}  // namespace platform::utf8
