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
  // Registers frame 2, which attaches the buttons' handlers.
  TitleScreen();

  // Start: stop the title music, drop the handlers, move AppRoot to "init".
  void startBtnClick();
  // Social media: press animation, then the maker's page in the system browser.
  void twitterBtnClick();
  // Stops the title music (opbgm to its frame 2) and removes both tap handlers.
  void Reset();
};

}  // namespace game
