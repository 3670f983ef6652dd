// The monkey's runs: the supervisor, the worker, and the reports of what they find.
#include "monkey/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "monkey/Child.h"
#include "monkey/RandomPlayer.h"
#include "monkey/Replay.h"
#include "monkey/Rng.h"
#include "monkey/Screen.h"
#include "monkey/Session.h"

namespace monkey {

namespace fs = std::filesystem;

namespace {

// Exit codes of a worker: its time played, a failure found (in failure.txt), tables that do not
// match the game.
constexpr int kWorkerDone = 0, kWorkerFailed = 10, kTablesDiffer = 12;

// The seed of the search that confirms a dead end: one for every run, so a reproducer's dead end is
// searched for in the same walks wherever it is replayed.
constexpr uint64_t kConfirmSeed = 0x5EA5C0FFEEULL;

// The real time an action may take.
int64_t actionBudgetMs(const RunConfig& c, const Entry& e) {
  return actionBudgetMs(e, c.frameBudgetMs, c.actionSlackSeconds);
}

// One segment of random play in this process: the session, the player, the checks after every
// action and the dead-end searches. Writes the journal and, on a failure, failure.txt in dir.
int playSegment(const RunConfig& c, uint64_t seed, int64_t playMs, const Device& device,
                const std::string& dir, Heartbeat& beat) {
  fs::create_directories(dir + "/game");
  fs::create_directories(dir + "/search");
  JournalWriter journal(dir + "/journal.txt");
  // Hands the failure to the supervisor: one serialized line in failure.txt, then exit code 10, on
  // which run() reads that line back. The stream is a temporary, so the file is closed before the
  // code is returned.
  auto failed = [&](const Failure& f) {
    std::ofstream(dir + "/failure.txt") << f.serialize() << "\n";
    return kWorkerFailed;
  };
  Session session(device, dir + "/game");
  if (std::optional<Failure> f = session.start()) return failed(*f);
  const std::vector<std::string> problems = checkTables(session.app());
  if (!problems.empty()) {
    for (const std::string& p : problems) std::cerr << "monkey: " << p << "\n";
    return kTablesDiffer;
  }
  RandomPlayer player(Rng::derive(seed, "player"));
  int64_t actions = 0;
  // How many actions ended on each of AppRoot's labels, written to coverage.txt however it ends.
  std::map<std::string, int64_t> labels;
  // The destructor writes the file, so the normal end and the early returns below share one piece
  // of code. It refers to labels and must be declared after it, so that it is destroyed first.
  struct Coverage {
    const std::string path;
    const std::map<std::string, int64_t>& labels;
    ~Coverage() {
      std::ofstream out(path);
      for (const auto& [label, count] : labels) out << label << " " << count << "\n";
    }
  } coverage{dir + "/coverage.txt", labels};
  while (session.playedMs() < playMs && (c.maxActions == 0 || actions < c.maxActions)) {
    const Entry entry = player.next(session);
    // The entry is journalled and its deadline set before the step: if the step hangs, run() names
    // the last journalled entry as the one that hung.
    journal.append(entry);
    beat.deadlineMs = steadyMs() + actionBudgetMs(c, entry);
    std::optional<Failure> f = session.step(entry);
    beat.deadlineMs = 0;
    ++actions;
    // The figures go to the shared heartbeat before the failure is looked at, so the failing
    // action is in the run's totals. The label count below comes after that and leaves the action
    // out.
    beat.actions = actions;
    beat.playedMs = session.playedMs();
    beat.launches = session.launches();
    beat.beatMs = steadyMs();
    if (f) return failed(*f);
    ++labels[session.app().label()];
    // With searchEvery 40 this is tried after actions 40, 80, 120; if the floor is usable at 40,
    // the next try is at 80. Zero turns the searches off, and testing it first keeps the remainder
    // from dividing by zero.
    if (c.searchEvery > 0 && actions % c.searchEvery == 0 && !floorUsable(session.app())) {
      ++beat.searches;
      // The routine search goes first, and the confirming one runs only when it finds no way to
      // the floor. Reaching the floor in either ends the loop, so a dead end is reported only
      // after both have missed.
      for (const SearchBounds* bounds : {&c.search, &c.confirm}) {
        beat.deadlineMs = steadyMs() + searchBudgetMs(bounds->walks, bounds->steps, c.frameBudgetMs);
        const SearchResult found =
            searchFloor(session, bounds == &c.search ? Rng::derive(seed, "search") : kConfirmSeed, *bounds,
                        dir + "/search", c.frameBudgetMs);
        beat.deadlineMs = 0;
        beat.beatMs = steadyMs();
        if (found.failure) {
          // The failure came up on the search's own walk, so its entries are added to the journal;
          // without them a replay of the journal would stop short of the failing step.
          for (const Entry& e : found.walk) journal.append(e);
          return failed(*found.failure);
        }
        if (found.reached) break;
        if (bounds == &c.confirm)
          return failed(Failure{"deadend", "", "no walk of taps reaches the shop floor"});
      }
    }
  }
  return kWorkerDone;
}

// The script lines of a launch with the report's header and, on the last launch, its footer.
std::string launchScript(const std::vector<std::string>& lines, const std::string& header,
                         const std::string& footer) {
  std::string text = header;
  for (const std::string& line : lines) text += line + "\n";
  return text + footer;
}

// Writes the reproducer folder of a failure and returns its path.
std::string writeReport(const std::string& folder, const Failure& failure, const Play& shrunk,
                        const Play& original, const Device& device, uint64_t runSeed, uint64_t seed,
                        int segment, bool reproduced, int replays) {
  fs::create_directories(folder);
  std::ofstream(folder + "/device.txt") << device.flags() << "\n";
  {
    std::ofstream all(folder + "/journal.txt");
    for (const Entry& e : original) all << journalLine(e) << "\n";
  }
  const std::vector<std::vector<std::string>> launches = launchesOf(shrunk);
  // Header and footer are made of # lines and dump, both of which replayFolder() skips, so a
  // report reads back as just the play's own lines.
  const std::string header = "# Found by the monkey: run seed " + std::to_string(runSeed) + ", segment " +
                             std::to_string(segment) + " (seed " + std::to_string(seed) + "), device " +
                             device.flags() + ".\n# " + failure.kind + ": " + failure.message + "\n";
  std::string footer;
  if (failure.kind == "invariant") {
    footer = "# The invariant fails here: " + failure.message + "\ndump\n";
  } else if (failure.kind == "deadend") {
    footer = "# From here no walk of taps (with waits between) reaches the shop floor.\ndump\n";
  } else {
    footer = "# The line above fails (" + failure.kind + ").\n";
  }
  std::string replayCommand;
  const std::string flags = device.flags();
  if (launches.size() == 1) {
    std::ofstream(folder + "/repro.txt") << launchScript(launches[0], header, footer);
    replayCommand = "build/kitchencar --headless " + flags + " --script " + folder + "/repro.txt";
  } else {
    fs::create_directories(folder + "/repro");
    for (size_t i = 0; i < launches.size(); ++i) {
      char name[32];
      // Two digits make the names sort in launch order, which both the shell's *.txt and the sort
      // in replayFolder() depend on: launch 2 is 02.txt, ahead of 10.txt.
      std::snprintf(name, sizeof name, "%02zu.txt", i + 1);
      std::ofstream(folder + "/repro/" + name)
          << launchScript(launches[i],
                          header + "# Launch " + std::to_string(i + 1) + " of " +
                              std::to_string(launches.size()) + " on one save.\n",
                          i + 1 == launches.size() ? footer : "");
    }
    // The old save is deleted once, before the loop, and the launches then share one save file, so
    // launch 2 continues where launch 1 left off. A launch that exits with an error ends the loop.
    replayCommand = "rm -f /tmp/monkey-repro.sqlite; for f in " + folder +
                    "/repro/*.txt; do build/kitchencar --headless " + flags +
                    " --save /tmp/monkey-repro.sqlite --script \"$f\" || break; done";
  }
  std::ofstream readme(folder + "/README.txt");
  readme << failure.kind << ": " << failure.message << "\n\n"
         << "Run seed " << runSeed << ", segment " << segment << " (seed " << seed << "), device " << flags
         << ".\n"
         << "The play had " << original.size() << " entries; "
         << (reproduced ? "shrunk" : "NOT reproduced on replay, kept") << " to " << shrunk.size() << " ("
         << launches.size() << " launch" << (launches.size() == 1 ? "" : "es") << ", " << replays
         << " replays).\n\n"
         << "Replay it with the headless player on a fresh save:\n  " << replayCommand << "\n\n"
         << "Replay it with the monkey's invariants:\n  build/kc_monkey --replay " << folder
         << (failure.kind == "deadend" ? " --dead-end" : "") << "\n";
  return folder;
}

// A play's virtual hours, for the figures.
double hours(int64_t ms) {
  return static_cast<double>(ms) / 3'600'000.0;
}

}  // namespace

// A refused line is counted with the exceptions. A kind not listed here changes no figure and so
// would not raise failures(), which numbers the report folders.
void Figures::count(const Failure& f) {
  if (f.kind == "invariant") ++invariantFailures;
  if (f.kind == "defect") ++defects;
  if (f.kind == "exception" || f.kind == "refused") ++exceptions;
  if (f.kind == "crash") ++crashes;
  if (f.kind == "sanitizer") ++sanitizerReports;
  if (f.kind == "hang") ++hangs;
  if (f.kind == "deadend") ++deadEnds;
}

// The draws come in a fixed order from one stream, so moving or adding one can change the device
// of seeds already in use, and their plays would no longer repeat.
Device deviceFor(uint64_t seed) {
  Rng rng(Rng::derive(seed, "device"));
  struct Size {
    int w, h;
  };
  static const std::vector<Size> sizes = {{640, 960},   {640, 1136}, {750, 1334},
                                          {1080, 2400}, {768, 1024}, {1536, 2048}};
  Device d;
  const Size s = rng.chance(0.5) ? sizes[0] : rng.pick(sizes);
  d.width = s.w;
  d.height = s.h;
  d.ios = rng.chance(0.4);
  d.offline = rng.chance(0.1);
  d.videoFails = rng.chance(0.1);
  return d;
}

Figures run(const RunConfig& config) {
  Figures figures;
  const std::string runDir = config.out + "/seed-" + std::to_string(config.seed);
  // An earlier run with the same seed and output folder is deleted here, reports included.
  fs::remove_all(runDir);
  fs::create_directories(runDir);
  for (int segment = 1; figures.playedMs < config.playMs; ++segment) {
    // Segment 1 plays the run seed itself. A later segment's seed, given as the run seed,
    // therefore yields the same device and player stream in segment 1.
    const uint64_t seed =
        segment == 1 ? config.seed : Rng::derive(config.seed, "segment " + std::to_string(segment));
    const Device device = deviceFor(seed);
    const std::string dir = runDir + "/segment-" + std::to_string(segment);
    fs::create_directories(dir);
    // A segment gets what is left: of 3'600'000 ms, one that fails after 1'000'000 leaves
    // 2'600'000 to the next.
    const int64_t playMs = config.playMs - figures.playedMs;
    if (!config.quiet) {
      std::cout << "monkey: segment " << segment << ", seed " << seed << ", device " << device.flags() << "\n"
                << std::flush;
    }
    // Shared with the child, so its last figures can be read here even when it crashed or was
    // killed.
    SharedHeartbeat beat;
    int64_t lastReport = steadyMs();
    // The worker is killed when the action or search it runs passes its deadline, or when it does
    // nothing the monkey can see for two minutes.
    const ChildEnd end = runChild([&] { return playSegment(config, seed, playMs, device, dir, *beat); },
                                  ChildExit::Clean, dir + "/errors.txt",
                                  [&] {
                                    // Runs while the child plays: it prints progress at most once
                                    // in 30 seconds, and its result says whether to give the child
                                    // up.
                                    const int64_t now = steadyMs();
                                    if (!config.quiet && now - lastReport > 30'000) {
                                      lastReport = now;
                                      std::cout << "monkey:   " << beat->actions << " actions, "
                                                << hours(beat->playedMs) << " h played\n"
                                                << std::flush;
                                    }
                                    return beat->overdue(120'000);
                                  });
    ++figures.segments;
    figures.actions += beat->actions;
    figures.playedMs += beat->playedMs;
    figures.launches += beat->launches;
    figures.searches += beat->searches;

    std::optional<Failure> failure;
    // Asked first, so that a worker stopped for running late is reported as a hang and not by the
    // way the kill ended it.
    if (end.timedOut) {
      const Play played = readJournal(dir + "/journal.txt");
      failure = Failure{"hang", "",
                        hangMessage(played.empty() ? Entry{} : played.back(), config.frameBudgetMs,
                                    config.actionSlackSeconds)};
    } else if (std::optional<Failure> death = deathOf(end)) {
      failure = death;
    } else if (end.exited && end.code == kWorkerFailed) {
      std::ifstream in(dir + "/failure.txt");
      std::string line;
      std::getline(in, line);
      failure = Failure::deserialize(line);
    } else if (end.exited && end.code == kTablesDiffer) {
      std::cerr << end.errors << "monkey: the tables do not match the game; nothing was played\n";
      // Tables that do not match make the checks meaningless, so the whole run ends here, even
      // with keepGoing: one exception counted, no report folder.
      figures.exceptions += 1;
      return figures;
    } else if (!end.exited || end.code != kWorkerDone) {
      failure = Failure{"crash", "exit " + std::to_string(end.code),
                        "the worker ended with exit code " + std::to_string(end.code) + ": " + end.errors};
    }
    if (!failure) {
      // Without this the loop could start such segments forever, since playedMs would not grow.
      if (beat->actions == 0) break;  // nothing more to play
      continue;
    }
    // Counted before the report is written, because failures() numbers its folder: the first
    // failure gets number 1.
    figures.count(*failure);
    if (!config.quiet)
      std::cout << "monkey: FAILURE " << failure->kind << ": " << failure->message << "\n" << std::flush;

    // Shrink it: replays from a fresh save, each a child, the same signature wanted.
    const Play original = readJournal(dir + "/journal.txt");
    ReplayOptions options;
    options.device = device;
    // No single entry fails in a dead end, so its replay has to search from the last state, with
    // the bounds and seed the worker confirmed it with.
    options.searchAtEnd = failure->kind == "deadend";
    options.bounds = config.confirm;
    options.searchSeed = kConfirmSeed;
    options.frameBudgetMs = config.frameBudgetMs;
    options.actionSlackSeconds = config.actionSlackSeconds;
    options.scratch = dir;
    const std::string wanted = failure->signature();
    int replays = 0;
    // The test shrink() applies to a candidate play: it must fail with the same signature. Another
    // failure counts as not reproduced, so shrinking does not drift to a different fault; the
    // message, which may vary, is not compared.
    auto fails = [&](const Play& p) {
      ++replays;
      const std::optional<Failure> f = replay(p, options);
      return f && f->signature() == wanted;
    };
    // The whole play is tried first: if it does not fail again, there is no test to judge a
    // shorter one by, and the original is reported uncut.
    const bool reproduced = fails(original);
    Play shrunk = original;
    if (reproduced) {
      int tried = 0;
      shrunk = shrink(original, fails, config.shrinkSeconds, &tried);
    }
    const std::string folder =
        writeReport(runDir + "/failure-" + std::to_string(figures.failures()) + "-" + failure->kind, *failure,
                    shrunk, original, device, config.seed, seed, segment, reproduced, replays);
    figures.reports.push_back(folder);
    if (!config.quiet) {
      std::cout << "monkey: " << (reproduced ? "shrunk to " : "did not reproduce; kept ") << shrunk.size()
                << " entries: " << folder << "\n"
                << std::flush;
    }
    if (!config.keepGoing) break;
  }
  return figures;
}

std::optional<Failure> replayFolder(const std::string& folder, bool deadEnd, const RunConfig& config) {
  std::ifstream flags(folder + "/device.txt");
  std::string line;
  std::getline(flags, line);
  const std::optional<Device> device = Device::parse(line);
  if (!device) throw std::runtime_error(folder + "/device.txt: not a device's flags");
  std::vector<std::string> scripts;
  if (fs::exists(folder + "/repro.txt")) {
    scripts.push_back(folder + "/repro.txt");
  } else {
    for (const auto& entry : fs::directory_iterator(folder + "/repro"))
      scripts.push_back(entry.path().string());
    // A directory is listed in no particular order, and the launches must be played in theirs.
    std::sort(scripts.begin(), scripts.end());
  }
  Play play;
  for (size_t i = 0; i < scripts.size(); ++i) {
    // Undoes launchesOf(): a relaunch goes between two scripts and none before the first, so
    // 01.txt and 02.txt become one play with one relaunch.
    if (i > 0) play.push_back(Entry::relaunch());
    std::ifstream in(scripts[i]);
    for (std::string text; std::getline(in, text);) {
      if (text.empty() || text[0] == '#' || text == "dump") continue;
      play.push_back(Entry::of(text));
    }
  }
  ReplayOptions options;
  options.device = *device;
  options.searchAtEnd = deadEnd;
  options.bounds = config.confirm;
  options.searchSeed = kConfirmSeed;
  options.frameBudgetMs = config.frameBudgetMs;
  options.actionSlackSeconds = config.actionSlackSeconds;
  options.scratch = fs::temp_directory_path().string();
  return replay(play, options);
}

}  // namespace monkey
