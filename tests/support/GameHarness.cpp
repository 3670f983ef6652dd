// The game harness: a headless run of the real game, driven by tests.
#include "support/GameHarness.h"

#include <utility>

namespace testing_support {

GameHarness::GameHarness(HarnessOptions options)
    : app_(std::move(options.game), static_cast<frontend::DeviceOptions&&>(std::move(options))) {}

}  // namespace testing_support
