// Fuzz target: the talk records and the boys' talk texts.
//
// The input's files ("=== NAME" headers: scenes.txt, boy1.json … boy4.json) stand for those of the
// real talk folder; the files it does not give are the real ones. Every line of its scene table is
// read as a record on its own, then the whole book is loaded. Each read either succeeds or throws
// TextError naming its file; anything else is a finding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "game/talk/TalkBook.h"
#include "game/talk/TalkRecord.h"
#include "game/text/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::array<std::string, 5> kNames = {"scenes.txt", "boy1.json", "boy2.json", "boy3.json",
                                                    "boy4.json"};
  static const std::array<std::string, 5> real = [] {
    std::array<std::string, 5> texts;
    for (size_t i = 0; i < kNames.size(); ++i) {
      texts[i] = fuzz::readText(fuzz::fs::path(KC_DATA_DIR) / "talks" / kNames[i]);
    }
    return texts;
  }();
  std::array<std::string, 5> texts = real;
  for (const fuzz::Section& file : fuzz::sections(data, size, "scenes.txt")) {
    for (size_t i = 0; i < kNames.size(); ++i) {
      if (file.name == kNames[i]) texts[i] = file.text;
    }
  }
  const std::string scenes = "data/talks/scenes.txt";
  std::array<std::string, 4> boyTexts, boyPaths;
  for (size_t i = 0; i < 4; ++i) {
    boyTexts[i] = texts[i + 1];
    boyPaths[i] = "data/talks/" + kNames[i + 1];
  }
  std::istringstream lines(texts[0]);
  std::string line;
  for (int number = 1; std::getline(lines, line) && number <= 64; ++number) {
    try {
      game::TalkRecord::parse(line, scenes, number);
    } catch (const game::TextError& e) {
      fuzz::expectNamesAFile(e.what(), {scenes}, "a talk record error");
    } catch (const std::exception& e) {
      fuzz::finding(std::string("the talk record reader threw another error: ") + e.what());
    }
  }
  try {
    game::TalkBook::parse(texts[0], scenes, boyTexts, boyPaths);
  } catch (const game::TextError& e) {
    fuzz::expectNamesAFile(e.what(), {scenes, boyPaths[0], boyPaths[1], boyPaths[2], boyPaths[3]},
                           "a talk book error");
  } catch (const std::exception& e) {
    fuzz::finding(std::string("the talk book threw another error: ") + e.what());
  }
  return 0;
}
