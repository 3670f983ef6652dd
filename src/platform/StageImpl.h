// The stage's private bookkeeping, shared by the runtime's own files (Stage, Clip, Timer, ClipTree).
//
// Game code never includes this. It holds the listener lists, the running timers, the queue of posted
// work, the clips waiting to be freed and the state of the one touch point.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clip.h"
#include "platform/Stage.h"

namespace platform {

// A touch listener registered on one clip.
struct Clip::TouchListener {
  TouchType type;
  std::string tag;
  TouchHandler handler;
  bool removed = false;
};

// Everything the stage tracks besides the tree itself. Listener lists hold shared entries so that a
// dispatch can walk a copy of the list while handlers add and remove entries: a removed entry is
// flagged at once and skipped by any walk still holding it.
struct Stage::Impl {
  // A per-frame, stage-release or application listener of one clip.
  struct Listener {
    Clip* owner = nullptr;
    std::string tag;
    std::function<void()> handler;  // per-frame and application listeners
    TouchHandler touchHandler;      // stage-release listeners
    bool removed = false;
  };
  using ListenerList = std::vector<std::shared_ptr<Listener>>;

  ListenerList enterFrame;
  ListenerList stageRelease;
  std::array<ListenerList, kAppEventCount> app;  // indexed by AppEvent

  // Running timers by due time, then by the order they were started (ties in due time fire in
  // that order): the first entry is always the next to fire.
  struct TimerKey {
    int64_t dueMs;
    uint64_t started;  // the start's sequence number
    auto operator<=>(const TimerKey&) const = default;
  };
  std::map<TimerKey, Timer*> timers;
  uint64_t timerStarts = 0;  // sequence numbers handed to starts so far

  // Work for the start of the next tick. Guarded: audio and service callbacks may post from their
  // own threads.
  std::mutex postedMutex;
  std::deque<std::function<void()>> posted;

  // Discarded clips, kept alive until the end of the tick so handlers can return through them.
  std::vector<std::unique_ptr<Clip>> graveyard;

  bool inTick = false;
  bool inWalk = false;  // the tick's timeline step is running
  bool tearingDown = false;

  // The touch point: the clip chain that took the press, hit clip first.
  std::vector<ClipId> pressChain;

  // The focused input field.
  ClipId focusOwner;
  std::string focusField;

  // Scratch buffers reused every tick.
  std::vector<Clip*> walk;
  ListenerList snapshot;

  // Finds a live listener of an owner and tag in a list, or nullptr.
  static Listener* find(const ListenerList& list, const Clip* owner, std::string_view tag);
  // Adds a listener unless the owner already has one of that tag.
  static void add(ListenerList& list, Clip* owner, std::string tag, std::function<void()> handler,
                  TouchHandler touchHandler);
  // Flags and drops a listener of an owner and tag.
  static void remove(ListenerList& list, const Clip* owner, std::string_view tag);
  // Flags and drops every listener whose owner has been discarded.
  static void dropDiscarded(ListenerList& list);
};

}  // namespace platform
