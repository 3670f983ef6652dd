// Shared set-up of the front-end tests: a headless app over the small test library in tests/data.
#pragma once

#include <string>

#include "frontend/headless/HeadlessApp.h"

namespace frontend_test {

// Headless options for the test library's root, with an optional class binding.
inline frontend::HeadlessOptions testOptions(int width = 640, int height = 960) {
  frontend::HeadlessOptions o;
  o.dataDir = KC_TEST_DATA_DIR;
  o.rootSymbol = "TestRoot";
  o.registerClasses = [](platform::ClassRegistry&) {};
  o.screenWidth = width;
  o.screenHeight = height;
  return o;
}

}  // namespace frontend_test
