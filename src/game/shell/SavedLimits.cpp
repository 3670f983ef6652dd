// The boys' progress table.
#include "game/shell/SavedLimits.h"

#include <stdexcept>

namespace game {

const std::vector<BoyProgress>& boysProgress() {
  // Boy1 and Boy2 need 60 points a level; Boy3 and Boy4 follow their own steps.
  static const std::vector<BoyProgress> table = {
      {1, "k1exp", "k1lev", {60, 120, 180, 240, 300, 360, 420}},
      {2, "k2exp", "k2lev", {60, 120, 180, 240, 300, 360, 420}},
      {3, "k3exp", "k3lev", {100, 160, 220, 280, 340}},
      {4, "k4exp", "k4lev", {100, 160, 220, 280, 340}},
  };
  return table;
}

const BoyProgress& boyProgress(int boy) {
  for (const BoyProgress& p : boysProgress()) {
    if (p.boy == boy) return p;
  }
  throw std::out_of_range("no boy " + std::to_string(boy));
}

}  // namespace game
