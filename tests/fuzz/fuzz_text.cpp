// Fuzz target: the text loader, through every text file the game reads from data/text/.
//
// The input's files ("=== NAME" headers: opening.json, tutorial.json, boys.json, requests.json) replace
// those of the real text folder in a folder of their own; the files it does not give are the real
// ones. The game's loaders read the folder: the shell's texts (the opening and the tutorial), the
// boys' labels and the request lines. Each either loads or throws TextError naming its file; anything
// else is a finding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/Config.h"
#include "game/ads/RequestPanel.h"
#include "game/shell/ShellTexts.h"
#include "game/text/BoyLabels.h"
#include "game/text/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::array<const char*, 4> kFiles = {"opening.json", "tutorial.json", "boys.json",
                                                    "requests.json"};
  static const std::map<std::string, std::string> real = [] {
    std::map<std::string, std::string> texts;
    for (const char* name : kFiles) texts[name] = fuzz::readText(fuzz::fs::path(KC_DATA_DIR) / "text" / name);
    return texts;
  }();
  const fuzz::fs::path dir = fuzz::scratch().fresh("text");
  std::map<std::string, std::string> files = real;
  for (const fuzz::Section& file : fuzz::sections(data, size, "opening.json")) {
    if (files.contains(file.name)) files[file.name] = file.text;
  }
  for (const auto& [name, text] : files) fuzz::Scratch::write(dir / name, text);
  const std::string folder = dir.string();
  const std::function<void()> loads[] = {
      [&] { game::ShellTexts::load(folder); },
      [&] { game::BoyLabels::load(folder + "/boys.json"); },
      [&] { game::RequestTexts::load(folder + "/requests.json"); },
  };
  for (const auto& load : loads) {
    try {
      load();
    } catch (const game::TextError& e) {
      fuzz::expectNamesAFile(e.what(),
                             {folder + "/opening.json", folder + "/tutorial.json", folder + "/boys.json",
                              folder + "/requests.json"},
                             "a text error");
    } catch (const std::exception& e) {
      fuzz::finding(std::string("a text loader threw another error: ") + e.what());
    }
  }
  return 0;
}
