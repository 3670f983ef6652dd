// The sound side of the score tool: WAV files read and written, the loop cut from a two-pass render,
// noise loops, loudness.
#include "score/Audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "score/Score.h"

namespace {

namespace fs = std::filesystem;
using score::Audio;

// The largest step between neighbouring frames of one side, over [from, to).
double largestStep(const Audio& a, int c, int64_t from, int64_t to) {
  double most = 0;
  for (int64_t i = from + 1; i < to; ++i) {
    most = std::max(most, static_cast<double>(std::fabs(a.samples[i * 2 + c] - a.samples[(i - 1) * 2 + c])));
  }
  return most;
}

// The step from a loop's last frame to its first, the larger side.
double seamStep(const Audio& a) {
  const int64_t n = a.frames();
  return std::max(std::fabs(a.samples[0] - a.samples[(n - 1) * 2]),
                  std::fabs(a.samples[1] - a.samples[n * 2 - 1]));
}

// A toy synthesiser: notes that ring on after the loop's end. Passes after the first play their notes
// a little sharp, as a real synthesiser's passes differ a little (its reverb's slow sweep).
Audio toyRender(int64_t loop, int passes, double detune) {
  Audio a;
  a.samples.assign(static_cast<size_t>(loop * passes + loop / 2) * 2, 0.0f);
  const double starts[] = {0.0, 0.35, 0.8};
  for (int p = 0; p < passes; ++p) {
    for (double start : starts) {
      const auto at = static_cast<int64_t>(start * static_cast<double>(loop)) + p * loop;
      const double hz = 330 * (1 + (p > 0 ? detune : 0) + start);
      for (int64_t i = 0; at + i < a.frames(); ++i) {
        const double t = static_cast<double>(i) / a.rate;
        const double v = 0.3 * std::sin(2 * std::numbers::pi * hz * t) * std::exp(-t * 3);
        a.samples[static_cast<size_t>((at + i) * 2)] += static_cast<float>(v);
        a.samples[static_cast<size_t>((at + i) * 2 + 1)] += static_cast<float>(v * 0.5);
      }
    }
  }
  return a;
}

// The loop is the second pass: it starts with the first pass's ringing, and its last frame is the first
// pass's last, which the render itself follows with the loop's first frame. Without the blend the
// differing passes would leave a step at the seam.
TEST(LoopCut, TheSecondPassJoinsItsStartWithoutAStep) {
  const int64_t loop = score::kSampleRate;  // one second
  const Audio render = toyRender(loop, 2, 0.01);
  const Audio cut = score::loopOfRender(render, loop, 882);
  ASSERT_EQ(cut.frames(), loop);
  // Before the blend, the second pass as rendered.
  for (int64_t i = 0; i < loop - 882; i += 97) {
    ASSERT_FLOAT_EQ(cut.samples[i * 2], render.samples[(loop + i) * 2]) << i;
  }
  // At the seam: the first pass's last frame, then the second pass's first.
  EXPECT_NEAR(cut.samples[(loop - 1) * 2], render.samples[(loop - 1) * 2], 1e-4);
  const double natural = std::fabs(render.samples[loop * 2] - render.samples[(loop - 1) * 2]);
  EXPECT_LE(seamStep(cut), natural * 1.2 + 1e-4);
  EXPECT_LE(seamStep(cut), largestStep(cut, 0, 0, loop));

  // The fixture shows the fault the blend mends: cut plainly, the seam steps far more than any
  // neighbouring frames.
  const Audio plain = score::loopOfRender(render, loop, 0);
  EXPECT_GT(seamStep(plain), 3 * largestStep(plain, 0, 0, loop));
}

// A render shorter than two passes cannot give a loop.
TEST(LoopCut, ARenderOfLessThanTwoPassesIsRefused) {
  const Audio render = toyRender(1000, 1, 0);
  EXPECT_THROW(score::loopOfRender(render, 1000, 10), std::invalid_argument);
}

// A noise loop: its length exactly the score's, the same for the same seed, and its seam no step
// above those between neighbouring frames.
TEST(NoiseLoop, ExactLengthRepeatableAndSeamless) {
  const score::Score rain = score::parseScore(
      "length 2\ncrossfade 0.25\nseed 5\nnoise wash highpass 100 lowpass 1200 gain 0.5 swell 1\n"
      "noise drops highpass 1500 lowpass 5000 gain 0.8 drops 20\n",
      "rain.score");
  const Audio a = score::renderNoise(rain), b = score::renderNoise(rain);
  ASSERT_EQ(a.frames(), 2 * score::kSampleRate);
  EXPECT_EQ(a.samples, b.samples);
  std::vector<double> steps;
  for (int64_t i = 1; i < a.frames(); ++i)
    steps.push_back(std::fabs(a.samples[i * 2] - a.samples[(i - 1) * 2]));
  std::sort(steps.begin(), steps.end());
  EXPECT_LE(std::fabs(a.samples[0] - a.samples[(a.frames() - 1) * 2]), steps[steps.size() * 99 / 100]);

  score::Score other = rain;
  other.seed = 6;
  EXPECT_NE(score::renderNoise(other).samples, a.samples);
  // The level: the RMS asked for, no second silent.
  Audio levelled = a;
  score::setLevel(levelled, -24, 0.99);
  for (double second : score::rmsPerSecond(levelled)) EXPECT_NEAR(second, -24, 3);
}

// Loudness: the RMS asked for, unless a peak would pass the limit, which then holds.
TEST(Level, ReachesTheRmsOrStopsAtThePeakLimit) {
  Audio a;
  for (int i = 0; i < score::kSampleRate; ++i) {
    const auto v = static_cast<float>(0.01 * std::sin(i * 0.05));
    a.samples.push_back(v);
    a.samples.push_back(v);
  }
  Audio quiet = a;
  score::setLevel(quiet, -20, 0.9);
  EXPECT_NEAR(score::rmsPerSecond(quiet)[0], -20, 0.05);
  a.samples[100] = 0.5f;  // one loud click: the limit wins
  score::setLevel(a, -6, 0.9);
  EXPECT_NEAR(*std::max_element(a.samples.begin(), a.samples.end()), 0.9, 1e-6);
}

// WAV files: 16-bit written and read back within half a step; a mono float file (as synthesisers write)
// comes back on both sides; a file that is not WAV is named.
TEST(WavFiles, WriteReadMonoFloatAndRefusal) {
  const fs::path dir = fs::temp_directory_path() / ("kc-wav-" + std::to_string(getpid()));
  fs::create_directories(dir);
  Audio a;
  for (int i = 0; i < 1000; ++i) {
    a.samples.push_back(static_cast<float>(std::sin(i * 0.1) * 0.8));
    a.samples.push_back(static_cast<float>(std::cos(i * 0.1) * -0.8));
  }
  score::writeWav((dir / "a.wav").string(), a);
  const Audio back = score::readWav((dir / "a.wav").string());
  ASSERT_EQ(back.frames(), 1000);
  EXPECT_EQ(back.rate, score::kSampleRate);
  for (size_t i = 0; i < a.samples.size(); ++i) ASSERT_NEAR(back.samples[i], a.samples[i], 0.5 / 32768) << i;

  // A mono 32-bit float file with an extra chunk before its data.
  std::string f = "RIFF";
  auto u32 = [&](uint32_t v) { f.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.append(reinterpret_cast<const char*>(&v), 2); };
  u32(0);
  f += "WAVEfmt ";
  u32(16);
  u16(3);
  u16(1);
  u32(22050);
  u32(22050 * 4);
  u16(4);
  u16(32);
  f += "PEAK";
  u32(3);
  f += "xyz";
  f.push_back('\0');  // padded to an even size
  f += "data";
  u32(8);
  const float values[] = {0.25f, -0.5f};
  f.append(reinterpret_cast<const char*>(values), 8);
  std::ofstream(dir / "mono.wav", std::ios::binary) << f;
  const Audio mono = score::readWav((dir / "mono.wav").string());
  EXPECT_EQ(mono.rate, 22050);
  EXPECT_EQ(mono.samples, (std::vector<float>{0.25f, 0.25f, -0.5f, -0.5f}));

  std::ofstream(dir / "not.wav") << "hello";
  try {
    score::readWav((dir / "not.wav").string());
    FAIL() << "read a file that is not WAV";
  } catch (const score::AudioError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "not.wav").string() + ": not a WAV file");
  }
  fs::remove_all(dir);
}

}  // namespace
