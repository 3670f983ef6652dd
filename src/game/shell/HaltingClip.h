// Halting clips: art with several frames that only ever changes frame when code moves it.
#pragma once

#include "platform/Clip.h"

namespace game {

// A clip that halts on every frame it enters (a warning that shows on frame 2, a continue marker). It
// owns nothing; it only keeps a plain multi-frame picture from playing through its frames by itself.
class HaltingClip : public platform::Clip {
 protected:
  // Adds a halt to each frame of the symbol.
  void onCreated() override;
};

}  // namespace game
