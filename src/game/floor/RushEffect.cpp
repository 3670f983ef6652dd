// The customer rush's effect: two holding frames, no input.
#include "game/floor/RushEffect.h"

namespace game {

RushEffect::RushEffect() {
  mouseEnabled = false;
  mouseChildren = false;
  frameScript(1, [this] { stop(); });
  frameScript(2, [this] { stop(); });
}

}  // namespace game
