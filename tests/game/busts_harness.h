// Test support for the speakers' busts: which bust a scene shows, and which its page asks for.
#pragma once

#include <string>

#include "game/shell/Bust.h"
#include "game/text/PageRecord.h"
#include "platform/Clip.h"

namespace busts_test {

// The bust a scene shows, as "SYMBOL@LABEL" ("" when neither of its two is visible; "both" when
// the two are).
inline std::string bustShown(const platform::Clip& scene) {
  const platform::Clip* heroine = scene.child(game::Bust::kHeroine);
  const platform::Clip* boy = scene.child(game::Bust::kBoy);
  const bool heroineShown = heroine && heroine->visibleOnStage();
  const bool boyShown = boy && boy->visibleOnStage();
  if (heroineShown && boyShown) return "both";
  const platform::Clip* shown = heroineShown ? heroine : boyShown ? boy : nullptr;
  return shown ? shown->symbol().name + "@" + shown->currentLabel() : "";
}

// The bust a page of boy 1..4's scene asks for, in the same form.
inline std::string bustWanted(const game::PageRecord& page, int boy) {
  if (!game::showsBust(page.speaker)) return "";
  const int whose = page.speaker == game::Speaker::Heroine ? 0 : boy;
  return game::Bust::symbolOf(whose) + "@" + game::moodLabel(page.mood);
}

}  // namespace busts_test
