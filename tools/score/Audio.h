// Sound as samples: WAV files in and out, the loop cut from a render, noise pieces and loudness.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "score/Score.h"

namespace score {

// Stereo sound: interleaved left and right samples, full scale at 1.
struct Audio {
  int rate = kSampleRate;
  std::vector<float> samples;  // left, right, left, right, ...

  // Sample frames (pairs of samples).
  int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
};

// A fault reading or writing a sound file; the message names the file.
class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a WAV file of 16-bit or 32-bit float samples, mono or stereo (mono comes back on both sides).
// Throws AudioError naming the file.
Audio readWav(const std::string& path);
// Writes 16-bit stereo PCM. Throws AudioError naming the file.
void writeWav(const std::string& path, const Audio& audio);

// The loop of a render that played it twice over: the second pass, whose start carries the first
// pass's ringing notes as every later pass will. Its last crossfadeFrames blend into the end of the
// first pass, which runs without a break into the second's start, so the end joins the start without
// a step. Throws std::invalid_argument when the render is shorter than two passes.
Audio loopOfRender(const Audio& render, int64_t loopFrames, int64_t crossfadeFrames);

// A noise piece's loop: its layers summed, the sound after the loop's end crossfaded into its start.
Audio renderNoise(const Score& piece);

// Scales the sound to an RMS level (dB below full scale), but never so far that a peak passes
// peakLimit. Returns the gain applied.
double setLevel(Audio& audio, double rmsDb, double peakLimit);

// The RMS level of every whole second (and of the last part), in dB below full scale.
std::vector<double> rmsPerSecond(const Audio& audio);

}  // namespace score
