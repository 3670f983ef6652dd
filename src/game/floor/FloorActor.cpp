// What customers and visiting boys share: set-up, steps, walk-in, wander, approach, hit test, pause,
// resume and the way off the floor.
#include "game/floor/FloorActor.h"

#include <algorithm>
#include <cmath>

#include "game/floor/ShopFloor.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/Stage.h"

namespace game {

namespace {

// The floor's bounds for the wander, tested after each move.
constexpr double kLeft = 50, kRight = 590, kTop = 550, kBottom = 750;

}  // namespace

FloorActor::FloorActor() {
  frameScript(1, [this] { setUp(); });
}

void FloorActor::setUp() {
  stop();
  moveX = 1;
  moveY = 1;
  count = 0;
  setUpKind();
  startStep(Step::moveStage);
  listen(true);
  // Made while the floor is paused (an arrival counted on a resume, a floor entered in the
  // background): it waits, frozen, for the floor's resume like the rest of the crowd.
  if (ShopFloor* f = floor(); f != nullptr && f->paused()) Pause();
}

void FloorActor::runStep(Step step) {
  switch (step) {
    case Step::moveStage:
      walkIn(walkInEnd());
      break;
    case Step::moveStage2:
      wander();
      break;
    default:
      runKindStep(step);
      break;
  }
}

void FloorActor::Pause() {
  listen(false);
  for (Step step : {Step::moveStage, Step::moveStage2, Step::moveStage3, Step::moveStage4}) stopStep(step);
}

void FloorActor::unPause() {
  listen(true);
  if (!anyStepRunning()) startStep(Step::moveStage);
}

void FloorActor::Endm2() {
  if (ShopFloor* f = floor()) f->removeActor(this);
  discard();
}

void FloorActor::approach(platform::Point target, double divisor, bool wholePixels) {
  double dx = x - target.x;
  double dy = y - target.y;
  if (wholePixels) {
    dx = std::trunc(dx);
    dy = std::trunc(dy);
  }
  x -= dx / divisor;
  y -= dy / divisor;
}

bool FloorActor::hitBoxMeets(const platform::Clip& other) const {
  const platform::Clip* otherBox = other.instance("hitMc");
  const platform::Clip* ownBox = instance("hitMc");
  if (otherBox == nullptr || ownBox == nullptr) return false;
  auto a = otherBox->stageBounds();
  auto b = ownBox->stageBounds();
  if (!a || !b) return false;
  return a->x < b->x + b->w && b->x < a->x + a->w && a->y < b->y + b->h && b->y < a->y + a->h;
}

void FloorActor::onCreated() {
  addEnterFrame("steps", [this] { runSteps(); });
}

ShopFloor* FloorActor::floor() const {
  return dynamic_cast<ShopFloor*>(parent());
}

bool FloorActor::running(Step step) const {
  return std::any_of(steps_.begin(), steps_.end(), [&](const Running& r) { return r.step == step; });
}

void FloorActor::startStep(Step step) {
  if (running(step)) return;
  steps_.push_back({step, nextSerial_++});
}

void FloorActor::stopStep(Step step) {
  std::erase_if(steps_, [&](const Running& r) { return r.step == step; });
}

void FloorActor::runSteps() {
  walk_ = steps_;
  for (const Running& r : walk_) {
    if (discarded()) return;  // a step may take the actor off the floor
    // Skip a step stopped earlier in this frame, or stopped and started again (it waits a frame).
    bool still = std::any_of(steps_.begin(), steps_.end(),
                             [&](const Running& s) { return s.step == r.step && s.serial == r.serial; });
    if (still) runStep(r.step);
  }
}

void FloorActor::listen(bool on) {
  if (on) {
    addTouch(platform::TouchType::Move, "appClick", [this](const platform::TouchEvent&) { appClick(); });
  } else {
    removeTouch(platform::TouchType::Move, "appClick");
  }
}

void FloorActor::walkIn(double endX) {
  count = 100;
  face(1);
  pose("lm");
  moveX = -5;
  x -= 5;
  if (x < endX) {
    moveX = -1;
    stopStep(Step::moveStage);
    startStep(Step::moveStage2);
  }
}

void FloorActor::wander() {
  // A vertical direction for a walking phase: down, up or level.
  auto drawVertical = [this] {
    const int v = static_cast<int>(random() * 3 + 1);
    return v == 1 ? 1.0 : v == 2 ? -1.0 : 0.0;
  };
  if (count > 0) {
    --count;
  } else {
    const int n = static_cast<int>(random() * 100);
    if (n > 60) {
      count = 100;
      face(-1);
      pose("lm");
      moveX = 1;
      moveY = drawVertical();
    } else if (n > 30) {
      count = 100;
      face(1);
      pose("lm");
      moveX = -1;
      moveY = drawVertical();
    } else {
      count = 60;
      pose("ls");
      moveX = 0;
      moveY = 0;
    }
  }
  x += moveX;
  y += moveY;
  if (x > kRight && moveX > 0) {
    moveX = -moveX;
    face(1);
  } else if (x < kLeft && moveX < 0) {
    moveX = -moveX;
    face(-1);
  }
  if (y > kBottom && moveY > 0) {
    moveY = -moveY;
  } else if (y < kTop && moveY < 0) {
    moveY = -moveY;
  }
}

void FloorActor::face(double direction) {
  if (platform::Clip* a = art()) a->scaleX = direction;
}

bool FloorActor::facingRight() const {
  platform::Clip* a = art();
  return a != nullptr && a->scaleX < 0;
}

void FloorActor::pose(std::string_view label) {
  if (platform::Clip* a = art()) a->gotoAndStop(label);
}

double FloorActor::random() const {
  platform::Random* source = stage().services().random;
  return source != nullptr ? source->next() : 0.0;
}

}  // namespace game
