// Costs of the shop floor: one frame of a floor at its cap at shop level 3, and an hour of floor play
// simulated headless against the hour it stands for.
//
// Both boot the real game headless on a store that holds a finished new game and walk it from the
// title to the floor, so a frame is everything the game runs on the floor: the main loop, every
// actor's steps, the depth sort, the day button, the music players and the timers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "FloorApp.h"

namespace {

using bench_support::floorApp;
using bench_support::floorOf;

// One frame with the floor at its cap plus the boy (21 actors) at shop level 3.
void BM_FloorTickAtCap(benchmark::State& state) {
  auto app = bench_support::floorAtCap();
  game::ShopFloor& floor = floorOf(*app);
  for (auto _ : state) app->frames(1);
  state.counters["actors"] = static_cast<double>(floor.actors().size());
}
BENCHMARK(BM_FloorTickAtCap)->Unit(benchmark::kMicrosecond);

// An hour of floor play as a player plays it: customers arrive up to the cap, and a swipe across the
// crowd every five seconds sends some to the counter to pay; an advert panel that opens over the
// floor is closed, and so is the interstitial screen, as the headless scripts close them. Shop 3 at
// level 3 has no visiting boy to end the stay. Reports the coins earned and the panels closed beside
// its time, so the hour's work cannot shrink unseen.
void BM_FloorHourHeadless(benchmark::State& state) {
  constexpr int64_t kHourMs = 3'600'000;
  double ratio = 0;
  int coins = 0, closed = 0, onFloor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = floorApp([](platform::Store& s, int64_t) {
      s.setInt("car", 3);
      s.setInt("car3lev", 3);
    });
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const int before = floorOf(*app).coins();
    closed = onFloor = 0;
    for (int64_t ms = 0; ms < kHourMs; ms += 5000) {
      app->wait(4500);
      if (app->label() == "cm") closed += app->tap("interstitial.closebtn") ? 1 : 0;
      closed += app->tap("cmwind_btn") ? 1 : 0;
      onFloor += app->label() == "game" ? 1 : 0;
      app->swipe(20, 640, 620, 640, 500);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ratio = 3600.0 / seconds;
    coins = app->label() == "game" ? floorOf(*app).coins() - before : 0;
  }
  state.counters["times_real_time"] = ratio;
  state.counters["coins_earned"] = coins;
  state.counters["panels_closed"] = closed;
  state.counters["swipes_on_floor"] = onFloor;
}
BENCHMARK(BM_FloorHourHeadless)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
