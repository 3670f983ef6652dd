// Halting clips: a stop on each of the symbol's frames.
#include "game/shell/HaltingClip.h"

namespace game {

void HaltingClip::onCreated() {
  for (int frame = 1; frame <= totalFrames(); ++frame) frameScript(frame, [this] { stop(); });
}

}  // namespace game
