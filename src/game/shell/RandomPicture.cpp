// The random picture: one shared draw on frame 1, then a halt on the frame drawn.
#include "game/shell/RandomPicture.h"

#include "game/shell/AppRoot.h"

namespace game {

RandomPicture::RandomPicture() {
  frameScript(1, [this] {
    stop();
    ran = AppRoot::of(*this).RandGetInt(kPictures);
    // A draw of 1 stays here: a move to the frame shown runs nothing, so there is no second draw.
    gotoAndStop(ran);
  });
  for (int frame = 2; frame <= kPictures; ++frame) frameScript(frame, [this] { stop(); });
}

}  // namespace game
