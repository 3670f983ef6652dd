// Costs of drawing and of the frame's bookkeeping, each printed beside the bound it is held to:
// a frame of the shop floor at its cap drawn by the window's drawing code against the same primitives
// drawn by bare SDL calls, a screenshot, and a tick with 1,000 due timers against one with 100.
//
// Wall time on a shared machine is noisy, so each case times its two sides interleaved (one of each
// per iteration) and compares their medians.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "FloorApp.h"
#include "frontend/common/FontLocator.h"
#include "frontend/common/Painter.h"
#include "frontend/common/Screenshot.h"
#include "frontend/headless/HeadlessWebViews.h"
#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Render.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The median of a sample, in microseconds.
double medianUs(std::vector<double> sample) {
  if (sample.empty()) return 0;
  std::nth_element(sample.begin(), sample.begin() + static_cast<ptrdiff_t>(sample.size() / 2), sample.end());
  return sample[sample.size() / 2];
}

// Microseconds since a time point.
double usSince(Clock::time_point t) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

// An off-screen software target: an ARGB surface and its renderer.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  Target(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) throw std::runtime_error(SDL_GetError());
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) throw std::runtime_error(SDL_GetError());
  }
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
};

// The floor's frames drawn without the painter: every box and ellipse as one textured quad of its
// colour and pixel size (opaque boxes unblended), every text as one texture of its text, every SVG
// picture as one texture rasterised at its pixel size, all made before the timing starts and only
// copied then: the least a renderer must do to show the same primitives.
class BareFrames {
 public:
  BareFrames(SDL_Renderer* renderer, const std::vector<std::vector<platform::DrawOp>>& frames)
      : renderer_(renderer) {
    if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(TTF_GetError());
    font_ = TTF_OpenFont(frontend::FontLocator::japaneseFont().c_str(), 24);
    if (!font_) throw std::runtime_error(TTF_GetError());
    for (const auto& ops : frames) {
      std::vector<Quad>& quads = frames_.emplace_back();
      for (const platform::DrawOp& op : ops) quads.push_back(quad(op));
    }
  }
  ~BareFrames() {
    for (auto& [key, texture] : shapes_) SDL_DestroyTexture(texture);
    for (auto& [key, texture] : texts_) SDL_DestroyTexture(texture);
    for (auto& [key, texture] : pictures_) SDL_DestroyTexture(texture);
    TTF_CloseFont(font_);
  }
  BareFrames(const BareFrames&) = delete;
  BareFrames& operator=(const BareFrames&) = delete;

  // Clears the target and copies frame i's quads onto it.
  void draw(size_t i) {
    SDL_SetRenderDrawColor(renderer_, 16, 16, 16, 255);
    SDL_RenderClear(renderer_);
    for (const Quad& q : frames_[i]) {
      if (q.texture) SDL_RenderCopyF(renderer_, q.texture, nullptr, &q.dst);
    }
    SDL_RenderFlush(renderer_);
  }
  // How many quads and texts frame i draws.
  std::pair<int, int> counts(size_t i) const {
    int quads = 0, texts = 0;
    for (const Quad& q : frames_[i]) (q.text ? texts : quads) += q.texture ? 1 : 0;
    return {quads, texts};
  }

 private:
  struct Quad {
    SDL_Texture* texture = nullptr;
    SDL_FRect dst{};
    bool text = false;
  };

  // The quad of one draw operation, its texture made on first use.
  Quad quad(const platform::DrawOp& op) {
    Quad q;
    const int w = std::max(1, static_cast<int>(op.rect.w)), h = std::max(1, static_cast<int>(op.rect.h));
    q.dst = {static_cast<float>(op.rect.x), static_cast<float>(op.rect.y), static_cast<float>(w),
             static_cast<float>(h)};
    if (op.kind == platform::DrawOp::Kind::Picture) {
      SDL_Texture*& t = pictures_[std::make_tuple(op.picture, w, h)];
      if (!t) {
        SDL_RWops* in = SDL_RWFromFile(op.picture.c_str(), "rb");
        SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, w, h) : nullptr;
        if (in) SDL_RWclose(in);
        if (!s) throw std::runtime_error(op.picture + ": " + IMG_GetError());
        t = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      }
      q.texture = t;
      return q;
    }
    if (op.kind == platform::DrawOp::Kind::Text) {
      q.text = true;
      SDL_Texture*& t = texts_[op.text];
      if (!t && !op.text.empty()) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font_, op.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) {
          t = SDL_CreateTextureFromSurface(renderer_, s);
          SDL_FreeSurface(s);
        }
      }
      q.texture = t;
      if (t) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        q.dst.w = static_cast<float>(tw);
        q.dst.h = static_cast<float>(th);
      }
      return q;
    }
    SDL_Texture*& t = shapes_[std::make_tuple(w, h, op.fill)];
    if (!t) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!s) throw std::runtime_error(SDL_GetError());
      SDL_FillRect(s, nullptr, op.fill);
      t = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_FreeSurface(s);
      // An opaque box is copied unblended; an ellipse's corners and a translucent box blend.
      const bool opaque = op.kind == platform::DrawOp::Kind::Box && (op.fill >> 24) == 0xFF;
      SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    q.texture = t;
    return q;
  }

  SDL_Renderer* renderer_;
  TTF_Font* font_ = nullptr;
  std::map<std::tuple<int, int, platform::Color>, SDL_Texture*> shapes_;
  std::map<std::string, SDL_Texture*> texts_;
  std::map<std::tuple<std::string, int, int>, SDL_Texture*> pictures_;
  std::vector<std::vector<Quad>> frames_;
};

// A second of the floor at its cap (30 frames, actors moving), as display lists.
std::vector<std::vector<platform::DrawOp>> floorFrames() {
  auto app = bench_support::floorAtCap();
  std::vector<std::vector<platform::DrawOp>> frames(30);
  for (auto& ops : frames) {
    app->frames(1);
    platform::buildDisplayList(app->root(), ops);
  }
  return frames;
}

// One frame of the floor at its cap drawn by the painter onto a 640 x 960 software target, and the
// same frame's primitives drawn as bare SDL copies (BareFrames) onto another; target: at most 1.5x.
void BM_FloorFrameDrawVsBareSdl(benchmark::State& state) {
  const auto frames = floorFrames();
  Target painted(640, 960), bare(640, 960);
  frontend::Painter painter(painted.renderer);
  BareFrames baseline(bare.renderer, frames);
  std::vector<double> paintUs, bareUs;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ % frames.size();
    Clock::time_point t = Clock::now();
    painter.paint(frames[k], 640, 960);
    SDL_RenderFlush(painted.renderer);
    paintUs.push_back(usSince(t));
    t = Clock::now();
    baseline.draw(k);
    bareUs.push_back(usSince(t));
  }
  const auto [quads, texts] = baseline.counts(0);
  state.counters["painter_us"] = medianUs(paintUs);
  state.counters["bare_us"] = medianUs(bareUs);
  state.counters["ratio"] = medianUs(paintUs) / medianUs(bareUs);
  state.counters["target_max"] = 1.5;
  state.counters["quads"] = quads;
  state.counters["texts"] = texts;
  state.counters["made"] = painter.counts().made;  // pictures the last frame had to make
  state.counters["fills"] = painter.counts().fills;
  state.counters["batches"] = painter.counts().batches;
}
BENCHMARK(BM_FloorFrameDrawVsBareSdl)->Unit(benchmark::kMicrosecond);

// A second of the floor at its cap as a screenshot shows it: the game's display list with the web
// views (the advert panels) over it.
std::vector<std::vector<platform::DrawOp>> floorShots() {
  auto app = bench_support::floorAtCap();
  std::vector<std::vector<platform::DrawOp>> frames(30);
  for (auto& ops : frames) {
    app->frames(1);
    platform::buildDisplayList(app->root(), ops);
    app->web().draw(ops);
  }
  return frames;
}

// A 640 x 960 screenshot of the floor at its cap with its advert panels, written to a file: the
// first shot of a run (`first_ms`: on a thread of its own, so its painter opens the fonts and
// rasterises every picture, as a run's first shot does; the median of five such), the median of the
// later shots (`shot_ms`) and the largest file (`file_kb`); targets: a later shot at most 15 ms, the
// first at most 60 ms, a file at most 100 KB.
void BM_ScreenshotOfTheFloor(benchmark::State& state) {
  const auto frames = floorShots();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kc-bench-shot-" + std::to_string(getpid()) + ".png");
  std::vector<double> first;
  for (int i = 0; i < 5; ++i) {
    std::thread([&] {
      const Clock::time_point t = Clock::now();
      frontend::Screenshot::write(path.string(), frames[0], 640, 960);
      first.push_back(usSince(t));
    }).join();
  }
  frontend::Screenshot::write(path.string(), frames[0], 640, 960);
  std::vector<double> us;
  std::uintmax_t largest = 0;
  size_t i = 0;
  for (auto _ : state) {
    const Clock::time_point t = Clock::now();
    frontend::Screenshot::write(path.string(), frames[i++ % frames.size()], 640, 960);
    us.push_back(usSince(t));
    largest = std::max(largest, std::filesystem::file_size(path));
  }
  state.counters["first_ms"] = medianUs(first) / 1000;
  state.counters["target_first_ms_max"] = 60;
  state.counters["shot_ms"] = medianUs(us) / 1000;
  state.counters["target_ms_max"] = 15;
  state.counters["file_kb"] = static_cast<double>(largest) / 1000;
  state.counters["target_kb_max"] = 100;
  std::filesystem::remove(path);
}
BENCHMARK(BM_ScreenshotOfTheFloor)->Unit(benchmark::kMillisecond);

// A stage whose root owns count timers of a 1 ms period, so a tick 1 ms on finds every one due.
struct DueTimers {
  platform::AssetLibrary library;
  platform::ClassRegistry classes;
  platform::VirtualClock clock;
  platform::Services services;
  std::unique_ptr<platform::Stage> stage;
  std::vector<std::unique_ptr<platform::Timer>> timers;
  int64_t fired = 0;
  explicit DueTimers(int count) {
    platform::Symbol root;
    root.name = "Root";
    library.add(root);
    library.check();
    stage = std::make_unique<platform::Stage>(library, classes, clock, services);
    platform::Clip* owner = stage->start("Root");
    for (int i = 0; i < count; ++i) {
      timers.push_back(std::make_unique<platform::Timer>(*owner, 1));
      timers.back()->onTick([this] { ++fired; });
      timers.back()->start();
    }
  }
  // One tick with every timer due once.
  void tick() {
    clock.advance(1);
    stage->tick();
  }
};

// A tick that fires 1,000 due timers against one that fires 100, interleaved; target: at most 10x
// (the cost of each firing does not grow with the number due).
void BM_TickOfDueTimers1000Vs100(benchmark::State& state) {
  auto few = std::make_unique<DueTimers>(100), many = std::make_unique<DueTimers>(1000);
  std::vector<double> fewUs, manyUs;
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    few->tick();
    fewUs.push_back(usSince(t));
    t = Clock::now();
    many->tick();
    manyUs.push_back(usSince(t));
  }
  if (few->fired != 100 * static_cast<int64_t>(fewUs.size()) ||
      many->fired != 1000 * static_cast<int64_t>(manyUs.size())) {
    state.SkipWithError("not every timer fired once a tick");
  }
  state.counters["us_100"] = medianUs(fewUs);
  state.counters["us_1000"] = medianUs(manyUs);
  state.counters["ratio"] = medianUs(manyUs) / medianUs(fewUs);
  state.counters["target_max"] = 10;
}
BENCHMARK(BM_TickOfDueTimers1000Vs100)->Unit(benchmark::kMicrosecond);

}  // namespace
