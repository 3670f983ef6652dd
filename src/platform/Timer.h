// Timers: one-shot and repeating, period in milliseconds of run time.
//
// A timer belongs to a clip and may be a plain member of the clip's class. It fires only while its
// owner is in the tree: discarding the owner stops it for good. Starting a running timer does nothing
// (its phase is kept). Several ticks may fall into one frame; they all fire, in time order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Clip.h"

namespace platform {

class Timer {
 public:
  // repeatCount 0 repeats for ever; N stops after the N-th tick and then calls onComplete.
  Timer(Clip& owner, int64_t periodMs, int repeatCount = 0);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void onTick(std::function<void()> handler) { onTick_ = std::move(handler); }
  void onComplete(std::function<void()> handler) { onComplete_ = std::move(handler); }

  // Starts counting a period from now; no-op while running.
  void start();
  // Stops; the count is kept, a later start begins a whole new period.
  void stop();
  // Stops and sets the count back to 0.
  void reset();
  bool running() const { return running_; }
  int currentCount() const { return count_; }
  int64_t periodMs() const { return periodMs_; }
  void setPeriodMs(int64_t periodMs) { periodMs_ = periodMs; }

 private:
  friend class Stage;
  // Runs one due tick of the first timer in the stage's due order: counts it, schedules the next,
  // calls the handlers.
  void fire();
  // Takes the timer off the stage's due order.
  void unregister();

  ClipId owner_;
  Stage* stage_ = nullptr;  // the owner's stage once started; used only while registered_
  int64_t periodMs_;
  int repeatCount_;
  int count_ = 0;
  bool running_ = false;
  bool registered_ = false;  // on the stage's list of running timers
  int64_t nextDueMs_ = 0;
  uint64_t startSeq_ = 0;  // its place among same-time timers: the order of their starts
  std::function<void()> onTick_;
  std::function<void()> onComplete_;
  // False once the timer is destroyed, so a tick whose handler destroyed it knows to stop there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
