// Advance clips: a sound at frame 10 (intro member) and the host's one-frame step at frame 30.
#include "game/shell/AdvanceClip.h"

#include "platform/Stage.h"

namespace game {

const std::vector<AdvanceClip::Member>& AdvanceClip::members() {
  static const std::vector<Member> table = {
      {"シンボル1060_221", ""},
      {"シンボル657_218", "henSE"},
  };
  return table;
}

AdvanceClip::AdvanceClip(std::string sound) : sound_(std::move(sound)) {
  if (!sound_.empty()) {
    frameScript(kSoundFrame, [this] {
      if (platform::Sound* out = stage().services().sound) out->playEffect(sound_);
    });
  }
  frameScript(kAdvanceFrame, [this] {
    if (platform::Clip* host = parent()) host->nextFrame();
  });
}

}  // namespace game
