// Screen changes as a player meets them, drawn as the window draws them: the road of
// tests/scripts/boys_visit_road.txt and bench/roads/album_story.txt (title to floor, a first meeting and its
// story, visits, a shop, a talk, the album and a story from it) played headless on a device of each size,
// every frame drawn by the window's painter onto a software target of that size (only what changed, as the
// window does), at the window's pace: a frame starts at its time, 30 a second, or at once when late, and the
// painter makes ready what the screens say may show next, as the window's does (their textures in the
// waits between frames). The gap between two drawn frames is what a player sees; reported are its
// median, its 99th percentile and the longest gap, against
// the bound of 50 ms for the longest (the first frame, the start, is reported on its own). The road's
// screenshots are left out: the window takes none. And the memory of many screen changes: the resident
// size over 200 cycles of the floor and the album.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FloorApp.h"
#include "app/KitchenCarGame.h"
#include "frontend/common/Painter.h"
#include "frontend/headless/HeadlessApp.h"
#include "frontend/headless/ScriptPlayer.h"
#include "platform/Clock.h"
#include "platform/Render.h"
#include "platform/Stage.h"

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> sample, double p) {
  if (sample.empty()) return 0;
  const auto at = static_cast<size_t>(p * static_cast<double>(sample.size() - 1));
  std::nth_element(sample.begin(), sample.begin() + static_cast<ptrdiff_t>(at), sample.end());
  return sample[at];
}

// A software target of w x h pixels drawn as the window draws: only what changed since the last frame.
class WindowTarget {
 public:
  WindowTarget(int w, int h)
      : w_(w),
        h_(h),
        surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr),
        fit_(platform::fitScreen(w, h, w, h)) {
    if (renderer_) painter_ = std::make_unique<frontend::Painter>(renderer_);
    if (painter_) painter_->keepBackdrop(surface_);  // as the window's painter keeps one
  }
  ~WindowTarget() {
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  WindowTarget(const WindowTarget&) = delete;
  WindowTarget& operator=(const WindowTarget&) = delete;
  bool ready() const { return painter_ != nullptr; }
  // Brings the target up to date with the app's screen, its web views over the game, after handing the
  // painter what may show next when that changed; returns the pictures that had to be rasterised for it.
  int64_t draw(frontend::HeadlessApp& app) {
    if (app.stage().nextChanges() != nextChanges_) {
      nextChanges_ = app.stage().nextChanges();
      painter_->prepareAhead(app.stage().nextPictures());
    }
    std::vector<platform::DrawOp> ops;
    platform::buildDisplayList(app.root(), ops);
    app.web().draw(ops);
    drawn_ = 0;
    for (const SDL_Rect& r : painter_->repaint(ops, w_, h_, fit_)) drawn_ += static_cast<int64_t>(r.w) * r.h;
    SDL_RenderFlush(renderer_);
    return painter_->counts().rasterised;
  }
  // The pixels the last draw drew again.
  int64_t drawnPixels() const { return drawn_; }
  // Until shortly before due, the painter takes in what was made ahead as it is made.
  void idleUntil(Clock::time_point due) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    if (left > 0) painter_->idleUntil(SDL_GetTicks64() + static_cast<uint64_t>(left));
  }
  // The pictures of the last paint that were made ahead.
  int64_t madeAhead() const { return painter_->counts().ready; }

 private:
  int w_, h_;
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  platform::ScreenFit fit_;
  std::unique_ptr<frontend::Painter> painter_;
  uint64_t nextChanges_ = 0;
  int64_t drawn_ = 0;
};

// A road of the headless player, its screenshots left out; false with the problems when it does not parse.
bool readRoad(const char* path, frontend::ScriptPlayer& road, std::string& problems) {
  std::ifstream file(path);
  std::ostringstream kept;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("shot ", 0) != 0) kept << line << '\n';
  }
  std::istringstream text(kept.str());
  std::ostringstream faults;
  if (road.parse(text, path, faults)) return true;
  problems = faults.str();
  return false;
}

void BM_ScreenChanges(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  // The road: a test script's visits and talk, then the album's part.
  std::vector<frontend::ScriptPlayer> road(2);
  const char* files[] = {KC_SOURCE_DIR "/tests/scripts/boys_visit_road.txt",
                         KC_SOURCE_DIR "/bench/roads/album_story.txt"};
  for (size_t i = 0; i < road.size(); ++i) {
    std::string problems;
    if (!readRoad(files[i], road[i], problems)) {
      state.SkipWithError(problems.c_str());
      return;
    }
  }
  std::vector<double> gaps;
  double first = 0;
  int64_t rasterised = 0, ready = 0;
  for (auto _ : state) {
    frontend::DeviceOptions device;
    device.screenWidth = w;
    device.screenHeight = h;
    frontend::HeadlessApp app(program::gameModule(), device);
    WindowTarget target(w, h);
    if (!target.ready()) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    // Frame n is due n frame periods after the first, as in the window's loop; after a stall of more
    // than 500 ms the frames carry on from now.
    const Clock::time_point start = Clock::now();
    Clock::time_point origin = start, last = start;
    int64_t frame = 0;
    app.afterEachFrame([&] {
      rasterised += target.draw(app);
      ready += target.madeAhead();
      const Clock::time_point now = Clock::now();
      const double gap = std::chrono::duration<double, std::milli>(now - last).count();
      if (frame == 0) {
        first = gap;
      } else {
        gaps.push_back(gap);
      }
      last = now;
      ++frame;
      Clock::time_point due = origin + std::chrono::milliseconds(platform::frameStartMs(frame));
      if (now - due > std::chrono::milliseconds(500)) {
        origin = now - std::chrono::milliseconds(platform::frameStartMs(frame));
        due = now;
      }
      // The wait goes to making textures of what was made ahead, as the window's does.
      target.idleUntil(due);
      std::this_thread::sleep_until(due);
    });
    std::ostringstream out, err;
    for (frontend::ScriptPlayer& part : road) {
      if (part.play(app, out, err) != 0) {
        state.SkipWithError(("the road did not play through: " + err.str()).c_str());
        break;
      }
    }
    app.afterEachFrame({});
  }
  state.counters["frames"] = static_cast<double>(gaps.size()) / static_cast<double>(state.iterations());
  state.counters["rasterised"] = static_cast<double>(rasterised) / static_cast<double>(state.iterations());
  state.counters["made_ahead"] = static_cast<double>(ready) / static_cast<double>(state.iterations());
  state.counters["first_ms"] = first;
  state.counters["p50_ms"] = percentile(gaps, 0.5);
  state.counters["p99_ms"] = percentile(gaps, 0.99);
  state.counters["longest_ms"] = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
  state.counters["target_longest_ms_max"] = 50;
}
BENCHMARK(BM_ScreenChanges)
    ->Args({640, 960})
    ->Args({1080, 1920})
    ->Args({1536, 2048})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The floor at its cap, a frame at a time as the window draws it (WindowTarget: the display list,
// then a repaint of the regions that changed over the kept backdrop, the ink writing pictures onto
// the target itself), at 640 x 960 after a second to settle: the CPU of a frame of the floor's idle
// in the window, less the X server's. Reports the median and mean of a frame's work in microseconds
// and the pixels it drew again.
void BM_FloorFrameAsTheWindowDraws(benchmark::State& state) {
  auto app = bench_support::floorAtCap();
  WindowTarget target(640, 960);
  if (!target.ready()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (int i = 0; i < 30; ++i) {
    app->frames(1);
    target.draw(*app);
  }
  std::vector<double> us;
  int64_t pixels = 0;
  for (auto _ : state) {
    app->frames(1);
    const Clock::time_point t = Clock::now();
    target.draw(*app);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
    pixels += target.drawnPixels();
  }
  double sum = 0;
  for (double u : us) sum += u;
  state.counters["frame_us_p50"] = percentile(us, 0.5);
  state.counters["frame_us_mean"] = us.empty() ? 0 : sum / static_cast<double>(us.size());
  state.counters["pixels_drawn"] = static_cast<double>(pixels) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorFrameAsTheWindowDraws)->Iterations(900)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The resident size of this process, in kilobytes.
double residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}

// 200 cycles of the floor, the album and a boy's page of it and back, every frame drawn at 1080 x 1920
// as the window draws it: the resident size after the first 20 cycles against after all 200
// (`growth`, target: at most 1.1, what a cycle makes is given back).
void BM_MemoryOverScreenCycles(benchmark::State& state) {
  constexpr int w = 1080, h = 1920;
  double early = 0, late = 0;
  int cycles = 0;
  for (auto _ : state) {
    frontend::DeviceOptions device;
    device.screenWidth = w;
    device.screenHeight = h;
    auto app = bench_support::floorApp(
        [](platform::Store& s, int64_t) {
          s.setInt("car", 3);
          s.setInt("car3lev", 3);
        },
        device);
    WindowTarget target(w, h);
    if (!target.ready()) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    app->afterEachFrame([&] { target.draw(*app); });
    for (cycles = 0; cycles < 200; ++cycles) {
      app->tap("cmwind_btn");
      if (!app->tap("albumBtn")) break;
      app->wait(600);
      app->tapAt(180, 290);  // the first boy's page
      app->wait(600);
      app->tap("backBtn");
      app->wait(600);
      app->tap("backBtn");
      app->wait(600);
      if (app->label() != "game") break;
      if (cycles == 19) early = residentKb();
    }
    late = residentKb();
    app->afterEachFrame({});
  }
  if (cycles < 200)
    state.SkipWithError(
        ("a cycle did not come back to the floor at cycle " + std::to_string(cycles)).c_str());
  state.counters["cycles"] = cycles;
  state.counters["rss_kb_20"] = early;
  state.counters["rss_kb_200"] = late;
  state.counters["growth"] = early > 0 ? late / early : 0;
  state.counters["target_max"] = 1.1;
}
BENCHMARK(BM_MemoryOverScreenCycles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
