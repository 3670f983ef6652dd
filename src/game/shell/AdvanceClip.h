// Advance clips: animations that move their host screen one frame on at their 30th frame.
#pragma once

#include <string>
#include <vector>

#include "platform/Clip.h"

namespace game {

// An animation of at least 30 frames placed on one frame of its host. It owns no state: it plays from
// the moment the host shows it, the intro member sounds henSE at frame 10, and at frame 30 it steps
// the host one frame on, which removes the clip with the frame it sat on.
class AdvanceClip : public platform::Clip {
 public:
  struct Member {
    std::string symbol;
    std::string sound;  // played on entering frame 10, or empty
  };
  static constexpr int kSoundFrame = 10;
  static constexpr int kAdvanceFrame = 30;
  // The silent and the intro member.
  static const std::vector<Member>& members();

  // Registers the sound at frame 10 (when given) and the step at frame 30.
  explicit AdvanceClip(std::string sound);

 private:
  std::string sound_;
};

}  // namespace game
