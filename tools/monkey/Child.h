// Child processes: running part of the monkey in a fork, with a time limit, and telling how it died.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "monkey/Play.h"

namespace monkey {

// How a child ended.
struct ChildEnd {
  bool exited = false;    // it returned a code (else a signal ended it)
  int code = 0;           // its exit code
  int signal = 0;         // the signal that ended it
  bool timedOut = false;  // it was killed for passing its time
  std::string errors;     // what it wrote on standard error (when captured)
};

// How a child ends its run: _exit skips every exit handler (a copy of a running game that must not
// tear anything of its parent down), exit runs them (and with them the leak check of a sanitizer
// build).
enum class ChildExit { Quick, Clean };

// Runs body in a forked child, which ends with body's result as its exit code, and waits for it.
// The child's standard error goes to errorsPath (read back into ChildEnd::errors) unless the path is
// empty. expired is asked every few milliseconds whether the child has run too long; when it says so
// the child is killed. Standard output and error are flushed before the fork.
ChildEnd runChild(const std::function<int()>& body, ChildExit how, const std::string& errorsPath,
                  const std::function<bool()>& expired);

// A time limit for runChild: true once seconds have passed since the call that made it.
std::function<bool()> after(double seconds);

// The failure a child's death shows, if it shows one: a sanitizer's report on its standard error, or
// a signal. nullopt for a child that exited by itself without a report.
std::optional<Failure> deathOf(const ChildEnd& end);

// Milliseconds of a steady clock.
int64_t steadyMs();

// What a child shares with its parent while it plays, in memory both processes map: the deadline of
// what it does now (0 between actions) and its counts so far.
struct Heartbeat {
  std::atomic<int64_t> deadlineMs{0};
  std::atomic<int64_t> actions{0};
  std::atomic<int64_t> playedMs{0};
  std::atomic<int64_t> launches{0};
  std::atomic<int64_t> searches{0};
  std::atomic<int64_t> beatMs{0};  // the last time it finished something

  // True when the child has passed the deadline of what it does, or (between actions) has shown
  // nothing for idleMs.
  bool overdue(int64_t idleMs) const;
};

// A heartbeat in anonymous shared memory, mapped before the fork and unmapped with this object.
class SharedHeartbeat {
 public:
  SharedHeartbeat();
  ~SharedHeartbeat();
  SharedHeartbeat(const SharedHeartbeat&) = delete;
  SharedHeartbeat& operator=(const SharedHeartbeat&) = delete;
  Heartbeat* operator->() const { return beat_; }
  Heartbeat& operator*() const { return *beat_; }

 private:
  Heartbeat* beat_;
};

// The real time one entry may take: the slack, and frameBudgetMs for each frame it runs.
int64_t actionBudgetMs(const Entry& entry, double frameBudgetMs, double slackSeconds);
// The real time a dead-end search of these bounds may take: every walk at its own limit.
int64_t searchBudgetMs(int walks, int steps, double frameBudgetMs);
// The message of a hang at an entry.
std::string hangMessage(const Entry& entry, double frameBudgetMs, double slackSeconds);

}  // namespace monkey
