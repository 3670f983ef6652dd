// A customer of the food truck.
#pragma once

#include "game/floor/FloorActor.h"

namespace game {

// A Customer (`kare1Mc` or `kare2Mc`, two looks of one behaviour). It walks in from the right to its
// own end x `poji`, wanders in front of the truck and takes one swipe: it is pulled to the counter
// `dBox`, pays through a coin pop on contact and walks off the floor. It owns whether it has paid, so
// that a customer who paid and was then paused walks off on resume instead of paying again.
class Customer : public FloorActor {
 public:
  // A customer before its set-up.
  Customer() = default;

  int poji = 0;       // the x where its walk-in ends: 100 to 600
  bool paid = false;  // it has reached the counter and paid

  // Hides it, stops its swipe listener and every step but the counter test.
  void Pause() override;
  // Shows it again: a paid customer walks on off the floor, any other listens and walks in if idle.
  void unPause() override;

 protected:
  // Draws its end x.
  void setUpKind() override;
  double walkInEnd() const override { return poji; }
  // Runs one frame of the pull, the counter test or the walk-off.
  void runKindStep(Step step) override;
  // A swipe: the pull to the counter and the counter test, once.
  void appClick() override;

 private:
  // One frame of the pull towards the counter.
  void moveStage4();
  // One frame of the counter test: on contact, pay and walk off.
  void hitFruit();
  // One frame of the walk-off: the art walks out of the picture, then the customer leaves.
  void walkOff();
};

}  // namespace game
