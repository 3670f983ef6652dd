// The limits of stored values that screens of several areas keep, held below them all so the one
// reader of the save (SavedValues) and the screens that keep the values agree on them: the balance's
// and the floor counters' maxima, the visit charges held, and each boy's levels and the points each
// level needs.
#pragma once

#include <string>
#include <vector>

namespace game {

struct SavedLimits {
  // The largest balance (`coin`): earnings stop there, and a save holding more reads as this.
  static constexpr int kCoins = 999'999'999;
  // The largest value of the floor's counters (`cp`, `cmc`, `num`, `count`), kept the same way.
  static constexpr int kCount = 999'999'999;
  // The visit charges held at most (`kpkp`).
  static constexpr int kCharges = 3;
};

// A boy's progress as the save holds it: his points and level keys and the points each level needs.
struct BoyProgress {
  int boy;                 // 1 to 4
  std::string pointsKey;   // `k1exp` to `k4exp`
  std::string levelKey;    // `k1lev` to `k4lev`
  std::vector<int> needs;  // the need of level 1, 2, ...; the last level listed is the cap
  // The highest level.
  int cap() const { return static_cast<int>(needs.size()); }
};

// Boy1 to Boy4.
const std::vector<BoyProgress>& boysProgress();
// The progress of boy 1 to 4; throws std::out_of_range for another number.
const BoyProgress& boyProgress(int boy);

}  // namespace game
