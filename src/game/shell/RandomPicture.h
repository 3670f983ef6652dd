// The random picture: a four-picture clip that shows one picture drawn at random.
#pragma once

#include "platform/Clip.h"

namespace game {

// RandomPicture (シンボル1261_60). It owns the number it drew: each time it is shown anew it draws
// from AppRoot's shared RandGetInt(4), so it also changes what the next draws anywhere avoid.
class RandomPicture : public platform::Clip {
 public:
  static constexpr const char* kSymbol = "シンボル1261_60";
  static constexpr int kPictures = 4;
  // Registers the draw on frame 1 and the halts on the others.
  RandomPicture();

  // The frame drawn.
  int ran = 0;
};

}  // namespace game
