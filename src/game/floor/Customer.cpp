// Customers: set-up, swipe, pull, counter test, walk-off, pause and removal.
#include "game/floor/Customer.h"

#include <algorithm>

#include "game/floor/ShopFloor.h"

namespace game {

Customer::Customer() {
  frameScript(1, [this] { setUp(); });
}

void Customer::setUp() {
  stop();
  moveX = 1;
  moveY = 1;
  count = 0;
  poji = 100 * (1 + static_cast<int>(random() * 6));
  startStep(Step::moveStage);
  listen(true);
}

void Customer::runStep(Step step) {
  switch (step) {
    case Step::moveStage:
      walkIn(poji);
      break;
    case Step::moveStage2:
      wander();
      break;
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
  platform::Clip* counter = f != nullptr ? f->dBox.get() : nullptr;
  if (counter == nullptr) return;
  // Dragged backwards: it faces away from the counter.
  face(counter->x < x ? -1 : 1);
  x -= (x - counter->x) / 6;
  y -= (y - counter->y) / 6;
}

void Customer::hitFruit() {
  ShopFloor* f = floor();
  platform::Clip* counter = f != nullptr ? f->dBox.get() : nullptr;
  platform::Clip* counterBox = counter != nullptr ? counter->child("hitMc") : nullptr;
  platform::Clip* ownBox = child("hitMc");
  if (counterBox == nullptr || ownBox == nullptr) return;
  auto a = counterBox->stageBounds();
  auto b = ownBox->stageBounds();
  if (!a || !b) return;
  const bool overlap = a->x < b->x + b->w && b->x < a->x + a->w && a->y < b->y + b->h && b->y < a->y + a->h;
  if (!overlap) return;
  f->coinSet();
  f->cp += 1;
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
  listen(false);
  stopStep(Step::moveStage);
  stopStep(Step::moveStage2);
  stopStep(Step::moveStage3);
  stopStep(Step::moveStage4);
}

void Customer::unPause() {
  visible = true;
  if (paid) {
    // It has paid already: it goes on walking off and takes no second swipe.
    startStep(Step::moveStage3);
    return;
  }
  listen(true);
  if (!anyStepRunning()) startStep(Step::moveStage);
}

void Customer::Endm2() {
  if (ShopFloor* f = floor()) f->removeActor(this);
  discard();
}

}  // namespace game
