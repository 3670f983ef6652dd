// Customers: set-up, swipe, pull, counter test, walk-off, pause and removal.
#include "game/floor/Customer.h"

#include <algorithm>

#include "game/floor/ShopFloor.h"

namespace game {

void Customer::setUpKind() {
  poji = 100 * (1 + static_cast<int>(random() * 6));
}

void Customer::runKindStep(Step step) {
  switch (step) {
    case Step::moveStage:
    case Step::moveStage2:
      break;  // run by every actor
    case Step::moveStage3:
      walkOff();
      break;
    case Step::moveStage4:
      moveStage4();
      break;
    case Step::hitFruit:
      hitFruit();
      break;
  }
}

void Customer::appClick() {
  // One swipe per customer, taken whatever the floor is doing (a rush included). A walk-in under way
  // goes on beside the pull.
  stopStep(Step::moveStage2);
  listen(false);
  startStep(Step::moveStage4);
  startStep(Step::hitFruit);
}

void Customer::moveStage4() {
  ShopFloor* f = floor();
  platform::Clip* counter = f != nullptr ? f->counter() : nullptr;
  if (counter == nullptr) return;
  // Dragged backwards: it faces away from the counter.
  face(counter->x < x ? -1 : 1);
  approach({counter->x, counter->y}, 6, false);
}

void Customer::hitFruit() {
  ShopFloor* f = floor();
  platform::Clip* counter = f != nullptr ? f->counter() : nullptr;
  if (counter == nullptr || !hitBoxMeets(*counter)) return;
  f->coinSet();
  f->countServed();
  paid = true;
  startStep(Step::moveStage3);
  stopStep(Step::moveStage4);
  stopStep(Step::hitFruit);
}

void Customer::walkOff() {
  pose("lm");
  if (facingRight()) face(1);
  platform::Clip* a = art();
  if (a == nullptr) return;
  if (a->x >= -600) {
    a->x -= 10;
  } else {
    stopStep(Step::moveStage3);
    Endm2();
  }
}

void Customer::Pause() {
  visible = false;
  FloorActor::Pause();
}

void Customer::unPause() {
  visible = true;
  if (paid) {
    // It has paid already: it goes on walking off and takes no second swipe.
    startStep(Step::moveStage3);
    return;
  }
  FloorActor::unPause();
}

}  // namespace game
