// The one configuration of the running app.
#include "game/Config.h"

namespace game {

// Built on first use with the values above; front ends may change fields before the stage starts.
Config& config() {
  static Config instance;
  return instance;
}

}  // namespace game
