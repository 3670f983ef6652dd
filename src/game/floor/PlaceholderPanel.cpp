// Closed panels over the floor.
#include "game/floor/PlaceholderPanel.h"

#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"

namespace game {

void PlaceholderPanel::onCreated() {
  if (kind_.overlay) {
    mouseEnabled = false;
    mouseChildren = false;
    frameScript(1, [this] { stop(); });
    // A longer overlay gets no script here, so it plays on past frame 2.
    if (totalFrames() == 2) frameScript(2, [this] { stop(); });
    return;
  }
  frameScript(1, [this] { stop(); });
  if (totalFrames() >= 2) frameScript(2, [this] { open(); });
  for (int frame = 3; frame <= totalFrames(); ++frame) frameScript(frame, [this] { stop(); });
}

void PlaceholderPanel::open() {
  stop();
  if (kind_.clearsRequests) {
    AppRoot& root = AppRoot::of(*this);
    // While either flag is up, ShopFloor's main loop hides the buttons every frame and keeps its
    // scheduled mark, so leaving one raised would undo close() and block the next request.
    root.bflag = false;
    root.mflag = false;
  }
  if (platform::Clip* button = instance("closeBtn")) {
    // The listener holds a handle instead of `this`, so a tap arriving after the panel is gone
    // does nothing.
    button->addTouch(platform::TouchType::Tap, "close",
                     [self = platform::Handle<PlaceholderPanel>(this)](const platform::TouchEvent&) {
                       if (PlaceholderPanel* panel = self.get()) panel->close();
                     });
  }
}

void PlaceholderPanel::close() {
  if (auto* floor = AppRoot::of(*this).instanceAs<ShopFloor>("game")) floor->bton();
  gotoAndStop(1);
}

}  // namespace game
