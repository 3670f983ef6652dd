// Cost of a store flush: 100 changed keys committed durably (write-ahead log, full sync).
//
// The file lives in $KC_BENCH_DIR when set, else the system's temporary folder; on a tmpfs the sync
// costs nothing, so point KC_BENCH_DIR at a real disk to see what a player's phone would pay.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Store.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for one benchmark run, removed afterwards.
class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("KC_BENCH_DIR");
    std::string pattern = ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "kc-bench-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes 100 keys of mixed types with new values, then flushes them in one transaction.
void BM_StoreFlush100Keys(benchmark::State& state) {
  BenchDir dir;
  if (dir.path().empty()) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  platform::StoreHub hub(dir.path());
  platform::Store& store = hub.open("bench");
  std::vector<std::string> keys;
  for (int k = 0; k < 100; ++k) keys.push_back("key" + std::to_string(k));
  std::vector<double> seconds;
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 100; ++k) {
      switch (k % 4) {
        case 0:
          store.setInt(keys[k], round);
          break;
        case 1:
          store.setReal(keys[k], round + 0.5);
          break;
        case 2:
          store.setBool(keys[k], round % 2 == 0);
          break;
        default:
          store.setText(keys[k], "value " + std::to_string(round));
          break;
      }
    }
    if (!store.flush()) {
      state.SkipWithError("flush failed");
      return;
    }
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (!seconds.empty()) {
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  }
  // The last flush must be on disk: a second hub reads the file afresh.
  platform::StoreHub check(dir.path());
  if (check.open("bench").getInt("key0") != round) state.SkipWithError("the last flush is not on disk");
}
BENCHMARK(BM_StoreFlush100Keys)->Unit(benchmark::kMillisecond);

}  // namespace
