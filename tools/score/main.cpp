// kc_score: turns the game's scores into MIDI files and loops, renders noise pieces, shows levels.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "score/Audio.h"
#include "score/Gapless.h"
#include "score/Midi.h"
#include "score/Score.h"

namespace {

// The render plays the loop this many times; the loop kept is the last pass.
constexpr int kPasses = 2;
// Silence after the passes, so the synthesiser's render reaches past the second pass.
constexpr double kTailSeconds = 1.0;
// The blend at a tune's seam: long enough to hide the synthesiser's small differences between passes.
constexpr double kSeamSeconds = 0.02;
// No rendered peak goes above this (about -1 dB below full scale), leaving room for the encoder.
constexpr double kPeakLimit = 0.89;

// The usage text.
const char* usage() {
  return "usage: kc_score midi SCORE OUT.mid        the tune played twice, then a second of silence\n"
         "       kc_score loop SCORE RENDER.wav OUT.wav  the render's second pass, seamed and levelled\n"
         "       kc_score noise SCORE OUT.wav        a noise piece's loop, levelled\n"
         "       kc_score wrap LOOP.wav OUT.wav      the loop with its own sound before and after, to "
         "encode\n"
         "       kc_score gapless IN.mp3 OUT.mp3     the encoded wrapped loop told to drop what wrap added\n"
         "       kc_score rms FILE.wav               the RMS level of every second\n"
         "       kc_score check SCORE...             reads each score and prints what it holds\n";
}

// Writes bytes to a file; false (with a message) when it cannot.
bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) return true;
  std::cerr << path << ": cannot be written\n";
  return false;
}

// A tune for a command that needs one.
score::Score tune(const std::string& path) {
  score::Score s = score::readScore(path);
  if (s.isNoise()) throw score::ScoreError(path + ": a noise piece, not a tune: use kc_score noise");
  return s;
}

// Levels a loop to its score's loudness and writes it.
void finish(score::Audio& audio, const score::Score& s, const std::string& out) {
  const double gain = score::setLevel(audio, s.level, kPeakLimit);
  score::writeWav(out, audio);
  const auto levels = score::rmsPerSecond(audio);
  double quietest = 0;
  for (double l : levels) quietest = std::min(quietest, l);
  std::printf("%s: %.2f s, gain %.2f, quietest second %.1f dB\n", out.c_str(),
              static_cast<double>(audio.frames()) / audio.rate, gain, quietest);
}

// Runs one command; returns the exit code.
int run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "midi" && argc == 4) {
    return writeFile(argv[3], score::midiFile(tune(argv[2]), kPasses, kTailSeconds)) ? 0 : 1;
  }
  if (command == "loop" && argc == 5) {
    const score::Score s = tune(argv[2]);
    const score::Audio render = score::readWav(argv[3]);
    if (render.rate != score::kSampleRate) {
      std::cerr << argv[3] << ": rendered at " << render.rate << " Hz, not " << score::kSampleRate << "\n";
      return 1;
    }
    score::Audio loop =
        score::loopOfRender(render, s.loopFrames(), std::llround(kSeamSeconds * score::kSampleRate));
    finish(loop, s, argv[4]);
    return 0;
  }
  if (command == "noise" && argc == 4) {
    const score::Score s = score::readScore(argv[2]);
    if (!s.isNoise()) throw score::ScoreError(std::string(argv[2]) + ": a tune, not a noise piece");
    score::Audio loop = score::renderNoise(s);
    finish(loop, s, argv[3]);
    return 0;
  }
  if (command == "wrap" && argc == 4) {
    score::writeWav(argv[3], score::wrapLoop(score::readWav(argv[2]), score::kWrapFrames));
    return 0;
  }
  if (command == "gapless" && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::cerr << argv[2] << ": cannot be read\n";
      return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
      return writeFile(argv[3], score::widenGaplessTrim(bytes, score::kWrapFrames, score::kWrapFrames)) ? 0
                                                                                                        : 1;
    } catch (const score::GaplessError& e) {
      std::cerr << argv[2] << ": " << e.what() << "\n";
      return 1;
    }
  }
  if (command == "rms" && argc == 3) {
    const score::Audio audio = score::readWav(argv[2]);
    const auto levels = score::rmsPerSecond(audio);
    for (size_t i = 0; i < levels.size(); ++i) {
      const int bar = std::max(0, static_cast<int>(std::lround((levels[i] + 60) / 1.5)));
      std::printf("%4zu s %6.1f dB %s\n", i, levels[i], std::string(static_cast<size_t>(bar), '#').c_str());
    }
    return 0;
  }
  if (command == "check" && argc > 2) {
    for (int i = 2; i < argc; ++i) {
      const score::Score s = score::readScore(argv[i]);
      const double seconds = static_cast<double>(s.loopFrames()) / score::kSampleRate;
      if (s.isNoise()) {
        std::printf("%s: %s: noise, %zu layers, %.2f s\n", argv[i], s.title.c_str(), s.noise.size(), seconds);
      } else {
        std::printf("%s: %s: %g bpm, %d/%d, %d bars, %zu tracks, %.2f s\n", argv[i], s.title.c_str(), s.tempo,
                    s.beatsPerBar, s.beatUnit, s.bars, s.tracks.size(), seconds);
      }
    }
    return 0;
  }
  std::cerr << usage();
  return 2;
}

}  // namespace

// Runs the command line; a broken score or sound file is one message and exit code 1.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
