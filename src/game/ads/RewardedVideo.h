// What the advert panels share: the floor they open over, and the watch tap of a rewarded video.
//
// The two video offers and the boy's video request each start a rewarded video from a watch button;
// the steps of that tap live here once, so a fix to one reaches all three.
#pragma once

#include <string_view>

#include "game/shell/AppRoot.h"
#include "platform/Clip.h"
#include "platform/Store.h"

namespace game {

class ShopFloor;

// The floor on AppRoot's "game", or nullptr when AppRoot shows another screen.
ShopFloor* shownFloor(const platform::Clip& clip);

// A watch tap: starts a video when the service has one, records on AppRoot (through `askVideo`)
// which reward the next video finish grants, and stores the cool-down's start, now in whole seconds
// held as a real, under `cooldownKey` with its own flush, so a kill during the video cannot give the
// cool-down back. Returns whether a video started: with none there is no finish to bring the floor's
// buttons back, so the caller brings them back itself.
bool watchRewardedVideo(const platform::Clip& panel, platform::Store& store, void (AppRoot::*askVideo)(),
                        std::string_view cooldownKey);

}  // namespace game
