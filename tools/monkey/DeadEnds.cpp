// The dead-end search's walks.
#include "monkey/DeadEnds.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "monkey/Child.h"
#include "monkey/RandomPlayer.h"
#include "monkey/Rng.h"
#include "monkey/Screen.h"

namespace monkey {

namespace {

// The name a walk types into an empty field: what a player enters to go on.
constexpr const char* kName = "はな";
// A walk's waits between taps, in ms.
constexpr int64_t kMinWaitMs = 100, kMaxWaitMs = 2500;
// Exit codes of a walk.
constexpr int kReached = 0, kNotReached = 1, kFailed = 3;

// The next entry of a walk after a tap (a wait), or of a walk about to tap.
Entry walkStep(Session& session, Rng& rng, bool tapNext) {
  frontend::HeadlessApp& app = session.app();
  if (!app.stage().active()) return Entry::of("activate");
  if (app.video().showing()) return Entry::of("video finish");
  if (!tapNext) return Entry::of("wait " + std::to_string(rng.range(kMinWaitMs, kMaxWaitMs)));
  const Screen screen = look(app);
  std::vector<std::string> options;
  for (const TapTarget& t : screen.taps) {
    if (t.active) options.push_back("tap " + t.name);
  }
  for (const std::string& field : screen.emptyFields) options.push_back("type " + field + " " + kName);
  if (!options.empty()) return Entry::of(rng.pick(options));
  // Nothing takes a tap by name: a point of the screen, then anything shown.
  if (!screen.taps.empty() && rng.chance(0.5)) return Entry::of("tap " + rng.pick(screen.taps).name);
  for (int tries = 0; tries < 20; ++tries) {
    const platform::Point p{std::round(rng.real(screen.visible.x, screen.visible.x + screen.visible.w)),
                            std::round(rng.real(screen.visible.y, screen.visible.y + screen.visible.h))};
    if (screen.touchable(p)) return Entry::of("tap " + coordinate(p.x) + " " + coordinate(p.y));
  }
  return Entry::of("wait 2000");
}

}  // namespace

SearchResult searchFloor(Session& session, uint64_t seed, const SearchBounds& bounds,
                         const std::string& scratch, double frameBudgetMs) {
  SearchResult result;
  if (floorUsable(session.app())) {
    result.reached = true;
    return result;
  }
  const std::string walkPath = scratch + "/walk.txt";
  const std::string failurePath = scratch + "/walk-failure.txt";
  // Every step waits at most kMaxWaitMs: its frames, at the budget each, and a few seconds of slack.
  const double limit = 10 + bounds.steps * (1 + kMaxWaitMs * 30.0 / 1000 * frameBudgetMs / 1000);
  for (int w = 0; w < bounds.walks; ++w) {
    ++result.walksTried;
    std::remove(failurePath.c_str());
    const ChildEnd end = runChild(
        [&]() {
          session.app().store().forgetFileAfterFork();
          JournalWriter journal(walkPath);
          Rng rng(Rng::derive(seed, "walk " + std::to_string(w)));
          for (int step = 0; step < 2 * bounds.steps; ++step) {
            const Entry entry = walkStep(session, rng, step % 2 == 0);
            journal.append(entry);
            if (std::optional<Failure> f = session.step(entry)) {
              std::ofstream(failurePath) << f->serialize() << "\n";
              return kFailed;
            }
            if (floorUsable(session.app())) return kReached;
          }
          return kNotReached;
        },
        ChildExit::Quick, scratch + "/walk-errors.txt", after(limit));
    if (end.exited && end.code == kReached) {
      result.reached = true;
      return result;
    }
    if (end.exited && end.code == kNotReached) continue;
    // The walk ran into a failure: the walk's entries reproduce it after the state's play.
    result.walk = readJournal(walkPath);
    if (end.exited && end.code == kFailed) {
      std::ifstream in(failurePath);
      std::string line;
      std::getline(in, line);
      result.failure = Failure::deserialize(line);
    } else if (end.timedOut) {
      result.failure = Failure{"hang", "",
                               "a walk of the dead-end search passed its time (" +
                                   std::to_string(static_cast<int>(limit)) + " s)"};
    } else {
      result.failure = deathOf(end);
    }
    if (!result.failure) {
      result.failure =
          Failure{"crash", "exit " + std::to_string(end.code),
                  "a walk of the dead-end search ended with exit code " + std::to_string(end.code)};
    }
    return result;
  }
  return result;
}

}  // namespace monkey
