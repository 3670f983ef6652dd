// kc_monkey: random play of the whole game headless, with its invariants, dead-end searches, and
// failures shrunk to short reproducing scripts.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "monkey/Monkey.h"

namespace {

// Turns the command line into a RunConfig, then either replays one report folder or runs a whole
// play and prints its figures. Arguments are read left to right before any play starts, so a bad
// one ends the program with nothing run. The exit status carries the result: 0 when nothing
// failed, 1 when a failure was found, and 2 for bad arguments or an exception.
constexpr const char* kUsage =
    "usage: kc_monkey [--hours H | --minutes M] [--seed N] [--out DIR] [options]\n"
    "       kc_monkey --replay FOLDER [--dead-end]\n"
    "  --hours H, --minutes M   virtual time to play (default 1 hour)\n"
    "  --seed N                 the run's seed (default 1); one seed, one run\n"
    "  --out DIR                journals and reports (default monkey-out)\n"
    "  --max-actions N          end a segment after N actions\n"
    "  --search-every N         a dead-end search every N actions off the floor (default 40; 0: none)\n"
    "  --frame-budget MS        real time a frame may take before an action counts as a hang (default 2)\n"
    "  --shrink-seconds S       time to shrink one failure (default 600)\n"
    "  --stop                   stop at the first failure (default: play on in a new segment)\n"
    "  --quiet                  print the figures only\n"
    "  --replay FOLDER          replay a report's reproducer with the invariants (--dead-end: and the "
    "search)\n";

// The number after a flag; exits with the usage when there is none.
double number(int& i, int argc, char** argv) {
  if (i + 1 >= argc) {
    std::cerr << "kc_monkey: " << argv[i] << " takes a number\n" << kUsage;
    std::exit(2);
  }
  char* end = nullptr;
  // Since i is the caller's loop index, advancing it here consumes the value, and main's loop goes
  // on with the next flag. From here argv[i - 1] is the flag and argv[i] its value.
  const double v = std::strtod(argv[++i], &end);
  // An end still at the start means nothing was converted, as with an empty argument; an end short
  // of the terminator means trailing text, as in "10x". Fractions such as "1.5" pass, and so does
  // zero.
  if (end == argv[i] || *end != '\0' || v < 0) {
    std::cerr << "kc_monkey: " << argv[i - 1] << ": not a number: " << argv[i] << "\n" << kUsage;
    std::exit(2);
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  monkey::RunConfig config;
  config.out = "monkey-out";
  std::string replay;
  bool deadEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--hours") {
      // Fractions work because the cast comes after the multiplication: 0.5 hours gives 1800000
      // ms. Hours and minutes set the same field, so the later flag wins.
      config.playMs = static_cast<int64_t>(number(i, argc, argv) * 3'600'000);
    } else if (a == "--minutes") {
      config.playMs = static_cast<int64_t>(number(i, argc, argv) * 60'000);
    } else if (a == "--seed") {
      // The cast drops a fraction, so 7.9 gives seed 7.
      config.seed = static_cast<uint64_t>(number(i, argc, argv));
    } else if (a == "--out" && i + 1 < argc) {
      // When the flag is the last argument its condition fails, and it ends up in the unknown
      // argument branch.
      config.out = argv[++i];
    } else if (a == "--max-actions") {
      config.maxActions = static_cast<int64_t>(number(i, argc, argv));
    } else if (a == "--search-every") {
      config.searchEvery = static_cast<int>(number(i, argc, argv));
    } else if (a == "--frame-budget") {
      config.frameBudgetMs = number(i, argc, argv);
    } else if (a == "--shrink-seconds") {
      config.shrinkSeconds = number(i, argc, argv);
    } else if (a == "--stop") {
      config.keepGoing = false;
    } else if (a == "--quiet") {
      config.quiet = true;
    } else if (a == "--replay" && i + 1 < argc) {
      replay = argv[++i];
    } else if (a == "--dead-end") {
      // Only a replay reads this; in a normal run the flag changes nothing.
      deadEnd = true;
    } else if (a == "--help") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "kc_monkey: unknown argument " << a << "\n" << kUsage;
      return 2;
    }
  }
  try {
    // A replay takes the place of the normal run, and the parsed config is handed to it as well.
    if (!replay.empty()) {
      const std::optional<monkey::Failure> f = monkey::replayFolder(replay, deadEnd, config);
      if (!f) {
        std::cout << "kc_monkey: " << replay << " replays without a failure\n";
        return 0;
      }
      std::cout << "kc_monkey: " << f->kind << ": " << f->message << "\n";
      return 1;
    }
    const monkey::Figures f = monkey::run(config);
    // The casts give %llu and %lld exactly the types they expect, whatever the platform uses for
    // 64-bit integers. Played time is divided down to hours, so 5400000 ms prints as 1.50.
    std::printf(
        "monkey figures: seed %llu, %.2f virtual hours, %lld actions, %lld launches, %d segments, %lld "
        "dead-end "
        "searches\n"
        "monkey failures: %d sanitizer reports, %d hangs, %d dead ends, %d invariant failures, %d defects, "
        "%d crashes, %d exceptions\n",
        static_cast<unsigned long long>(config.seed), static_cast<double>(f.playedMs) / 3'600'000.0,
        static_cast<long long>(f.actions), static_cast<long long>(f.launches), f.segments,
        static_cast<long long>(f.searches), f.sanitizerReports, f.hangs, f.deadEnds, f.invariantFailures,
        f.defects, f.crashes, f.exceptions);
    for (const std::string& report : f.reports) std::printf("monkey report: %s\n", report.c_str());
    return f.failures() == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    // Status 2 keeps a run that broke off apart from one that finished and found failures.
    std::cerr << "kc_monkey: " << e.what() << "\n";
    return 2;
  }
}
