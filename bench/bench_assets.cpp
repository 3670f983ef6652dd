// Cost of loading and checking the asset library: a generated 300-symbol library, as one text and as
// a folder of files merged with extends, and the game's own library when data/assets exists.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/KitchenCarGame.h"
#include "platform/Assets.h"
#include "platform/ClassRegistry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSymbols = 300;
constexpr int kParts = 30;  // the first symbols, which place nothing

// One symbol of a typical screen: 30 frames, 4 labels, a look per state, 2 text fields and, past the
// first 30 (the parts), 8 placements of parts (so no tree places itself, and none grows beyond what a
// screen makes).
std::string symbolJson(int i) {
  std::string s =
      "\"Sym" + std::to_string(i) + "\": {\"frames\": 30, " +
      "\"labels\": {\"init\": 1, \"menu\": 5, \"talk\": 10, \"end\": 30}, " +
      "\"box\": {\"x\": -50, \"y\": -20, \"w\": 100, \"h\": 40}, \"fill\": \"#80FF8040\", " +
      "\"caption\": \"ボタン" + std::to_string(i) + "\", \"captionSize\": 24, " +
      "\"looks\": [{\"frames\": \"menu-talk\", \"fill\": \"#FF2040A0\"}], " +
      "\"textFields\": [{\"name\": \"title\", \"w\": 200, \"h\": 40, \"size\": 28, \"text\": "
      "\"おしらせ\"}, " +
      "{\"name\": \"entry\", \"input\": true, \"maxChars\": 4, \"multiline\": false}], \"placements\": [";
  for (int p = 0; p < 8 && i >= kParts; ++p) {
    if (p) s += ", ";
    s += "{\"name\": \"c" + std::to_string(p) + "\", \"symbol\": \"Sym" +
         std::to_string((i * 7 + p * 13) % kParts) + "\", \"frames\": \"" +
         (p % 2 ? "menu-end" : "1-4,init,talk") + "\", \"x\": " + std::to_string(p * 10) +
         ", \"y\": 20, \"scaleX\": -1, \"alpha\": 0.8}";
  }
  return s + "]}";
}

// The whole generated library as one file.
std::string libraryText() {
  std::string text = "{\"symbols\": {";
  for (int i = 0; i < kSymbols; ++i) text += (i ? ",\n" : "") + symbolJson(i);
  return text + "}}";
}

void BM_LoadLibrary300Symbols(benchmark::State& state) {
  const std::string text = libraryText();
  for (auto _ : state) {
    platform::AssetLibrary library = platform::AssetLibrary::loadText(text, "generated.json");
    benchmark::DoNotOptimize(library.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadLibrary300Symbols)->Unit(benchmark::kMillisecond);

// The same symbols in 10 files read from disk, each file extending a root symbol with 10 placements.
void BM_LoadDir300Symbols(benchmark::State& state) {
  std::string dir = (fs::temp_directory_path() / "kc-bench-assets-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  for (int f = 0; f < 10; ++f) {
    std::string text = "{\"symbols\": {";
    for (int i = f * kSymbols / 10; i < (f + 1) * kSymbols / 10; ++i) {
      text += (i % (kSymbols / 10) ? ",\n" : "") + symbolJson(i);
    }
    if (f == 0) text += ",\n\"Root\": {\"frames\": 30, \"labels\": {\"talk\": 10}}";
    text += "}, \"extends\": {\"Root\": {\"placements\": [";
    for (int p = 0; p < 10; ++p) {
      text += std::string(p ? ", " : "") + "{\"name\": \"f" + std::to_string(f) + "p" + std::to_string(p) +
              "\", \"symbol\": \"Sym" + std::to_string(f * 30 + p + 1) + "\", \"frames\": \"talk\"}";
    }
    std::ofstream(dir + "/part" + std::to_string(f) + ".json") << text << "]}}}";
  }
  for (auto _ : state) {
    platform::AssetLibrary library = platform::AssetLibrary::loadDir(dir);
    benchmark::DoNotOptimize(library.size());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadDir300Symbols)->Unit(benchmark::kMillisecond);

// One symbol with n labels, one frame each.
std::string manyLabelsText(int n) {
  std::string text = "{\"symbols\": {\"Many\": {\"frames\": " + std::to_string(n) + ", \"labels\": {";
  for (int i = 0; i < n; ++i) {
    text += (i ? ", " : "") + std::string("\"l") + std::to_string(i) + "\": " + std::to_string(i + 1);
  }
  return text + "}}}}";
}

// One symbol with n named placements of a leaf, one frame each (every name is checked for a clash).
std::string manyPlacementsText(int n) {
  std::string text =
      "{\"symbols\": {\"Leaf\": {}, \"Wide\": {\"frames\": " + std::to_string(n) + ", \"placements\": [";
  for (int i = 0; i < n; ++i) {
    text += (i ? ", " : "") + std::string("{\"name\": \"p") + std::to_string(i) +
            "\", \"symbol\": \"Leaf\", \"frames\": " + std::to_string(i + 1) + "}";
  }
  return text + "]}}}";
}

// Loading grows with the count: 20k, 40k and 80k labels on one symbol take time in proportion.
void BM_LoadManyLabels(benchmark::State& state) {
  const std::string text = manyLabelsText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::AssetLibrary library = platform::AssetLibrary::loadText(text, "labels.json");
    benchmark::DoNotOptimize(library.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadManyLabels)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();

// The same for 20k, 40k and 80k named placements on one symbol.
void BM_LoadManyPlacements(benchmark::State& state) {
  const std::string text = manyPlacementsText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::AssetLibrary library = platform::AssetLibrary::loadText(text, "placements.json");
    benchmark::DoNotOptimize(library.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadManyPlacements)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

#ifdef KC_DATA_DIR
// The game's own asset folder, as the game loads it at start.
void BM_LoadGameAssets(benchmark::State& state) {
  const std::string dir = std::string(KC_DATA_DIR) + "/assets";
  if (!fs::is_directory(dir)) {
    state.SkipWithError("no data/assets folder yet");
    return;
  }
  // The talk scenes' and episodes' timelines are generated from their records and join the folder's.
  frontend::GameModule module = program::gameModule();
  module.config.dataDir = KC_DATA_DIR;
  for (auto _ : state) {
    platform::AssetLibrary library = platform::AssetLibrary::loadDir(
        dir, [&](platform::AssetLibrary& generated) { module.generateSymbols(generated, module.config); });
    benchmark::DoNotOptimize(library.size());
  }
}
BENCHMARK(BM_LoadGameAssets)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
