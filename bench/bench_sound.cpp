// The cost a new piece of music adds to the frame that starts it: the desktop sound service's
// start of each of the seven tracks (from its file, nothing decoded on the frame) against decoding
// the same file whole, as playing it from memory needs. On SDL's dummy audio device.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/KitchenCarGame.h"
#include "frontend/desktop/SdlSound.h"
#include "game/shell/MusicPlayer.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> sample) {
  if (sample.empty()) return 0;
  std::nth_element(sample.begin(), sample.begin() + static_cast<ptrdiff_t>(sample.size() / 2), sample.end());
  return sample[sample.size() / 2];
}

// Each iteration starts every track once on a fresh service (so each start is a first start) and
// decodes each once whole; start_ms is the slowest start's median over the iterations, decode_ms the
// median of the whole decodes; target: a start at most 5 ms.
void BM_MusicFirstStartVsDecode(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string dir = program::gameModule().config.musicFolder();
  std::vector<std::string> files;
  for (const auto& member : game::MusicPlayer::members()) {
    if (std::filesystem::is_regular_file(dir + "/" + member.file)) files.push_back(member.file);
  }
  if (files.empty()) {
    state.SkipWithError(("no music in " + dir + " (build the music target)").c_str());
    return;
  }
  std::vector<double> startMs, decodeMs;
  for (auto _ : state) {
    frontend::SdlSound sound(dir);
    if (!sound.openDevice()) {
      state.SkipWithError("the dummy audio device does not open");
      return;
    }
    double slowest = 0;
    for (const std::string& file : files) {
      const Clock::time_point t = Clock::now();
      auto stream = sound.playMusic(file, 10, [] {});
      slowest = std::max(slowest, msSince(t));
      stream->stop();
    }
    startMs.push_back(slowest);
    for (const std::string& file : files) {
      const Clock::time_point t = Clock::now();
      Mix_Chunk* chunk = Mix_LoadWAV((dir + "/" + file).c_str());
      decodeMs.push_back(msSince(t));
      if (chunk) Mix_FreeChunk(chunk);
    }
  }
  state.counters["start_ms"] = median(startMs);
  state.counters["decode_ms"] = median(decodeMs);
  state.counters["ratio"] = median(startMs) / median(decodeMs);
  state.counters["target_ms_max"] = 5;
  state.counters["tracks"] = static_cast<double>(files.size());
}
BENCHMARK(BM_MusicFirstStartVsDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
