// Start-up: the headless player from exec to the end of a one-line script, against a bare SDL program
// from exec to the end of its one line of text (bench/start/), started in turns.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> sample) {
  if (sample.empty()) return 0;
  std::nth_element(sample.begin(), sample.begin() + static_cast<ptrdiff_t>(sample.size() / 2), sample.end());
  return sample[sample.size() / 2];
}

// Runs a program with its output to /dev/null (standard input from a file when given) and returns
// the milliseconds from the spawn to its end, or -1 when it fails.
double runMs(const std::vector<std::string>& args, const std::string& input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const Clock::time_point t = Clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// The player's start (a fresh save, the title's first frame, one `wait 0`) against the bare
// program's; target: at most 1.5x.
void BM_HeadlessStartVsBareSdl(benchmark::State& state) {
  const std::string script = "/tmp/kc-bench-start-" + std::to_string(getpid()) + ".txt";
  std::ofstream(script) << "wait 0\n";
  std::vector<double> game, bare;
  for (auto _ : state) {
    const double g = runMs({KC_BINARY_DIR "/kitchencar", "--headless"}, script);
    const double b = runMs({KC_BINARY_DIR "/kc_bare_start"}, "");
    if (g < 0 || b < 0) {
      state.SkipWithError("a program failed to start or did not end with exit 0");
      break;
    }
    game.push_back(g);
    bare.push_back(b);
  }
  std::remove(script.c_str());
  state.counters["game_ms"] = median(game);
  state.counters["bare_ms"] = median(bare);
  state.counters["ratio"] = median(bare) > 0 ? median(game) / median(bare) : 0;
  state.counters["target_max"] = 1.5;
}
BENCHMARK(BM_HeadlessStartVsBareSdl)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
