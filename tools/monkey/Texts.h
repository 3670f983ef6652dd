// The texts the monkey types: names, emoji, control characters, bidirectional controls, broken
// UTF-8 and long texts.
#pragma once

#include <string>

#include "monkey/Rng.h"

namespace monkey {

// A text to type into an input field, drawn from the kinds of text that break text handling: plain
// and half-width Japanese, emoji sequences (joiners, flags, skin tones, keycaps), combining marks,
// control characters (line ends, tabs, NUL, DEL), bidirectional controls and isolates, byte-order
// marks and noncharacters, bytes that are no UTF-8, random code points, and texts from a hundred to
// several thousand characters. At most maxBytes bytes.
std::string randomText(Rng& rng, size_t maxBytes);

}  // namespace monkey
