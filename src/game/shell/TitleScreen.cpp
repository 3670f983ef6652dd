// The title screen: its buttons' handlers and the way out to the start-up router.
#include "game/shell/TitleScreen.h"

#include "game/shell/AppRoot.h"
#include "game/shell/ShellData.h"
#include "platform/Stage.h"

namespace game {

namespace {
// Waits on frame 2 with two tap listeners: one opens the social page and leaves the title showing,
// the other clears up through Reset and moves AppRoot to "init". The tags tie each listener to its
// later removal, so adding and removing must use the same constant.
constexpr const char* kStartTag = "startBtnClick";
constexpr const char* kTwitterTag = "twitterBtnClick";
}  // namespace

TitleScreen::TitleScreen() {
  frameScript(2, [this] {
    stop();
    if (platform::Clip* start = instance("startBtn")) {
      start->addTouch(platform::TouchType::Tap, kStartTag,
                      [this](const platform::TouchEvent&) { startBtnClick(); });
    }
    if (platform::Clip* twitter = instance("twitterBtn")) {
      twitter->addTouch(platform::TouchType::Tap, kTwitterTag,
                        [this](const platform::TouchEvent&) { twitterBtnClick(); });
    }
  });
}

void TitleScreen::startBtnClick() {
  // Reset comes before the move because it looks up the music and both buttons on the title that
  // is still showing.
  Reset();
  AppRoot::of(*this).moveTo("init");
}

void TitleScreen::twitterBtnClick() {
  if (platform::Clip* twitter = instance("twitterBtn")) twitter->gotoAndPlay("off");
  // Without a browser service the tap only plays the press animation.
  if (platform::Browser* browser = stage().services().browser)
    browser->open(ShellData::of(*this).config.socialUrl);
}

void TitleScreen::Reset() {
  AppRoot& root = AppRoot::of(*this);
  if (platform::Clip* opbgm = root.instance("opbgm")) opbgm->gotoAndStop(2);
  if (platform::Clip* start = instance("startBtn")) start->removeTouch(platform::TouchType::Tap, kStartTag);
  if (platform::Clip* twitter = instance("twitterBtn"))
    twitter->removeTouch(platform::TouchType::Tap, kTwitterTag);
}

}  // namespace game
