// The album top: set-up, emblem taps, the back button and the release before leaving.
#include "game/album/AlbumTop.h"

#include <string>

#include "game/shell/AppRoot.h"
#include "game/shell/PressButton.h"
#include "game/shell/SavedValues.h"
#include "game/shell/ScreenMetrics.h"
#include "game/shell/ShellData.h"
#include "game/shell/TapHook.h"
#include "platform/Stage.h"

namespace game {

namespace {
// The tag of every tap handler the screen attaches.
constexpr const char* kTapTag = "AlbumTop";
// The caption of an emblem whose boy has no name label.
constexpr const char* kNoName = "？？？";

// The instance name of emblem N.
std::string emblemName(int n) {
  return "em" + std::to_string(n);
}
}  // namespace

AlbumTop::AlbumTop() {
  // Frame 1 has no script: the screen plays on to frame 2 by itself and sets up there.
  frameScript(2, [this] { SetUP(); });
}

void AlbumTop::SetUP() {
  platform::Store& store = SaveStore(*this);
  swv.create(WebAdvert::banner(ScreenMetrics::read(store)));
  stop();
  const ShellData& data = ShellData::of(*this);
  for (int n = 1; n <= kEmblems; ++n) {
    levels[static_cast<size_t>(n - 1)] = readSavedInt(store, kLevelKeys[static_cast<size_t>(n - 1)]);
  }
  for (int n = 1; n <= kEmblems; ++n) {
    Clip* emblem = instance(emblemName(n));
    if (emblem == nullptr) continue;
    const bool met = levels[static_cast<size_t>(n - 1)] >= 1;
    if (met) emblem->gotoAndStop(2);
    if (platform::TextField* name = emblem->textField("boyName")) {
      const std::string& label = data.boys.of(n);
      name->text = !met ? "" : label.empty() ? kNoName : label;
    }
    // Locked emblems are hooked too; their tap does nothing.
    emblem->addTouch(platform::TouchType::Tap, kTapTag,
                     [this, n](const platform::TouchEvent&) { emClick(n); });
  }
  hookTap(instance("backBtn"), kTapTag, this, &AlbumTop::backBtnClick, true);
  // The pages of the emblems that open are made ready while the top shows.
  std::vector<platform::Stage::NextFrame> pages;
  for (int n = 1; n <= kEmblems; ++n) {
    if (levels[static_cast<size_t>(n - 1)] < 1) continue;
    for (platform::Stage::NextFrame& frame :
         AppRoot::of(*this).nextScreen("plf", "pageRouter", "c" + std::to_string(n)))
      pages.push_back(std::move(frame));
  }
  stage().prepareNext(*this, std::move(pages));
}

void AlbumTop::emClick(int n) {
  if (n < 1 || n > kEmblems || levels[static_cast<size_t>(n - 1)] < 1) return;
  ClickSound();
  syoukyo();
  AppRoot& root = AppRoot::of(*this);
  root.albumBoyChosen(n);
  root.moveTo("plf");
}

void AlbumTop::backBtnClick() {
  if (Clip* back = instance("backBtn")) back->gotoAndPlay(PressButton::kPressLabel);
  ClickSound();
  syoukyo();
  AppRoot::of(*this).moveTo("game");
}

void AlbumTop::syoukyo() {
  adOff();
  hookTap(child("backBtn"), kTapTag, this, &AlbumTop::backBtnClick, false);
  for (int n = 1; n <= kEmblems; ++n) {
    if (Clip* emblem = child(emblemName(n))) emblem->removeTouch(platform::TouchType::Tap, kTapTag);
  }
}

void AlbumTop::ClickSound() {
  if (platform::Sound* out = stage().services().sound) out->playEffect("ClickSE");
}

}  // namespace game
