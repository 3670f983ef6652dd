// Press buttons: button clips that play their press sound when sent to their label "off".
#pragma once

#include <string>
#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Clip.h"

namespace game {

// A button with an idle frame 1 and a press animation from its label "off". It owns only its sound:
// entering "off" plays it once, the animation plays on, wraps to frame 1 and the button is idle again.
// The family's members differ only in their sound; button art of other areas binds its own symbols to
// this class with one of those sounds.
class PressButton : public platform::Clip {
 public:
  struct Member {
    std::string symbol;
    std::string sound;  // an event sound of the asset library, or empty for a silent press
  };
  // The label of the press animation, where the sound plays.
  static constexpr const char* kPressLabel = "off";
  // The press buttons the shell binds (the two family members and the shell's own button art).
  static const std::vector<Member>& members();
  // Binds another symbol to this class with a press sound; the start-up check wants its "off".
  static void bind(platform::ClassRegistry& registry, std::string symbol, std::string sound);

  // Registers the idle halt and the press sound on "off".
  explicit PressButton(std::string sound);

  // Plays the press sound once.
  void ClickSound();
  // The event sound a press plays (empty: silent).
  const std::string& pressSound() const { return sound_; }

 private:
  std::string sound_;
};

}  // namespace game
