// The floor's walking actors: what customers and visiting boys have in common.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Clip.h"

namespace game {

class ShopFloor;

// A Customer or a VisitingBoy: a clip on the shop floor with its art `app` (labels "lm" walking and
// "ls" standing; horizontal scale 1 faces left, -1 right) and its hit box `hitMc`. It owns its
// velocity, its wander phase and its set of running per-frame steps, which run once a frame in the
// order they were started; a step started during a frame first runs on the next one. It also owns
// its swipe listener (`appClick`, on touch moves over any drawn part of it). The walk-in and the
// wander are the same for both kinds; the kinds add their own steps and swipe handling.
class FloorActor : public platform::Clip {
 public:
  // The per-frame steps an actor may run. `moveStage3` is the boy's approach or the customer's
  // walk-off; `moveStage4` and `hitFruit` are the customer's pull and counter test.
  enum class Step { moveStage, moveStage2, moveStage3, moveStage4, hitFruit };

  double moveX = 1;  // pixels per frame
  double moveY = 1;
  int count = 0;  // frames left in the current wander phase

  // Freezes the actor when the floor saves and pauses.
  virtual void Pause() = 0;
  // Brings it back when the floor resumes.
  virtual void unPause() = 0;
  // Takes the actor off the floor for good.
  virtual void Endm2() = 0;

  // True while the step runs.
  bool running(Step step) const;
  // True while any step runs.
  bool anyStepRunning() const { return !steps_.empty(); }
  // True while the swipe listener is on.
  bool listening() const { return hasTouch(platform::TouchType::Move); }

 protected:
  // Actors are made by the runtime for their symbols.
  FloorActor();

  // The floor the actor walks on (its container), or nullptr once it has left.
  ShopFloor* floor() const;

  // Starts a step at the end of the running order; a running step keeps its place.
  void startStep(Step step);
  // Stops a step; stopping one that is not running changes nothing.
  void stopStep(Step step);
  // Runs one frame of a step.
  virtual void runStep(Step step) = 0;

  // The swipe handler.
  virtual void appClick() = 0;
  // Turns the swipe listener on or off.
  void listen(bool on);

  // One frame of the walk-in: 5 px left until the actor is left of endX, then the wander.
  void walkIn(double endX);
  // One frame of the wander: random walking and standing inside the floor's bounds.
  void wander();

  // Turns the art: +1 faces left, -1 faces right.
  void face(double direction);
  // True when the art faces right.
  bool facingRight() const;
  // Shows the art's walking ("lm") or standing ("ls") pose.
  void pose(std::string_view label);
  platform::Clip* art() const { return child("app"); }

  // A uniform draw in [0, 1) from the app's one random source.
  double random() const;

  // Starts the per-frame run of the steps once the actor is on the stage.
  void onCreated() override;

 private:
  struct Running {
    Step step;
    uint32_t serial;  // tells a restarted step from the one a frame's walk began with
  };
  // Runs every step that was running when the frame began, in start order.
  void runSteps();

  std::vector<Running> steps_;
  std::vector<Running> walk_;
  uint32_t nextSerial_ = 1;
};

}  // namespace game
