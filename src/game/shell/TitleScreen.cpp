// The title screen: its buttons' handlers and the way out to the start-up router.
#include "game/shell/TitleScreen.h"

#include "game/GameData.h"
#include "game/shell/AppRoot.h"
#include "platform/Defect.h"
#include "platform/Stage.h"

namespace game {

namespace {
constexpr const char* kStartTag = "startBtnClick";
constexpr const char* kTwitterTag = "twitterBtnClick";
}  // namespace

TitleScreen::TitleScreen() {
  frameScript(2, [this] {
    stop();
    platform::Clip* start = child("startBtn");
    platform::Clip* twitter = child("twitterBtn");
    if (start == nullptr || twitter == nullptr) {
      platform::reportDefect("TitleScreen: frame 2 needs startBtn and twitterBtn (check the asset)");
      return;
    }
    start->addTouch(platform::TouchType::Tap, kStartTag,
                    [this](const platform::TouchEvent&) { startBtnClick(); });
    twitter->addTouch(platform::TouchType::Tap, kTwitterTag,
                      [this](const platform::TouchEvent&) { twitterBtnClick(); });
  });
}

void TitleScreen::startBtnClick() {
  Reset();
  AppRoot::of(*this).moveTo("init");
}

void TitleScreen::twitterBtnClick() {
  if (platform::Clip* twitter = child("twitterBtn")) twitter->gotoAndPlay("off");
  if (platform::Browser* browser = stage().services().browser)
    browser->open(GameData::of(*this).config.socialUrl);
}

void TitleScreen::Reset() {
  AppRoot& root = AppRoot::of(*this);
  if (platform::Clip* opbgm = root.child("opbgm")) opbgm->gotoAndStop(2);
  if (platform::Clip* start = child("startBtn")) start->removeTouch(platform::TouchType::Tap, kStartTag);
  if (platform::Clip* twitter = child("twitterBtn"))
    twitter->removeTouch(platform::TouchType::Tap, kTwitterTag);
}

}  // namespace game
