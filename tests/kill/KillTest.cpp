// The kill harness: kills the game with SIGKILL at random moments of play, flushes included, and checks
// after every kill that the save lost nothing flushed and holds no half of a flush.
//
//   kc_kill_test --driver PATH --game PATH --work DIR --kills N [--seed S] [--fresh-every K] [--data DIR]
//
// Each round starts the driver (KillDriver.cpp) on the one save in DIR, reads its reports of the
// flushes and kills it by a plan drawn from the seed: at a random moment of its first seconds, just
// after the k-th flush reported that it is starting (at once or after a few microseconds, so most of
// these land inside the flush's transaction or its sync), or just after the k-th commit was reported.
// Then the save must
//   - open: SQLite opens it and its integrity check says ok, and it is marked as a store of ours (or
//     is still empty, when no flush ever reached it);
//   - hold exactly the rows of the last flush reported committed, or of the one flush in progress at
//     the kill (its commit may have returned before its report was written); rows of an older flush
//     are "rolled back", rows from both of the last two "half-written", anything else "lost";
//   - start the real game: `GAME --headless --save FILE --script` a script that waits on the title, exit
//     0, and the save neither moved aside nor stripped of rows (a "failed open" otherwise).
// A driver that ends by itself, loads other values than the save held, or reports a commit that did
// not start is a "driver fault". The next round plays on from that save (a relaunch); every K rounds
// the save starts afresh, so the kills reach a first launch too. A faulty save is kept under
// DIR/fault-N/ with the driver's log. The figures end the output; the exit code is 1 when any check
// failed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "kill/KillFlags.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The store's marks on a file of ours ("KVS1" and its layout's version).
constexpr int64_t kFormatId = 0x4B565331;
constexpr int64_t kFormatVersion = 1;
// How long a driver may play before it is killed whatever the plan.
constexpr auto kLongestRound = std::chrono::seconds(30);
// How long the real game may take to show its title.
constexpr auto kLongestLaunch = std::chrono::seconds(60);

// The flags of one run.
struct Flags {
  std::string driver;
  std::string game;
  fs::path work;
  int kills = 0;
  uint64_t seed = 1;
  int freshEvery = 250;
  std::string data;
};

// Parses the command line; exits with 2 on a bad one.
Flags parseFlags(int argc, char** argv) {
  constexpr std::string_view kProgram = "kc_kill_test";
  Flags flags;
  kill_test::readFlags(kProgram, argc, argv, [&](std::string_view flag, std::string_view value) {
    if (flag == "--driver") {
      flags.driver = value;
    } else if (flag == "--game") {
      flags.game = value;
    } else if (flag == "--work") {
      flags.work = value;
    } else if (flag == "--kills") {
      flags.kills = kill_test::wholeNumber<int>(kProgram, flag, value);
    } else if (flag == "--seed") {
      flags.seed = kill_test::wholeNumber<uint64_t>(kProgram, flag, value);
    } else if (flag == "--fresh-every") {
      flags.freshEvery = kill_test::wholeNumber<int>(kProgram, flag, value);
    } else if (flag == "--data") {
      flags.data = value;
    } else {
      return false;
    }
    return true;
  });
  if (flags.driver.empty() || flags.game.empty() || flags.work.empty() || flags.kills < 0 ||
      flags.freshEvery < 1) {
    std::cerr << "usage: kc_kill_test --driver PATH --game PATH --work DIR --kills N [--seed S] "
                 "[--fresh-every K] [--data DIR]\n";
    std::exit(2);
  }
  return flags;
}

// A child process: started with its standard output and error going to a log file.
pid_t spawn(const std::vector<std::string>& args, const fs::path& log, int keepFd = -1) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("kc_kill_test: fork");
    std::exit(2);
  }
  if (pid == 0) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDONLY);
    if (out < 0 || null < 0) std::_Exit(127);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);  // the report pipe survives the exec
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  return pid;
}

// What a wait status says, for messages.
std::string describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// The last lines of a log, for messages.
std::string tail(const fs::path& log, size_t lines = 15) {
  std::ifstream in(log);
  std::vector<std::string> all;
  for (std::string line; std::getline(in, line);) all.push_back(line);
  std::string out;
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
    out += "    " + all[i] + "\n";
  return out;
}

// What a save file holds, read by a connection of its own.
struct SaveState {
  bool opened = false;
  std::string why;  // why it did not open
  Json rows = Json::object();
};

// One number a statement's first row gives; nullopt when it gives none.
std::optional<int64_t> oneNumber(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::optional<int64_t> value;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    value = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  return value;
}

// Opens the save as the game would (a read-write connection, which also finishes what a write-ahead
// log holds), runs SQLite's integrity check and reads every row.
SaveState readSave(const fs::path& path) {
  SaveState state;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    state.opened = true;  // no save yet: nothing was ever flushed
    return state;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    state.why = std::string("SQLite cannot open it: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return state;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  std::string verdict;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      verdict += std::string(verdict.empty() ? "" : "; ") + (text ? text : "");
    }
  } else {
    verdict = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  const auto appId = oneNumber(db, "PRAGMA application_id");
  const auto version = oneNumber(db, "PRAGMA user_version");
  const auto objects = oneNumber(db, "SELECT count(*) FROM sqlite_schema");
  if (verdict != "ok") {
    state.why = "integrity check: " + verdict;
  } else if (!appId || !version || !objects) {
    state.why = std::string("cannot read its marks: ") + sqlite3_errmsg(db);
  } else if (*appId == 0 && *version == 0 && *objects == 0) {
    state.opened = true;  // created, its table not yet made
  } else if (*appId != kFormatId || *version != kFormatVersion) {
    state.why = "not marked as a store (application_id " + std::to_string(*appId) + ", user_version " +
                std::to_string(*version) + ")";
  } else if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &st, nullptr) != SQLITE_OK) {
    state.why = std::string("cannot read its table: ") + sqlite3_errmsg(db);
  } else {
    int rc = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto text = [st](int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(st, column)))
                     : std::string();
      };
      Json value;
      switch (sqlite3_column_type(st, 2)) {
        case SQLITE_INTEGER:
          value = sqlite3_column_int64(st, 2);
          break;
        case SQLITE_FLOAT:
          value = sqlite3_column_double(st, 2);
          break;
        case SQLITE_TEXT:
          value = text(2);
          break;
        case SQLITE_NULL:
          break;
        default:
          value = "<bytes>";
      }
      state.rows[text(0)] = Json::array({text(1), value});
    }
    if (rc == SQLITE_DONE) {
      state.opened = true;
    } else {
      state.why = std::string("reading its rows: ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return state;
}

// True when every row is one of the last committed flush or of the flush in progress, and every key of
// the committed flush is there: a file holding part of a flush.
bool mixOf(const Json& rows, const Json& committed, const Json& inProgress) {
  for (const auto& [key, value] : rows.items()) {
    const bool fromCommitted = committed.contains(key) && committed[key] == value;
    const bool fromInProgress = inProgress.contains(key) && inProgress[key] == value;
    if (!fromCommitted && !fromInProgress) return false;
  }
  for (const auto& [key, value] : committed.items()) {
    if (!rows.contains(key)) return false;
  }
  return true;
}

// How a round's driver is killed.
struct Plan {
  enum class When { AtMoment, AtFlushStart, AtCommit };
  When when = When::AtMoment;
  std::chrono::milliseconds moment{0};  // AtMoment: after this much of the round
  int flush = 1;                        // AtFlushStart, AtCommit: the k-th reported in the round
  std::chrono::microseconds delay{0};   // then after this much
};

// Draws a round's plan: 40 % at a moment of the first 2.5 s, 45 % as a flush starts, 15 % as one
// commits.
Plan drawPlan(std::mt19937_64& random) {
  const auto between = [&random](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(random);
  };
  Plan plan;
  const int64_t pick = between(1, 100);
  if (pick <= 40) {
    plan.moment = std::chrono::milliseconds(between(0, 2500));
  } else if (pick <= 85) {
    plan.when = Plan::When::AtFlushStart;
    plan.flush = static_cast<int>(between(1, 10));
    static constexpr int64_t kDelaysUs[] = {0, 0, 0, 20, 100, 300, 1000, 3000};
    plan.delay = std::chrono::microseconds(kDelaysUs[between(0, std::size(kDelaysUs) - 1)] +
                                           (between(0, 1) ? between(0, 500) : 0));
  } else {
    plan.when = Plan::When::AtCommit;
    plan.flush = static_cast<int>(between(1, 10));
  }
  return plan;
}

// The figures of a run.
struct Figures {
  int kills = 0;
  int inFlush = 0;           // the driver died with a flush reported starting and not committed
  int inFlushCommitted = 0;  // ... and the file held that flush
  int inFlushUndone = 0;     // ... and the file held the flush before it
  int64_t flushes = 0;       // commits reported
  int lost = 0;
  int rolledBack = 0;
  int halfWritten = 0;
  int failedOpens = 0;
  int driverFaults = 0;  // the driver ended by itself, or reported something impossible
};

// One run of the harness: the save, what the last rounds committed, the figures.
class Harness {
 public:
  explicit Harness(Flags flags) : flags_(std::move(flags)), random_(flags_.seed) {
    fs::create_directories(flags_.work);
    save_ = flags_.work / "save.sqlite";
    titleScript_ = flags_.work / "title.txt";
    std::ofstream(titleScript_)
        << "# The game opens on the save and shows its title.\nwait 500\nexpect label title\n";
    removeSave();
  }

  // Runs every round; returns the exit code.
  int run() {
    std::cout << "kill test: seed " << flags_.seed << ", " << flags_.kills << " kills, the save afresh every "
              << flags_.freshEvery << " rounds, in " << flags_.work.string() << "\n"
              << std::flush;
    for (int round = 0; round < flags_.kills; ++round) {
      if (round > 0 && round % flags_.freshEvery == 0) removeSave();
      playAndKill(round);
      if ((round + 1) % 100 == 0) {
        std::cout << "  " << round + 1 << " kills, " << faults() << " faults\n" << std::flush;
      }
    }
    std::cout << "kills " << figures_.kills << "\n"
              << "  inside a flush " << figures_.inFlush << " (the file held that flush "
              << figures_.inFlushCommitted << " times, the one before it " << figures_.inFlushUndone << ")\n"
              << "  between flushes " << figures_.kills - figures_.inFlush << "\n"
              << "flushes committed " << figures_.flushes << "\n"
              << "lost " << figures_.lost << "\n"
              << "rolled back " << figures_.rolledBack << "\n"
              << "half-written " << figures_.halfWritten << "\n"
              << "failed opens " << figures_.failedOpens << "\n"
              << "driver faults " << figures_.driverFaults << "\n";
    return faults() == 0 ? 0 : 1;
  }

 private:
  int faults() const {
    return figures_.lost + figures_.rolledBack + figures_.halfWritten + figures_.failedOpens +
           figures_.driverFaults;
  }

  // Removes the save and its companions: the next round is a first launch.
  void removeSave() {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(save_.string() + suffix, ec);
    committed_ = Json::object();
    older_.clear();
  }

  // One round: the driver started on the save, killed by the plan, and the save checked.
  void playAndKill(int round) {
    const Plan plan = drawPlan(random_);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      std::perror("kc_kill_test: pipe");
      std::exit(2);
    }
    const fs::path log = flags_.work / "driver.log";
    std::vector<std::string> args = {flags_.driver,
                                     "--save",
                                     save_.string(),
                                     "--report-fd",
                                     std::to_string(fds[1]),
                                     "--seed",
                                     std::to_string(flags_.seed * 1'000'003 + static_cast<uint64_t>(round)),
                                     "--clock",
                                     std::to_string(1'700'000'000 + int64_t{round} * 86'400)};
    if (!flags_.data.empty()) args.insert(args.end(), {"--data", flags_.data});
    const auto started = Clock::now();
    const pid_t pid = spawn(args, log, fds[1]);
    ::close(fds[1]);

    std::optional<Json> inProgress;
    std::string pending;  // bytes of a line not yet ended
    int starts = 0, commits = 0;
    bool killed = false;
    bool protocolFault = false;
    std::string protocolWhy;
    // Takes in one report line; true when the plan says to kill now.
    const auto take = [&](const std::string& line) {
      if (line.size() < 2 || line[1] != ' ') {
        protocolFault = true;
        protocolWhy = "a report line that is not one: " + line.substr(0, 80);
        return false;
      }
      Json rows = Json::parse(line.substr(2), nullptr, false);
      if (rows.is_discarded()) {
        protocolFault = true;
        protocolWhy = "a report line that is not JSON";
        return false;
      }
      if (line[0] == 'R') {
        if (rows != committed_) {
          protocolFault = true;
          protocolWhy = "the game loaded other rows than the file held before it started";
        }
        return false;
      }
      if (line[0] == 'S') {
        inProgress = std::move(rows);
        ++starts;
        return !killed && plan.when == Plan::When::AtFlushStart && starts == plan.flush;
      }
      if (!inProgress || rows != *inProgress) {
        protocolFault = true;
        protocolWhy = "a commit reported other rows than its start";
      }
      remember(committed_);
      committed_ = std::move(rows);
      inProgress.reset();
      ++commits;
      ++figures_.flushes;
      return !killed && plan.when == Plan::When::AtCommit && commits == plan.flush;
    };
    // Reads what the pipe holds; false at its end.
    const auto readPipe = [&]() {
      char buffer[1 << 16];
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) return true;
      if (n <= 0) return false;
      pending.append(buffer, static_cast<size_t>(n));
      bool killNow = false;
      for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        killNow = take(pending.substr(0, end)) || killNow;
        pending.erase(0, end + 1);
      }
      if (killNow) {
        if (plan.delay.count() > 0) spinFor(plan.delay);
        ::kill(pid, SIGKILL);
        killed = true;
      }
      return true;
    };

    bool ended = false;  // the pipe's end: the driver is gone
    while (!killed && !ended) {
      auto deadline = started + kLongestRound;
      if (plan.when == Plan::When::AtMoment) deadline = std::min(deadline, started + plan.moment);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        ::kill(pid, SIGKILL);
        killed = true;
        break;
      }
      pollfd poller{fds[0], POLLIN, 0};
      const int ready = ::poll(&poller, 1, static_cast<int>(left));
      if (ready > 0) ended = !readPipe();
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (readPipe()) {
    }
    ::close(fds[0]);
    ++figures_.kills;

    const bool byKill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && killed;
    if (!byKill || protocolFault) {
      ++figures_.driverFaults;
      fault(round, !byKill ? "the driver ended by itself (" + describe(status) + ")" : protocolWhy, log);
      return;
    }

    // The save as the kill left it.
    const SaveState state = readSave(save_);
    if (inProgress) ++figures_.inFlush;
    if (!state.opened) {
      ++figures_.failedOpens;
      fault(round, "the save does not open: " + state.why, log);
      return;
    }
    if (state.rows == committed_) {
      if (inProgress) ++figures_.inFlushUndone;
    } else if (inProgress && state.rows == *inProgress) {
      ++figures_.inFlushCommitted;
      remember(committed_);
      committed_ = *inProgress;
    } else if (older_.contains(fingerprint(state.rows))) {
      ++figures_.rolledBack;
      fault(round, "the save holds an older flush than the last one committed", log, &state.rows);
      return;
    } else if (inProgress && mixOf(state.rows, committed_, *inProgress)) {
      ++figures_.halfWritten;
      fault(round, "the save holds part of the flush in progress", log, &state.rows, &*inProgress);
      return;
    } else {
      ++figures_.lost;
      fault(round, "the save holds neither the last flush committed nor the one in progress", log,
            &state.rows, inProgress ? &*inProgress : nullptr);
      return;
    }
    launchGame(round);
  }

  // The real game started on the save: it must show its title on it, keeping every row.
  void launchGame(int round) {
    const fs::path log = flags_.work / "game.log";
    std::vector<std::string> args = {flags_.game,    "--headless", "--save",
                                     save_.string(), "--script",   titleScript_.string()};
    if (!flags_.data.empty()) args.insert(args.end(), {"--data", flags_.data});
    const pid_t pid = spawn(args, log);
    int status = 0;
    const auto started = Clock::now();
    while (true) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (Clock::now() - started > kLongestLaunch) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(log);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool movedAside = false;
    for (const auto& entry : fs::directory_iterator(flags_.work)) {
      movedAside = movedAside || entry.path().filename().string().rfind("save.sqlite.broken-", 0) == 0;
    }
    const SaveState after = readSave(save_);
    std::string why;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      why = "the game did not show its title on the save (" + describe(status) + ")";
    } else if (movedAside || said.find("not a valid store") != std::string::npos) {
      why = "the game moved the save aside as broken";
    } else if (said.find("dropped") != std::string::npos) {
      why = "the game dropped rows of the save";
    } else if (!after.opened || after.rows != committed_) {
      why = "the save changed under the title: " + (after.opened ? std::string("other rows") : after.why);
    }
    if (!why.empty()) {
      ++figures_.failedOpens;
      fault(round, why, log);
      // Play on from what the game left, with no copy aside to be taken for the next round's.
      for (const auto& entry : fs::directory_iterator(flags_.work)) {
        if (entry.path().filename().string().rfind("save.sqlite.broken-", 0) == 0) fs::remove(entry.path());
      }
    }
  }

  // Reports a failed check and keeps the save and the log under work/fault-N/.
  void fault(int round, const std::string& what, const fs::path& log, const Json* rows = nullptr,
             const Json* inProgress = nullptr) {
    const fs::path kept = flags_.work / ("fault-" + std::to_string(round + 1));
    std::error_code ec;
    fs::create_directories(kept, ec);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      fs::copy_file(save_.string() + suffix, kept / (std::string("save.sqlite") + suffix), ec);
    }
    fs::copy_file(log, kept / log.filename(), ec);
    std::cout << "kill " << round + 1 << ": " << what << " (kept in " << kept.string() << ")\n";
    if (rows) std::cout << "    the save:      " << rows->dump() << "\n";
    std::cout << "    last committed: " << committed_.dump() << "\n";
    if (inProgress) std::cout << "    in progress:    " << inProgress->dump() << "\n";
    std::cout << tail(log) << std::flush;
    // The next round goes on from what the file holds.
    const SaveState state = readSave(save_);
    if (!state.opened) {
      removeSave();
    } else {
      committed_ = state.rows;
      older_.clear();
    }
  }

  // A fingerprint of a set of rows: the hash of its one text.
  static size_t fingerprint(const Json& rows) { return std::hash<std::string>()(rows.dump()); }

  // Keeps an earlier flush's rows, to know them again.
  void remember(const Json& rows) { older_.insert(fingerprint(rows)); }

  // Waits a few microseconds, closer than a sleep can.
  static void spinFor(std::chrono::microseconds delay) {
    const auto until = Clock::now() + delay;
    while (Clock::now() < until) {
    }
  }

  Flags flags_;
  std::mt19937_64 random_;
  fs::path save_;
  fs::path titleScript_;
  Json committed_ = Json::object();  // the rows of the last flush committed (or found in the file)
  // The rows of every earlier flush since the save was made, by fingerprint (a run commits hundreds
  // of thousands of flushes, most of them alike).
  std::unordered_set<size_t> older_;
  Figures figures_;
};

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  return Harness(parseFlags(argc, argv)).run();
}
