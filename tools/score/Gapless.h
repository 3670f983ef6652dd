// The loop's edges for a lossy encoder: the loop given a little of its own sound on both sides before
// encoding, and the MP3's gapless header widened so a decoder drops that sound again.
//
// An encoder that starts a file from silence sees a step from nothing to the loop's first sample,
// and one from its last sample to nothing; its coarse quantisation of those steps lands as a short
// hiss in the loop's first and last milliseconds, heard at every turn of the loop. With the loop's
// end before its start and its start after its end, the encoder sees the sound the player will
// play there, and the header's encoder delay and padding (LAME's info tag) say to drop exactly the
// added frames.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "score/Audio.h"

namespace score {

// Frames of the loop's own sound added on each side: four MP3 granules, past the reach of the
// encoder's filter bank and window, and small enough for the header's 12-bit fields.
constexpr int kWrapFrames = 2304;

// The loop with its last `frames` before its start and its first `frames` after its end. Throws
// std::invalid_argument when the loop is shorter than that.
Audio wrapLoop(const Audio& loop, int64_t frames);

// A fault in an MP3 file's gapless header; the message says what.
class GaplessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An MP3 file's bytes with the encoder delay of its LAME info tag raised by `start` and its padding
// by `end` frames, and the tag's checksum made again. Throws GaplessError when the file has no such
// tag or a field would not hold the sum.
std::string widenGaplessTrim(std::string mp3, int start, int end);

// The encoder delay and padding an MP3 file's LAME info tag holds. Throws GaplessError as above.
struct GaplessTrim {
  int delay = 0, padding = 0;
};
GaplessTrim gaplessTrim(const std::string& mp3);

}  // namespace score
