// The rules a heroine's name follows wherever the player enters it.
#pragma once

#include <string>
#include <string_view>

namespace game {

// A name field holds at most this many characters (as a reader sees them: an emoji with its
// joiners, a letter with its marks, each counts one).
inline constexpr size_t kMaxNameChars = 4;

// The name as it may be stored: control characters (line feeds above all, which would break the
// speaker-label form of a page), bidirectional formatting, byte-order marks and noncharacters
// dropped, then cut after kMaxNameChars whole characters. Empty when nothing is
// left; a name of spaces only is kept as it stands.
std::string cleanName(std::string_view text);

}  // namespace game
