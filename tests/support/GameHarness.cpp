// The game harness: a headless run of the real game, driven by tests.
#include "support/GameHarness.h"

#include <utility>

namespace testing_support {

platform::AssetLibrary gameLibrary(const std::string& dataDir) {
  frontend::GameModule module = program::gameModule();
  module.config.dataDir = dataDir;
  return platform::AssetLibrary::loadDir(dataDir + "/assets", [&](platform::AssetLibrary& library) {
    module.generateSymbols(library, module.config);
  });
}

GameHarness::GameHarness(HarnessOptions options)
    : app_(std::move(options.game), static_cast<frontend::DeviceOptions&&>(std::move(options))) {}

}  // namespace testing_support
