// Cost of one frame of the runtime: a tree of 1,000 clips, 200 per-frame handlers and 50 timers.
//
// The tree is a root with 10 groups of 99 playing clips each (1,001 clips), all kept across frames,
// so the tick measures the timeline walk, the handler dispatch and the timer scan, not creation.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clip.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Timer.h"

namespace {

// A playing leaf clip with a small script on every frame, as an actor would have.
class BenchLeaf : public platform::Clip {
 public:
  BenchLeaf() {
    for (int f = 1; f <= 4; ++f) frameScript(f, [this] { x += 1; });
  }
};

// The library of the benchmark tree.
platform::AssetLibrary benchLibrary() {
  platform::AssetLibrary lib;
  platform::Symbol root;
  root.name = "BenchRoot";
  platform::Symbol group;
  group.name = "BenchGroup";
  group.frames = 2;
  for (int i = 0; i < 99; ++i) {
    platform::Placement p;
    p.name = "leaf" + std::to_string(i);
    p.symbol = "BenchLeaf";
    p.frames = platform::FrameSet::range(1, 2);
    p.depth = i;
    group.placements.push_back(p);
  }
  for (int i = 0; i < 10; ++i) {
    platform::Placement p;
    p.name = "group" + std::to_string(i);
    p.symbol = "BenchGroup";
    p.frames = platform::FrameSet::range(1, 1);
    p.depth = i;
    root.placements.push_back(p);
  }
  platform::Symbol leaf;
  leaf.name = "BenchLeaf";
  leaf.frames = 4;
  lib.add(root);
  lib.add(group);
  lib.add(leaf);
  lib.check();
  return lib;
}

// One tick of the whole tree, with virtual time moving one frame period each time.
void BM_TickOf1000Clips(benchmark::State& state) {
  platform::AssetLibrary lib = benchLibrary();
  platform::ClassRegistry classes;
  classes.bind<BenchLeaf>("BenchLeaf");
  platform::VirtualClock clock;
  platform::Services services;
  platform::Stage stage(lib, classes, clock, services);
  platform::Clip* root = stage.start("BenchRoot");

  std::vector<platform::Clip*> leaves;
  for (int g = 0; g < root->numChildren(); ++g) {
    platform::Clip* group = root->childAt(g);
    for (int i = 0; i < group->numChildren(); ++i) leaves.push_back(group->childAt(i));
  }
  int64_t work = 0;
  for (int i = 0; i < 200; ++i) {
    leaves[static_cast<size_t>(i * 4)]->addEnterFrame("step", [&work] { ++work; });
  }
  std::vector<std::unique_ptr<platform::Timer>> timers;
  for (int i = 0; i < 50; ++i) {
    auto timer = std::make_unique<platform::Timer>(*leaves[static_cast<size_t>(i * 19)], 50 + i * 10);
    timer->onTick([&work] { ++work; });
    timer->start();
    timers.push_back(std::move(timer));
  }

  int64_t frame = 0;
  for (auto _ : state) {
    clock.advance(platform::frameStartMs(frame + 1) - platform::frameStartMs(frame));
    ++frame;
    stage.tick();
  }
  benchmark::DoNotOptimize(work);
  state.counters["clips"] = static_cast<double>(leaves.size() + 11);
  timers.clear();
}
BENCHMARK(BM_TickOf1000Clips)->Unit(benchmark::kMicrosecond);

}  // namespace
