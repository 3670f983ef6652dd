// Replays in children, and the shrinking of failing plays.
#include "monkey/Replay.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "monkey/Child.h"
#include "monkey/Session.h"

namespace monkey {

namespace {

// Exit codes of a replay child.
constexpr int kClean = 0, kFailed = 10;

}  // namespace

// The parent learns the outcome from how the child ends: late means a hang, a death is read by
// deathOf, kFailed means a failure line waits in failure.txt, and kClean leaves the result empty.
std::optional<Failure> replay(const Play& play, const ReplayOptions& options) {
  namespace fs = std::filesystem;
  // The parent's process id names the folder, so replays run by different processes can share one
  // scratch folder. What an earlier process with the same id left there is cleared first.
  const fs::path dir = fs::path(options.scratch) / ("replay-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "search");
  const std::string failurePath = (dir / "failure.txt").string();
  // The child tells, entry by entry, by when it must be done; it is killed when it is late.
  SharedHeartbeat beat;
  Heartbeat& b = *beat;
  // Stands in for the entry in the hang message when the child is late before its first entry.
  Entry hanging;
  const ChildEnd end = runChild(
      [&]() {
        std::optional<Failure> failure;
        {
          // The inner scope destroys the session before the exit code is returned, so its teardown
          // still runs under the last deadline set inside.
          Session session(options.device, dir.string());
          b.deadlineMs = steadyMs() + static_cast<int64_t>(options.actionSlackSeconds * 1000);
          failure = session.start();
          for (size_t i = 0; !failure && i < play.size(); ++i) {
            b.deadlineMs =
                steadyMs() + actionBudgetMs(play[i], options.frameBudgetMs, options.actionSlackSeconds);
            // Counted from 1 and set before the step, so a hang in play[2] leaves 3 here, and 0
            // means the start never finished.
            b.actions = static_cast<int64_t>(i + 1);
            failure = session.step(play[i]);
          }
          // Searched only after a clean play, so a dead end never hides an earlier failure.
          if (!failure && options.searchAtEnd) {
            b.deadlineMs = steadyMs() +
                           searchBudgetMs(options.bounds.walks, options.bounds.steps, options.frameBudgetMs);
            const SearchResult found = searchFloor(session, options.searchSeed, options.bounds,
                                                   (dir / "search").string(), options.frameBudgetMs);
            if (found.failure) {
              failure = found.failure;
            } else if (!found.reached) {
              failure = Failure{"deadend", "", "no walk of taps reaches the shop floor"};
            }
          }
        }
        b.deadlineMs = steadyMs() + static_cast<int64_t>(options.actionSlackSeconds * 1000);
        if (!failure) return kClean;
        // The temporary stream closes at the end of this statement, so the line is written before
        // the exit code sends the parent to read it.
        std::ofstream(failurePath) << failure->serialize() << "\n";
        return kFailed;
      },
      ChildExit::Clean, (dir / "errors.txt").string(), [&] { return b.overdue(60'000); });
  std::optional<Failure> result;
  // Tested before deathOf, so a child killed for being late is reported as a hang and not as a
  // crash.
  if (end.timedOut) {
    const int64_t at = b.actions;
    // A hang in the closing search names the play's last entry, as the count stays there.
    const Entry& line =
        at >= 1 && at <= static_cast<int64_t>(play.size()) ? play[static_cast<size_t>(at - 1)] : hanging;
    result = Failure{"hang", "", hangMessage(line, options.frameBudgetMs, options.actionSlackSeconds)};
  } else if (std::optional<Failure> death = deathOf(end)) {
    result = death;
  } else if (end.exited && end.code == kFailed) {
    std::ifstream in(failurePath);
    std::string line;
    std::getline(in, line);
    result = Failure::deserialize(line);
  } else if (!end.exited || end.code != kClean) {
    result = Failure{"crash", "exit " + std::to_string(end.code),
                     "the replay ended with exit code " + std::to_string(end.code)};
  }
  fs::remove_all(dir);
  return result;
}

// Works greedily from coarse cuts to fine ones. best is replaced only by a candidate for which
// fails held, so stopping at any moment leaves a failing play. The budget is checked between
// tests, so one long test can overrun it.
Play shrink(const Play& play, const std::function<bool(const Play&)>& fails, double budgetSeconds,
            int* tried) {
  const auto expired = after(budgetSeconds);
  Play best = play;
  int count = 0;
  auto test = [&](const Play& candidate) {
    ++count;
    return fails(candidate);
  };
  // Whole kinds of entries at once (a play seldom needs its screenshots, its keys or its clock), then
  // whole launches.
  const std::vector<std::function<bool(const Entry&)>> kinds = {
      [](const Entry& e) { return e.line.rfind("shot ", 0) == 0; },
      [](const Entry& e) { return e.line.rfind("video ", 0) == 0; },
      [](const Entry& e) { return e.line.rfind("key ", 0) == 0; },
      [](const Entry& e) { return e.line.rfind("type ", 0) == 0; },
      [](const Entry& e) { return e.line.rfind("clock ", 0) == 0; },
      [](const Entry& e) { return e.line == "deactivate" || e.line == "activate"; },
      [](const Entry& e) { return e.line.rfind("swipe ", 0) == 0; },
      [](const Entry& e) {
        // Matches taps on points, such as "tap 120 40" or "tap -5 3"; taps on a name stay.
        return e.line.rfind("tap ", 0) == 0 && e.line.size() > 4 &&
               (std::isdigit(static_cast<unsigned char>(e.line[4])) || e.line[4] == '-');
      },
      [](const Entry& e) { return e.line.rfind("wait ", 0) == 0; },
  };
  for (const auto& kind : kinds) {
    if (expired()) break;
    Play candidate;
    std::copy_if(best.begin(), best.end(), std::back_inserter(candidate),
                 [&](const Entry& e) { return !kind(e); });
    // A kind the play doesn't hold costs no test.
    if (candidate.size() < best.size() && test(candidate)) best = std::move(candidate);
  }
  // A launch goes with the relaunch that starts it (the first with the one that ends it); the last
  // launch, where the failure shows, stays.
  for (size_t launch = 0; !expired();) {
    // Listed afresh each round, since a removal shifts the indexes.
    std::vector<size_t> relaunches;
    for (size_t i = 0; i < best.size(); ++i) {
      if (best[i].isRelaunch()) relaunches.push_back(i);
    }
    if (launch >= relaunches.size()) break;
    // With relaunches at 3 and 7 in ten entries, launch 0 drops entries 0 to 3, launch 1 drops 3
    // to 6, and 7 to 9 always stay. After a removal the same number means the next launch.
    const size_t begin = launch == 0 ? 0 : relaunches[launch - 1];
    const size_t end = launch == 0 ? relaunches[0] + 1 : relaunches[launch];
    Play candidate(best.begin(), best.begin() + static_cast<long>(begin));
    candidate.insert(candidate.end(), best.begin() + static_cast<long>(end), best.end());
    if (test(candidate)) {
      best = std::move(candidate);
    } else {
      ++launch;
    }
  }
  // Complements of n chunks: a chunk goes when the play without it still fails.
  size_t n = 2;
  while (best.size() >= 2 && !expired()) {
    // Rounded up: ten entries with n = 4 give chunks of 3, 3, 3 and 1.
    const size_t chunk = (best.size() + n - 1) / n;
    bool removed = false;
    for (size_t start = 0; start < best.size() && !expired(); start += chunk) {
      Play candidate(best.begin(), best.begin() + static_cast<long>(start));
      candidate.insert(candidate.end(),
                       best.begin() + static_cast<long>(std::min(best.size(), start + chunk)), best.end());
      if (test(candidate)) {
        best = std::move(candidate);
        // One chunk fewer keeps the chunk size about the same for the shorter play.
        n = std::max<size_t>(n - 1, 2);
        removed = true;
        break;
      }
    }
    if (removed) continue;
    // Chunks were already single entries and none could go.
    if (n >= best.size()) break;
    n = std::min(best.size(), n * 2);
  }
  // Single entries, last to first, until none can go.
  bool changed = true;
  while (changed && !expired()) {
    changed = false;
    // Going backwards, an erased entry leaves the lower indexes valid, so the pass carries on in
    // the shorter play.
    for (size_t i = best.size(); i-- > 0 && !expired();) {
      Play candidate = best;
      candidate.erase(candidate.begin() + static_cast<long>(i));
      if (test(candidate)) {
        best = std::move(candidate);
        changed = true;
      }
    }
  }
  if (tried != nullptr) *tried = count;
  return best;
}

}  // namespace monkey
