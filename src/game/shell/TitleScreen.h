// The title screen on AppRoot "title": the start button and the social-media button.
#pragma once

#include "platform/Clip.h"

namespace game {

// TitleScreen (シンボル853_1). It owns the tap handlers of its two buttons, attached on its frame 2:
// start stops the title music and leaves for "init"; the social-media button opens the maker's page
// and stays attached for as long as the title shows.
class TitleScreen : public platform::Clip {
 public:
  static constexpr const char* kSymbol = "シンボル853_1";
  TitleScreen();

  void startBtnClick();
  void twitterBtnClick();
  // Stops the title music (opbgm to its frame 2) and removes both tap handlers.
  void Reset();
};

}  // namespace game
