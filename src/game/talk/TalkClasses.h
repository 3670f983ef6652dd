// The talks' bindings and generated symbols (src/game/talk/TalkClasses.cpp).
#pragma once

#include "game/Config.h"
#include "platform/Assets.h"
#include "platform/ClassRegistry.h"

namespace game {

// The talks load their book from config.dataDir; every scene symbol runs the one talk player.
void registerTalkClasses(platform::ClassRegistry& registry, const Config& config);
// Adds the talk scenes' symbols to a library (the talks read the places table from config.dataDir too).
void generateTalkSymbols(platform::AssetLibrary& library, const Config& config);

}  // namespace game
