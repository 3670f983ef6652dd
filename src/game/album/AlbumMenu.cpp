// The album menus' common part: entries, back, release, replay.
#include "game/album/AlbumMenu.h"

#include "game/album/AlbumPage.h"
#include "game/shell/AppRoot.h"
#include "game/shell/PressButton.h"

namespace game {

namespace {
// The tag of every tap handler a menu attaches.
constexpr const char* kTapTag = "AlbumMenu";
}  // namespace

// A missing entry is skipped, and a locked one drops `tap` unused; neither is recorded in
// `armed_`.
void AlbumMenu::arm(const std::string& entry, bool armed, std::function<void()> tap) {
  Clip* button = instance(entry);
  if (button == nullptr) return;
  if (!armed) {
    button->alpha = kLockedAlpha;
    return;
  }
  // This list is what releaseOwn walks, so an entry left out of it would keep its handler after
  // release.
  armed_.push_back(entry);
  button->addTouch(platform::TouchType::Tap, kTapTag,
                   [tap = std::move(tap)](const platform::TouchEvent&) { tap(); });
}

void AlbumMenu::hookBack(std::function<void()> tap) {
  if (Clip* back = instance("backBtn")) {
    back->addTouch(platform::TouchType::Tap, kTapTag,
                   [tap = std::move(tap)](const platform::TouchEvent&) { tap(); });
  }
}

// Looks each button up again by name rather than keeping pointers, so one that is gone by now is
// passed over.
void AlbumMenu::releaseOwn() {
  if (Clip* back = child("backBtn")) back->removeTouch(platform::TouchType::Tap, kTapTag);
  for (const std::string& entry : armed_) {
    if (Clip* button = child(entry)) button->removeTouch(platform::TouchType::Tap, kTapTag);
  }
}

void AlbumMenu::pressBack() {
  if (Clip* back = instance("backBtn")) back->gotoAndPlay(PressButton::kPressLabel);
}

AlbumPage* AlbumMenu::page() const {
  return AlbumPage::host(*this);
}

// The caller sets the episode's number beforehand, since the router reads it on arrival.
void AlbumMenu::replay(const std::string& routerLabel) {
  AppRoot& root = AppRoot::of(*this);
  root.albumReplayChosen();
  if (Clip* bgmc = root.instance("bgmc")) bgmc->gotoAndStop(2);
  // Last, because it changes the AppRoot screen this menu belongs to; the mark and the music must
  // be settled before the router takes over.
  root.moveTo(routerLabel);
}

}  // namespace game
