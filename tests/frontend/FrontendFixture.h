// Shared set-up of the front-end tests: a headless app over the small test library in tests/data.
#pragma once

#include <string>

#include "frontend/common/DeviceOptions.h"
#include "frontend/common/GameModule.h"
#include "frontend/headless/HeadlessApp.h"

namespace frontend_test {

// A module for the test library: its root, no classes of its own (a test binds its own), a test
// identifier and store folder, and tests/data as its data folder.
inline frontend::GameModule testGame() {
  frontend::GameModule game;
  game.config.appId = "jp.example.frontend-test";
  game.config.storeFolder = "kc-frontend-test";
  game.config.dataDir = KC_TEST_DATA_DIR;
  game.rootSymbol = "TestRoot";
  game.bindClasses = [](platform::ClassRegistry&, const frontend::GameConfig&) {};
  return game;
}

// A device of that screen, otherwise the defaults.
inline frontend::DeviceOptions testDevice(int width = 640, int height = 960) {
  frontend::DeviceOptions device;
  device.screenWidth = width;
  device.screenHeight = height;
  return device;
}

}  // namespace frontend_test
