// Press buttons: idle on frame 1, one sound on "off", back to idle after the animation.
#include "game/shell/PressButton.h"

#include <memory>

#include "platform/Stage.h"

namespace game {

const std::vector<PressButton::Member>& PressButton::members() {
  static const std::vector<Member> table = {
      {"シンボル1041_72", "ClickSE"},
      {"シンボル820_35", "setSE"},
      // The shell's captioned button art (title and name entry) shares the family's sounds.
      {"ボタン_SNS", "setSE"},
      {"ボタン_決定", "ClickSE"},
  };
  return table;
}

void PressButton::bind(platform::ClassRegistry& registry, std::string symbol, std::string sound) {
  // Every button art bound here needs the press label its frame script is registered on.
  platform::Wiring wiring;
  wiring.labels = {{kPressLabel, ""}};
  registry.bind(
      std::move(symbol), [sound] { return std::make_unique<PressButton>(sound); }, std::move(wiring));
}

PressButton::PressButton(std::string sound) : sound_(std::move(sound)) {
  frameScript(1, [this] { stop(); });
  // The press label is the symbol's "off"; its frame is resolved when the clip is attached.
  frameScript(kPressLabel, [this] { ClickSound(); });
}

void PressButton::ClickSound() {
  if (sound_.empty()) return;
  if (platform::Sound* out = stage().services().sound) out->playEffect(sound_);
}

}  // namespace game
