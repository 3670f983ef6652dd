// Standard MIDI Files from scores: the loop played a given number of times, then a silent tail.
#pragma once

#include <string>

#include "score/Score.h"

namespace score {

// The bytes of a format-1 Standard MIDI File of a tune: a conductor track (tempo, meter) and one track
// per score track (its name, program, volume, pan, reverb send and notes), the loop played passes
// times back to back, every track ending tailSeconds after the last pass.
std::string midiFile(const Score& tune, int passes, double tailSeconds);

}  // namespace score
