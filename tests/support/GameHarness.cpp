// The game harness: a headless run of the real game, driven by tests.
#include "support/GameHarness.h"

#include <utility>
#include <variant>

namespace testing_support {

// The data folder goes into the config before loading, because the callback hands that same config
// to generateSymbols.
platform::AssetLibrary gameLibrary(const std::string& dataDir) {
  frontend::GameModule module = program::gameModule();
  module.config.dataDir = dataDir;
  return platform::AssetLibrary::loadDir(dataDir + "/assets", [&](platform::AssetLibrary& library) {
    module.generateSymbols(library, module.config);
  });
}

// Both arguments move from options without clashing: the cast exposes only the DeviceOptions base,
// which does not include game.
GameHarness::GameHarness(HarnessOptions options)
    : app_(std::move(options.game), static_cast<frontend::DeviceOptions&&>(std::move(options))) {}

// Works on one snapshot from saved(), so unflushed changes don't show. A stored 3 gives 3.0 and
// true gives 1.0; integers beyond 2^53 may be rounded.
std::optional<double> GameHarness::savedNumber(const std::string& key) const {
  const auto values = saved();
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  if (const auto* i = std::get_if<int64_t>(&it->second)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&it->second)) return *d;
  if (const auto* b = std::get_if<bool>(&it->second)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

}  // namespace testing_support
