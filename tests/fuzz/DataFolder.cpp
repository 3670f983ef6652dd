// Makes a whole data folder from one input of a data fuzz target, for the whole-program check of
// scripts/fuzz.sh (the real game started on fuzzed data).
//
//   kc_fuzz_data_folder TARGET INPUT REAL_DATA OUT
//
// OUT becomes a copy of the real data folder with the input's files ("=== NAME" headers, as the
// target reads them) in place: for assets the input's files are the whole of assets/, or after a first
// line "=== +real" they replace or join its files; for text, talks and episodes the files the input
// gives replace those of text/, talks/ or episodes/. Exit code 0, or 2 on bad arguments.
#include <cstdint>
#include <iostream>
#include <set>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: kc_fuzz_data_folder assets|text|talks|episodes INPUT REAL_DATA OUT\n";
    return 2;
  }
  const std::string target = argv[1];
  const std::string input = fuzz::readText(argv[2]);
  const fuzz::fs::path real = argv[3], out = argv[4];
  // The folder of data/ each target's files go to, its first file's name, and the names it reads.
  std::string folder, first;
  std::set<std::string> names;
  if (target == "assets") {
    folder = "assets";
    first = "a.json";
  } else if (target == "text") {
    folder = "text";
    first = "opening.json";
    names = {"opening.json", "tutorial.json", "boys.json", "requests.json"};
  } else if (target == "talks" || target == "episodes") {
    folder = target;
    first = target == "talks" ? "scenes.txt" : "episodes.txt";
    names = {first, "boy1.json", "boy2.json", "boy3.json", "boy4.json"};
  } else {
    std::cerr << "kc_fuzz_data_folder: no data target " << target << "\n";
    return 2;
  }
  std::error_code ec;
  fuzz::fs::remove_all(out, ec);
  fuzz::fs::copy(real, out, fuzz::fs::copy_options::recursive, ec);
  if (ec) {
    std::cerr << "kc_fuzz_data_folder: cannot copy " << real << ": " << ec.message() << "\n";
    return 2;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  if (target == "assets" && !fuzz::overReal(bytes, input.size())) {
    fuzz::fs::remove_all(out / folder);
    fuzz::fs::create_directories(out / folder);
  }
  for (const fuzz::Section& file : fuzz::sections(bytes, input.size(), first)) {
    if (names.empty() || names.contains(file.name)) fuzz::Scratch::write(out / folder / file.name, file.text);
  }
  return 0;
}
