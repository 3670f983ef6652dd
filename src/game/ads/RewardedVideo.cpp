// The advert panels' shared floor lookup and watch tap.
#include "game/ads/RewardedVideo.h"

#include "game/floor/ShopFloor.h"
#include "platform/Services.h"
#include "platform/Stage.h"

namespace game {

ShopFloor* shownFloor(const platform::Clip& clip) {
  AppRoot& root = AppRoot::of(clip);
  // Checking the label first means callers on any other screen get nullptr, so each must test the
  // result before using the floor.
  if (root.currentLabel() != "game") return nullptr;
  return root.instanceAs<ShopFloor>("game");
}

bool watchRewardedVideo(const platform::Clip& panel, platform::Store& store, void (AppRoot::*askVideo)(),
                        std::string_view cooldownKey) {
  platform::VideoAds* video = panel.stage().services().video;
  bool started = false;
  if (video != nullptr && video->isAvailable()) {
    video->showIncentivised();
    started = true;
  }
  (AppRoot::of(panel).*askVideo)();
  // Written even when no video started: a rush offer tapped at second 1000, with its period of
  // 3600, counts down through second 4600.
  store.setReal(cooldownKey, static_cast<double>(panel.stage().clock().nowSeconds()));
  store.flushOrRetryLater();
  return started;
}

}  // namespace game
