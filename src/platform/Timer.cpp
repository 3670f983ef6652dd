// Timers: periods of run time counted against the stage's clock, fired by the stage's tick.
#include "platform/Timer.h"

#include <algorithm>

#include "platform/Defect.h"
#include "platform/StageImpl.h"

namespace platform {

namespace {

// A period never shorter than 1 ms, so a zero period cannot fire without end within one tick.
int64_t effectivePeriod(int64_t periodMs) {
  return std::max<int64_t>(periodMs, 1);
}

}  // namespace

Timer::Timer(Clip& owner, int64_t periodMs, int repeatCount)
    : owner_(owner.id()), periodMs_(periodMs), repeatCount_(repeatCount) {}

Timer::~Timer() {
  *alive_ = false;
  // Only a registered timer touches its stage: the stage unregisters every timer when it goes, so a
  // timer that outlives its stage never reaches it.
  unregister();
}

void Timer::unregister() {
  if (registered_ && stage_) stage_->impl_->timers.erase({nextDueMs_, startSeq_});
  registered_ = false;
}

void Timer::start() {
  if (running_) return;  // a running timer keeps its phase
  Clip* owner = resolveClip(owner_);
  if (!owner) return;  // the owner is gone: the timer never fires again
  if (!owner->stage_) {
    reportDefect("Timer started before its clip is on the stage: start it in onCreated() or a frame script");
    return;
  }
  stage_ = owner->stage_;
  running_ = true;
  nextDueMs_ = stage_->clock().runMs() + effectivePeriod(periodMs_);
  if (!registered_) {
    startSeq_ = stage_->impl_->timerStarts++;
    stage_->impl_->timers.emplace(Stage::Impl::TimerKey{nextDueMs_, startSeq_}, this);
    registered_ = true;
  }
}

void Timer::stop() {
  running_ = false;
  unregister();
}

void Timer::reset() {
  stop();
  count_ = 0;
}

void Timer::fire() {
  ++count_;
  // The next tick takes its place in the due order, keeping the timer's rank among ties. A firing
  // timer is the first in the order; its next tick usually goes last, where the insertion is tried
  // first, so a frame's firings cost the same however many timers run.
  auto& timers = stage_->impl_->timers;
  auto entry = timers.extract(timers.begin());
  nextDueMs_ += effectivePeriod(periodMs_);
  entry.key() = {nextDueMs_, startSeq_};
  timers.insert(timers.end(), std::move(entry));
  const bool complete = repeatCount_ > 0 && count_ >= repeatCount_;
  if (complete) stop();

  // The handlers may stop, restart or even destroy this timer; copies keep them alive meanwhile.
  const std::shared_ptr<bool> alive = alive_;
  if (onTick_) {
    std::function<void()> tick = onTick_;
    tick();
  }
  if (complete && *alive && resolveClip(owner_) && onComplete_) {
    std::function<void()> done = onComplete_;
    done();
  }
}

}  // namespace platform
