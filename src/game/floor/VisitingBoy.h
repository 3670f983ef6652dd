// The boys who visit the food truck.
#pragma once

#include <string_view>

#include "game/floor/FloorActor.h"

namespace game {

// One row of the table of visiting boys.
struct BoyRow {
  int number;                   // 1 to 4
  std::string_view symbol;      // his floor actor, `k1Mc` to `k4Mc`
  std::string_view art;         // the actor's art `app`, with the poses "lm" and "ls"
  std::string_view levelKey;    // `k1lev` to `k4lev`
  std::string_view storyLabel;  // AppRoot label of his level stories, for a first meeting
  std::string_view visitLabel;  // AppRoot label of his visit screen
};

// A VisitingBoy (`k1Mc` to `k4Mc`, one behaviour with a row per boy). He walks in to x 320 and wanders
// until he is swiped (outside a customer rush); the swipe saves and leaves the floor, and he walks to
// the point (280, 480), where he takes AppRoot to his first meeting (never met: his level key becomes
// 1, flushed before the move) or to his visit screen. He owns the level he read when he appeared.
class VisitingBoy : public FloorActor {
 public:
  // A visiting boy of one row of the table.
  explicit VisitingBoy(const BoyRow& boy);

  // The four boys, Boy1 to Boy4.
  static const BoyRow& row(int number);
  static constexpr int kBoys = 4;

  const BoyRow& boy() const { return boy_; }
  int level = 0;  // his level key as read at creation

  // Clears the floor's `cflag`, leaves `fruitMcList` and the floor.
  void Endm2() override;

 protected:
  // Reads his level and raises the floor's `cflag`.
  void setUpKind() override;
  double walkInEnd() const override;
  // Runs one frame of his approach.
  void runKindStep(Step step) override;
  // A swipe outside a rush: the floor saves and is left, and he walks to the meeting point.
  void appClick() override;

 private:
  // One frame of the approach to (280, 480); on arrival, the road to his screen.
  void moveStage3();
  // Takes AppRoot to his first meeting or his visit screen.
  void arrive();

  const BoyRow& boy_;
};

}  // namespace game
