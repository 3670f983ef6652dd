// Fuzz target: the episode records and the boys' episode pages.
//
// The input's files ("=== NAME" headers: episodes.txt, boy1.json … boy4.json) make an episode folder of
// their own: episodes.txt is the real one unless the input gives it, and a boy's pages file exists only
// when the input gives it (a boy without one plays placeholders). Every line of the records is read
// on its own, then the folder is loaded. Each read either succeeds or throws TextError naming its
// file; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "game/episodes/EpisodeBook.h"
#include "game/text/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string real = fuzz::readText(fuzz::fs::path(KC_DATA_DIR) / "episodes" / "episodes.txt");
  const fuzz::fs::path dir = fuzz::scratch().fresh("episodes");
  std::string records = real;
  for (const fuzz::Section& file : fuzz::sections(data, size, "episodes.txt")) {
    if (file.name == "episodes.txt") {
      records = file.text;
    } else if (file.name == "boy1.json" || file.name == "boy2.json" || file.name == "boy3.json" ||
               file.name == "boy4.json") {
      fuzz::Scratch::write(dir / file.name, file.text);
    }
  }
  fuzz::Scratch::write(dir / "episodes.txt", records);
  const std::string folder = dir.string();
  const std::string path = folder + "/episodes.txt";
  std::istringstream lines(records);
  std::string line;
  for (int number = 1; std::getline(lines, line) && number <= 64; ++number) {
    if (line.empty() || line[0] == '#') continue;
    try {
      game::EpisodeBook::parseLine(line, path, number);
    } catch (const game::TextError& e) {
      fuzz::expectNamesAFile(e.what(), {path}, "an episode record error");
    } catch (const std::exception& e) {
      fuzz::finding(std::string("the episode record reader threw another error: ") + e.what());
    }
  }
  try {
    game::EpisodeBook::load(folder);
  } catch (const game::TextError& e) {
    fuzz::expectNamesAFile(
        e.what(),
        {path, folder + "/boy1.json", folder + "/boy2.json", folder + "/boy3.json", folder + "/boy4.json"},
        "an episode book error");
  } catch (const std::exception& e) {
    fuzz::finding(std::string("the episode book threw another error: ") + e.what());
  }
  return 0;
}
