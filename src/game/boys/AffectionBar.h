// Affection bars: a boy's points towards his next level and his level, shown and stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/shell/SavedLimits.h"
#include "platform/Clip.h"
#include "platform/Store.h"

namespace game {

// One AffectionBar class runs the four boys' bars; each member is a row of the table: the bar's
// symbol, the boy's points and level keys and the points each level needs. The bar halts on frame 2
// and runs its update there, once by itself when first shown and again each time its host sets
// `exp` and replays it from frame 1. Below the cap the update adds `exp` to the stored points; when
// the level's need is reached it stores the remainder and the next level (one flush for both) and
// raises `flag`. At the cap it shows "MAX" and stores nothing. A level outside 1..cap (a save edited
// by hand) is shown as it stands and nothing is written.
//
// A level-up has a short moment of its own, drawn only: the fill runs from the points held before up
// to full, then a flourish of hearts rises from it and fades. The texts show the update's outcome at
// once, nothing waits for the moment and nothing is stored by it; a new update ends it.
class AffectionBar : public platform::Clip {
 public:
  // A boy's keys and needs (the save's table of the boys' progress) with his bar's symbol.
  struct Member : BoyProgress {
    std::string symbol;
  };
  // The four bars, Boy1 to Boy4.
  static const std::vector<Member>& members();
  // The bar of boy 1 to 4.
  static const Member& of(int boy);

  // What one update shows, and whether it raised the level.
  struct Outcome {
    enum class Kind { Below, LevelUp, Cap, OutOfRange } kind;
    int64_t shown;  // the total shown before "/" (the need after a level-up, at the cap)
    int need;       // the need shown after "/" (0 when the level is out of range)
    int64_t level;  // the level read
  };
  // The update's rule on a store: reads the boy's points and level, and below the cap stores the
  // new points (and level) with one flush. Nothing is written at the cap or outside 1..cap.
  static Outcome apply(const Member& member, platform::Store& store, int64_t award);

  // A bar of one member; registers its update on frame 2.
  explicit AffectionBar(const Member& member);

  // The level-up moment: the fill's run to full, then the hearts, one every kHeartGap frames, each
  // rising for kHeartFrames.
  static constexpr const char* kHeartSymbol = "好感度_ハート";
  static constexpr int kFillFrames = 10;
  static constexpr int kHeartCount = 7;
  static constexpr int kHeartGap = 2;
  static constexpr int kHeartFrames = 24;
  static constexpr int kMomentFrames = kFillFrames + (kHeartCount - 1) * kHeartGap + kHeartFrames;

  int exp = 0;        // the award the next update adds; set by the host only
  bool flag = false;  // true once an update of this bar raised the level

  const Member& member() const { return member_; }

  // Runs a replay's update now when the bar still waits on frame 1 for it; once the bar stands on
  // frame 2 it does nothing, so a replay's award is applied once.
  void settle();

 private:
  // Frame 2: the update, shown on the fill and the two texts.
  void update();
  // The level-up moment: started from the fill's share before the update, run a frame at a time,
  // ended with the hearts gone and the fill full.
  void startMoment(double from);
  void momentStep();
  void endMoment();

  const Member& member_;
  int momentTick_ = -1;  // frames into the moment; -1 when none plays
  double fillFrom_ = 0;
  std::vector<platform::Handle<platform::Clip>> hearts_;
};

}  // namespace game
