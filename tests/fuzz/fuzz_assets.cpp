// Fuzz target: the asset library loader on a data folder written from the input.
//
// The input's files ("=== NAME" headers, FuzzSupport.h) make an assets folder of their own; after a
// first line "=== +real" they go over the real library's files instead (a file of a real file's name
// replaces it, any other is added, and "{}" stands for a file taken away), so that one fuzzed file
// is loaded with the rest of the real library. The folder is loaded as the game loads its library:
// every *.json of the folder, merged, the symbols the game generates from its real talk and episode
// records added (the real pictures beside it, for the stills the episodes name), and the whole checked. The
// load either succeeds or throws AssetError naming a file of the folder (or the folder, or a real record file
// for a generated symbol); anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "app/KitchenCarGame.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const frontend::GameModule game = program::gameModule();
  static const std::map<std::string, std::string> real = [] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fuzz::fs::directory_iterator(fuzz::fs::path(KC_DATA_DIR) / "assets")) {
      files[entry.path().filename().string()] = fuzz::readText(entry.path());
    }
    return files;
  }();
  const fuzz::fs::path dir = fuzz::scratch().fresh("assets");
  // The generated episodes name their stills in the folder's pictures/, as a data folder has them:
  // the real pictures stand beside the fuzzed assets.
  const fuzz::fs::path pictures = dir.parent_path() / "pictures";
  if (!fuzz::fs::exists(pictures)) {
    fuzz::fs::create_directory_symlink(fuzz::fs::path(KC_DATA_DIR) / "pictures", pictures);
  }
  std::map<std::string, std::string> files;
  if (fuzz::overReal(data, size)) files = real;
  for (const fuzz::Section& file : fuzz::sections(data, size, "a.json")) files[file.name] = file.text;
  for (const auto& [name, text] : files) fuzz::Scratch::write(dir / name, text);
  try {
    platform::AssetLibrary::loadDir(
        dir.string(), [](platform::AssetLibrary& library) { game.generateSymbols(library, game.config); });
  } catch (const platform::AssetError& e) {
    fuzz::expectNamesAFile(e.what(), {dir.string(), game.config.dataDir}, "an asset error");
  } catch (const std::exception& e) {
    fuzz::finding(std::string("the asset loader threw another error: ") + e.what());
  }
  return 0;
}
