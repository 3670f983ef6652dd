// What every screen of one running game reads besides its clips: the configuration, the shell's
// pages and the boys' name labels. AppRoot holds it for the screens of its stage.
#pragma once

#include "game/Config.h"
#include "game/shell/ShellTexts.h"
#include "game/text/BoyLabels.h"

namespace platform {
class Clip;
}

namespace game {

// The configuration and the checked page records that the screens of every area read. The game's
// own data (GameData) extends it with the books only the top of the game hands out; AppRoot holds
// that whole and the screens reach this part of it, so no area reaches above its place for a label
// or an address.
struct ShellData {
  virtual ~ShellData() = default;

  Config config;
  ShellTexts texts;
  BoyLabels boys;  // the boys' name labels (data/text/boys.json)

  // The data of the game a clip belongs to, held by the AppRoot of its stage.
  static const ShellData& of(const platform::Clip& clip);
};

}  // namespace game
