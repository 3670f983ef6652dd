// Costs of the shop floor: one frame of a floor at its cap at shop level 3, and an hour of floor play
// simulated headless against the hour it stands for.
//
// Both boot the real game headless on a store that holds a finished new game and walk it from the
// title to the floor, so a frame is everything the game runs on the floor: the main loop, every
// actor's steps, the depth sort, the day button, the music players and the timers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/GameModule.h"
#include "frontend/headless/HeadlessApp.h"
#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SaveKeys.h"
#include "platform/Store.h"

namespace {

// The game on the floor: a new game's store with the extra keys, the title's start tapped.
std::unique_ptr<frontend::HeadlessApp> floorApp(const std::function<void(platform::Store&, int64_t)>& keys) {
  auto app = std::make_unique<frontend::HeadlessApp>(program::gameModule());
  app->frames(10);
  platform::Store& s = app->store();
  game::writeNewGame(s);
  s.setText("fname", "山田");
  s.setText("mname", "花子");
  keys(s, app->clock().nowSeconds());
  if (!s.flush()) throw std::runtime_error("cannot save the new game");
  if (!app->tap("startBtn")) throw std::runtime_error("the title shows no start button");
  app->frames(5);
  if (app->label() != "game") throw std::runtime_error("the start did not reach the floor");
  return app;
}

game::ShopFloor& floorOf(frontend::HeadlessApp& app) {
  return *dynamic_cast<game::AppRoot&>(app.root()).childAs<game::ShopFloor>("game");
}

// One frame with the floor at its cap plus the boy (21 actors) at shop level 3.
void BM_FloorTickAtCap(benchmark::State& state) {
  auto app = floorApp([](platform::Store& s, int64_t now) {
    s.setInt("car1lev", 3);
    s.setInt("oldtime", static_cast<int32_t>(now));
    s.setInt("num", 20);
  });
  app->wait(6000);  // the boy comes on the fifth second
  game::ShopFloor& floor = floorOf(*app);
  if (floor.fruitMcList.size() != 21) throw std::runtime_error("the floor is not at its cap plus one");
  for (auto _ : state) app->frames(1);
  state.counters["actors"] = static_cast<double>(floor.fruitMcList.size());
}
BENCHMARK(BM_FloorTickAtCap)->Unit(benchmark::kMicrosecond);

// An hour of floor play: customers arrive up to the cap, and a swipe across the crowd every five
// seconds sends some to the counter to pay. Shop 3 at level 3 has no visiting boy to end the stay.
void BM_FloorHourHeadless(benchmark::State& state) {
  constexpr int64_t kHourMs = 3'600'000;
  double ratio = 0;
  int coins = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = floorApp([](platform::Store& s, int64_t) {
      s.setInt("car", 3);
      s.setInt("car3lev", 3);
    });
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int64_t ms = 0; ms < kHourMs; ms += 5000) {
      app->wait(4500);
      app->swipe(20, 640, 620, 640, 500);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ratio = 3600.0 / seconds;
    coins = floorOf(*app).coin;
  }
  state.counters["times_real_time"] = ratio;
  state.counters["coins_earned"] = coins;
}
BENCHMARK(BM_FloorHourHeadless)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
