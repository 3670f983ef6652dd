// The music the build renders, as the game will play it: every file a music player streams is in the
// game's music folder, decodes to exactly the length of its score, turns over from its end to its start
// without a click or a burst of hiss and has no silent second.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/Config.h"
#include "game/shell/MusicPlayer.h"
#include "score/Score.h"

namespace {

namespace fs = std::filesystem;

// The audio device of the dummy driver, open at the rate the pieces are rendered at.
class RenderedMusic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(score::kSampleRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

// The files the game's players stream, each once.
std::vector<std::string> streamedFiles() {
  std::set<std::string> files;
  for (const game::MusicPlayer::Member& m : game::MusicPlayer::members()) files.insert(m.file);
  return {files.begin(), files.end()};
}

// One side of a decoded file as numbers.
std::vector<int> side(const Mix_Chunk* chunk, int c) {
  const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
  const size_t frames = chunk->alen / 4;
  std::vector<int> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = s[i * 2 + c];
  return out;
}

// The hiss above 12 kHz: each side through four high-pass stages, as the RMS of each 256-frame window.
// The file's last windows are filtered straight on into its first, as a loop plays them.
struct Hiss {
  std::vector<double> windows;  // the file's own, start to end
  double seam = 0;              // the loudest window over the turn from the end to the start
};
Hiss hissOf(const std::vector<int>& x) {
  constexpr int kWindow = 256, kStages = 4;
  const double w = 2 * M_PI * 12000 / score::kSampleRate, alpha = std::sin(w) / std::sqrt(2.0),
               c = std::cos(w);
  const double a0 = 1 + alpha, b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, a1 = -2 * c / a0,
               a2 = (1 - alpha) / a0;
  auto filter = [&](const std::vector<double>& in) {
    std::vector<double> y = in;
    for (int s = 0; s < kStages; ++s) {
      double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (double& v : y) {
        const double out = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = out;
        v = out;
      }
    }
    return y;
  };
  auto rms = [](const std::vector<double>& y, size_t from) {
    double sum = 0;
    for (size_t i = from; i < from + kWindow; ++i) sum += y[i] * y[i];
    return std::sqrt(sum / kWindow);
  };
  Hiss h;
  const std::vector<double> whole = filter({x.begin(), x.end()});
  // The filters settle over the first windows, which the turn below measures instead.
  for (size_t from = 16 * kWindow; from + kWindow <= whole.size(); from += kWindow)
    h.windows.push_back(rms(whole, from));
  std::vector<double> turn(x.end() - 16 * kWindow, x.end());
  turn.insert(turn.end(), x.begin(), x.begin() + 16 * kWindow);
  const std::vector<double> t = filter(turn);
  for (size_t from = 8 * kWindow; from <= 23 * kWindow; from += kWindow / 4)
    h.seam = std::max(h.seam, rms(t, from));
  return h;
}

// Every streamed file, decoded as the desktop decodes it: as long as its score's loop to the frame
// (the encoder's gapless header at work), its last frame no further from its first than the 99th
// percentile of neighbouring frames' steps, and every second audible.
TEST_F(RenderedMusic, EveryStreamedFileDecodesToItsScoresLoop) {
  const game::Config config;
  const fs::path folder = config.musicFolder();
  const fs::path scores = fs::path(config.dataDir) / "music";
  const std::vector<std::string> files = streamedFiles();
  ASSERT_EQ(files.size(), 7u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const fs::path path = folder / file;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    const score::Score piece = score::readScore((scores / fs::path(file).stem()).string() + ".score");
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    const int64_t frames = chunk->alen / 4;
    EXPECT_NEAR(frames, piece.loopFrames(), 1);
    // The tunes are pieces of two to three minutes, so an hour on one screen hears few turns; the rain
    // has no tune to tire of.
    const double seconds = static_cast<double>(frames) / score::kSampleRate;
    EXPECT_GE(seconds, piece.isNoise() ? 40 : 120);
    EXPECT_LE(seconds, piece.isNoise() ? 90 : 180);

    for (int c = 0; c < 2; ++c) {
      const std::vector<int> x = side(chunk, c);
      std::vector<int> steps;
      for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
      std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
      const int typical = steps[steps.size() * 99 / 100];
      EXPECT_LE(std::abs(x.front() - x.back()), typical) << "side " << c;
      // No burst of hiss at the turn: the encoder coded the edges as the sound around them.
      const Hiss hiss = hissOf(x);
      EXPECT_LE(hiss.seam, *std::max_element(hiss.windows.begin(), hiss.windows.end())) << "side " << c;
    }

    const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
    for (int64_t from = 0; from + score::kSampleRate <= frames; from += score::kSampleRate) {
      double sum = 0;
      for (int64_t i = from * 2; i < (from + score::kSampleRate) * 2; ++i) sum += double(s[i]) * s[i];
      const double db = 10 * std::log10(sum / (2.0 * score::kSampleRate) / (32768.0 * 32768.0) + 1e-20);
      EXPECT_GT(db, -40) << "second " << from / score::kSampleRate;
    }
    Mix_FreeChunk(chunk);
  }
}

}  // namespace
