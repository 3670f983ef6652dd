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
// its swipe listener (`appClick`, on touch moves over any drawn part of it). What both kinds do is
// here: the set-up of frame 1 and the walk-in to the kind's end x, the wander, the pause and resume of
// the steps and the listener, the approach to a point, the hit-box test and the way off the floor.
// The kinds add their own steps, their swipe handling and what they keep.
class FloorActor : public platform::Clip {
 public:
  // The per-frame steps an actor may run. `moveStage3` is the boy's approach or the customer's
  // walk-off; `moveStage4` and `hitFruit` are the customer's pull and counter test.
  enum class Step { moveStage, moveStage2, moveStage3, moveStage4, hitFruit };

  double moveX = 1;  // horizontal pixels per frame
  double moveY = 1;  // vertical pixels per frame
  int count = 0;     // frames left in the current wander phase

  // Freezes the actor when the floor saves and pauses: no swipes, no walking (a counter test goes on).
  virtual void Pause();
  // Brings it back when the floor resumes: it listens again and walks in if no step runs.
  virtual void unPause();
  // Takes the actor out of `fruitMcList` and off the floor for good.
  virtual void Endm2();

  // True while the step runs.
  bool running(Step step) const;
  // True while any step runs.
  bool anyStepRunning() const { return !steps_.empty(); }
  // True while the swipe listener is on.
  bool listening() const { return hasTouch(platform::TouchType::Move); }

 protected:
  // Actors are made by the runtime for their symbols; registers the set-up on frame 1.
  FloorActor();

  // The floor the actor walks on (its container), or nullptr once it has left.
  ShopFloor* floor() const;

  // The kind's own part of the set-up, run on frame 1 before the walk-in starts.
  virtual void setUpKind() {}
  // The x where the walk-in ends.
  virtual double walkInEnd() const = 0;
  // Runs one frame of one of the kind's own steps (the walk-in and the wander are run here).
  virtual void runKindStep(Step step) = 0;

  // Starts a step at the end of the running order; a running step keeps its place.
  void startStep(Step step);
  // Stops a step; stopping one that is not running changes nothing.
  void stopStep(Step step);
  // The swipe handler.
  virtual void appClick() = 0;
  // Turns the swipe listener on or off.
  void listen(bool on);

  // One frame of an approach to a point: a 1/divisor part of the distance left on each axis, the
  // distance cut to whole pixels first when `wholePixels`.
  void approach(platform::Point target, double divisor, bool wholePixels);
  // True when its hit box `hitMc` overlaps the hit box `hitMc` of another clip (the counter).
  bool hitBoxMeets(const platform::Clip& other) const;

  // Turns the art: +1 faces left, -1 faces right.
  void face(double direction);
  // True when the art faces right.
  bool facingRight() const;
  // Shows the art's walking ("lm") or standing ("ls") pose.
  void pose(std::string_view label);
  platform::Clip* art() const { return instance("app"); }

  // A uniform draw in [0, 1) from the app's one random source.
  double random() const;

  // Starts the per-frame run of the steps once the actor is on the stage.
  void onCreated() override;

 private:
  // Frame 1: halt, speed 1 on both axes, no wander phase, the kind's own set-up, then the walk-in
  // and the swipe listener.
  void setUp();
  // Runs one frame of a step.
  void runStep(Step step);
  // One frame of the walk-in: 5 px left until the actor is left of its end x, then the wander.
  void walkIn(double endX);
  // One frame of the wander: random walking and standing inside the floor's bounds.
  void wander();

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
