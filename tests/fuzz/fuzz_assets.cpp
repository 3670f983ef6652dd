// Fuzz target: the asset library loader on a data folder written from the input.
//
// The input's files ("=== NAME" headers, FuzzSupport.h) go into an assets folder of their own, which
// is loaded as the game loads its library: every *.json of the folder, merged, the symbols the game
// generates from its real talk and episode records added, and the whole checked. The load either
// succeeds or throws AssetError naming a file of the folder (or the folder, or a real record file for
// a generated symbol); anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "app/GameModule.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const frontend::GameModule game = program::gameModule();
  const fuzz::fs::path dir = fuzz::scratch().fresh("assets");
  for (const fuzz::Section& file : fuzz::sections(data, size, "a.json")) {
    fuzz::Scratch::write(dir / file.name, file.text);
  }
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
