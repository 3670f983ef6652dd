// Forked children with time limits, and the reading of their deaths.
#include "monkey/Child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace monkey {

// Forks a child to run a given body, polls until the child ends or its limit tells the parent to
// kill it, and turns the exit status and captured standard error into a failure. runChild fills a
// ChildEnd, and deathOf reads it afterwards. Time limits are deadlines on one steady clock, built
// from budgets that count 30 frames to a second of play. A Heartbeat mapped by both processes
// carries such a deadline across the fork, so it has to exist before forking.
int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Heartbeat::overdue(int64_t idleMs) const {
  const int64_t now = steadyMs();
  // Read once, since the other process may store 0 between two reads, and a deadline of 0 would
  // then look long past.
  const int64_t deadline = deadlineMs;
  return deadline != 0 ? now > deadline : now - beatMs > idleMs;
}

SharedHeartbeat::SharedHeartbeat() {
  // MAP_SHARED makes the child's stores visible to the parent; a private mapping would split into
  // two copies at the fork.
  void* memory = mmap(nullptr, sizeof(Heartbeat), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("mmap of a heartbeat failed");
  beat_ = new (memory) Heartbeat();
  // Left at 0, the first idle test would measure from the clock's epoch.
  beat_->beatMs = steadyMs();
}

SharedHeartbeat::~SharedHeartbeat() {
  beat_->~Heartbeat();
  munmap(beat_, sizeof(Heartbeat));
}

int64_t actionBudgetMs(const Entry& entry, double frameBudgetMs, double slackSeconds) {
  // A line of 2000 ms is 60 frames; at 50 ms each with 5 s of slack, that gives 8000 ms.
  return static_cast<int64_t>((slackSeconds + lineMs(entry.line) * 30.0 / 1000 * frameBudgetMs / 1000) *
                              1000);
}

// searchFloor limits each walk by the same sum, so a change to its wait or slack belongs here too.
int64_t searchBudgetMs(int walks, int steps, double frameBudgetMs) {
  // A walk's step waits at most 2.5 s (75 frames); each walk has 10 s of slack.
  return static_cast<int64_t>(walks * (10 + steps * (1 + 75 * frameBudgetMs / 1000)) * 1000) + 10'000;
}

std::string hangMessage(const Entry& entry, double frameBudgetMs, double slackSeconds) {
  char budget[96];
  std::snprintf(budget, sizeof budget, "%.3g s of slack and %.3g ms a frame", slackSeconds, frameBudgetMs);
  const std::string line = journalLine(entry);
  return "\"" + line.substr(0, 80) + (line.size() > 80 ? "…" : "") + "\" passed its real time (" + budget +
         ")";
}

std::function<bool()> after(double seconds) {
  // Time runs from here, not from the fork, so each child needs a fresh limit.
  const int64_t deadline = steadyMs() + static_cast<int64_t>(seconds * 1000);
  return [deadline] { return steadyMs() > deadline; };
}

ChildEnd runChild(const std::function<int()>& body, ChildExit how, const std::string& errorsPath,
                  const std::function<bool()>& expired) {
  // Text still buffered would be copied into the child and printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    if (!errorsPath.empty()) {
      const int fd = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
      }
    }
    // Stays 99 when body throws a std::exception, apart from the codes a walk returns.
    int code = 99;
    try {
      code = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "monkey child: %s\n", e.what());
    }
    // _exit leaves stdio buffers unwritten.
    std::fflush(stdout);
    std::fflush(stderr);
    if (how == ChildExit::Quick) _exit(code);
    std::exit(code);
  }
  ChildEnd end;
  int status = 0;
  int64_t pause = 1;
  while (true) {
    // WNOHANG returns at once, leaving the loop free to ask expired.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    if (expired && expired()) {
      kill(pid, SIGKILL);
      // Reaps the child and fills status; one that ended just before the kill can be both exited
      // and timedOut.
      waitpid(pid, &status, 0);
      end.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    pause = std::min<int64_t>(pause * 2, 20);
  }
  end.exited = WIFEXITED(status);
  end.code = end.exited ? WEXITSTATUS(status) : 0;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (!errorsPath.empty()) {
    std::ifstream in(errorsPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    end.errors = text.str();
  }
  return end;
}

namespace {

// The line of text holding fragment, or "".
std::string lineWith(const std::string& text, const std::string& fragment) {
  const size_t at = text.find(fragment);
  if (at == std::string::npos) return {};
  const size_t start = text.rfind('\n', at);
  const size_t end = text.find('\n', at);
  // For "c" in "a\nbc\nd", start is 1 and end is 4, giving "bc".
  return text.substr(
      start == std::string::npos ? 0 : start + 1,
      end == std::string::npos ? std::string::npos : end - (start == std::string::npos ? 0 : start + 1));
}

// The first frame of a sanitizer's stack that lies in the project's sources ("src/...:LINE"), or "".
std::string firstOwnFrame(const std::string& text, size_t from) {
  const size_t at = text.find("/src/", from);
  if (at == std::string::npos) return {};
  const size_t end = text.find_first_of(" \n)", at);
  return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

}  // namespace

std::optional<Failure> deathOf(const ChildEnd& end) {
  const std::string& e = end.errors;
  for (const char* tool : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "MemorySanitizer"}) {
    const std::string line = lineWith(e, std::string("ERROR: ") + tool);
    if (line.empty()) continue;
    // "==1234==ERROR: AddressSanitizer: heap-use-after-free on address ..." -> the kind of error.
    std::string what = line.substr(line.find(tool));
    const size_t cut = what.find(" on ");
    if (cut != std::string::npos) what = what.substr(0, cut);
    // Searching from the report's line skips paths printed earlier.
    const std::string frame = firstOwnFrame(e, e.find(line));
    return Failure{"sanitizer", maskNumbers(what) + (frame.empty() ? "" : " at " + frame), line};
  }
  const std::string ub = lineWith(e, "runtime error:");
  if (!ub.empty()) {
    // "src/game/x.cpp:12:5: runtime error: signed integer overflow: ..." -> place and kind.
    const size_t at = ub.find("runtime error:");
    std::string place = ub.substr(0, at);
    const size_t src = place.find("src/");
    if (src != std::string::npos) place = place.substr(src);
    while (!place.empty() && (place.back() == ' ' || place.back() == ':')) place.pop_back();
    // 15 covers "runtime error:" and its space.
    std::string what = ub.substr(at + 15);
    const size_t colon = what.find(':');
    if (colon != std::string::npos) what = what.substr(0, colon);
    return Failure{"sanitizer", "UndefinedBehaviorSanitizer " + maskNumbers(what) + " at " + place, ub};
  }
  // A timed-out child died by the parent's own SIGKILL, so callers report the hang themselves.
  if (!end.exited && !end.timedOut) {
    const char* name = strsignal(end.signal);
    return Failure{
        "crash", name ? name : std::to_string(end.signal),
        std::string("killed by signal ") + std::to_string(end.signal) + " (" + (name ? name : "?") + ")"};
  }
  return std::nullopt;
}

}  // namespace monkey
