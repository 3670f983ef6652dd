// The adverts' bindings of their classes to their symbols (src/game/ads/AdsClasses.cpp).
#pragma once

#include "game/Config.h"
#include "platform/ClassRegistry.h"

namespace game {

// The adverts also load their request lines from config.dataDir; throws naming the file and entry.
void registerAdsClasses(platform::ClassRegistry& registry, const Config& config);

}  // namespace game
