// The game booted headless onto the shop floor, for the benchmarks that measure the floor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/KitchenCarGame.h"
#include "frontend/headless/HeadlessApp.h"
#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SaveKeys.h"
#include "platform/Store.h"

namespace bench_support {

// The game on the floor: a new game's store with the extra keys, the title's start tapped.
inline std::unique_ptr<frontend::HeadlessApp> floorApp(
    const std::function<void(platform::Store&, int64_t)>& keys, frontend::DeviceOptions device = {}) {
  auto app = std::make_unique<frontend::HeadlessApp>(program::gameModule(), std::move(device));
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

// The floor screen of a game booted by floorApp.
inline game::ShopFloor& floorOf(frontend::HeadlessApp& app) {
  return *dynamic_cast<game::AppRoot&>(app.root()).childAs<game::ShopFloor>("game");
}

// The floor at its cap plus the boy (21 actors) at shop level 3, as BM_FloorTickAtCap measures it.
inline std::unique_ptr<frontend::HeadlessApp> floorAtCap() {
  auto app = floorApp([](platform::Store& s, int64_t now) {
    s.setInt("car1lev", 3);
    s.setInt("oldtime", static_cast<int32_t>(now));
    s.setInt("num", 20);
  });
  app->wait(6000);  // the boy comes on the fifth second
  if (floorOf(*app).actors().size() != 21) throw std::runtime_error("the floor is not at its cap plus one");
  return app;
}

}  // namespace bench_support
