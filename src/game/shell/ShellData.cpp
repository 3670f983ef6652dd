// Finding a game's data from any of its clips.
#include "game/shell/ShellData.h"

#include "game/shell/AppRoot.h"

namespace game {

const ShellData& ShellData::of(const platform::Clip& clip) {
  return AppRoot::of(clip).data();
}

}  // namespace game
