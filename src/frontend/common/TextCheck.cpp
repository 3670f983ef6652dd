// Measuring the shown texts at start, remembering the texts found to fit.
#include "frontend/common/TextCheck.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frontend/common/CacheFile.h"
#include "frontend/common/FontLocator.h"
#include "frontend/common/FontSet.h"
#include "frontend/common/PictureCheck.h"
#include "frontend/common/TextLayout.h"

namespace frontend {
namespace {

// The longest text laid out to be measured.
constexpr size_t kMaxCheckedBytes = 4096;

// The cache file is read up to this size, and holds at most this many texts.
constexpr std::uintmax_t kCacheBytes = 4 << 20;
constexpr size_t kCacheTexts = 100'000;

// FNV-1a, 64 bits: the same value in every build, so a key written by one run is read by the next.
struct Fnv {
  uint64_t value = 14695981039346656037ull;
  Fnv& add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      value ^= c;
      value *= 1099511628211ull;
    }
    value ^= 0xFF;  // a field's end, so "ab" "c" and "a" "bc" differ
    value *= 1099511628211ull;
    return *this;
  }
  Fnv& add(double number) {
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    return add(std::string_view(digits, error == std::errc() ? static_cast<size_t>(end - digits) : 0));
  }
};

// A text in its box, as a key.
uint64_t keyOf(const platform::ShownText& shown) {
  return Fnv().add(shown.box.size).add(shown.box.w).add(shown.box.h).add(shown.text).value;
}

// A file's or folder's path, size (0 for a folder) and last change, as text ("-" when it cannot be
// had).
std::string stampOf(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size =
      std::filesystem::is_directory(path, ec) ? 0 : std::filesystem::file_size(path, ec);
  if (ec) return path + " -";
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return path + " -";
  return path + ' ' + std::to_string(size) + ' ' + std::to_string(time.time_since_epoch().count());
}

// The folder under an XDG base directory ($VAR when absolute, else ~/FALLBACK), or "" without a home.
std::string xdgFolder(const char* var, const char* fallback, const char* name) {
  const char* value = std::getenv(var);
  if (value && *value == '/') return std::string(value) + '/' + name;
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) + '/' + fallback + '/' + name : std::string();
}

// What fontconfig's choice of the Latin face rests on, without starting fontconfig: its settings
// and the folders of its configuration, caches and fonts, each as a file stamp (installing or
// removing a font, or running fc-cache, changes one of these folders).
std::string fontconfigState() {
  std::string state;
  for (const char* var : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
    const char* value = std::getenv(var);
    state += std::string(var) + '=' + (value ? value : "") + '\n';
  }
  const char* home = std::getenv("HOME");
  for (const std::string& folder :
       {std::string("/etc/fonts"), std::string("/etc/fonts/conf.d"), std::string("/var/cache/fontconfig"),
        std::string("/usr/share/fonts"), std::string("/usr/local/share/fonts"),
        xdgFolder("XDG_CACHE_HOME", ".cache", "fontconfig"),
        xdgFolder("XDG_CONFIG_HOME", ".config", "fontconfig"),
        xdgFolder("XDG_DATA_HOME", ".local/share", "fonts"),
        home ? std::string(home) + "/.fonts" : std::string()}) {
    if (!folder.empty()) state += stampOf(folder) + '\n';
  }
  return state;
}

// What a measurement depends on besides the text and its box: the program (its layout rules), the
// Japanese and Latin faces (the files a cache names, as fontconfig chose them; "" for none) and what
// fontconfig's choice rests on, each file as a stamp. Fontconfig itself is not started for it.
uint64_t measuringIdentity(const std::string& japanese, const std::string& latin) {
  static const uint64_t known = Fnv().add(stampOf("/proc/self/exe")).add(fontconfigState()).value;
  return Fnv().add(std::to_string(known)).add(stampOf(japanese)).add(stampOf(latin)).value;
}

// True when every character of a text is drawn by the Japanese or the Latin face: no fallback font
// (which another font installed later could change) and no replacement character.
bool mainFacesOnly(FontSet& fonts, std::string_view text) {
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find_first_of("\r\n", start);
    const std::string_view paragraph =
        text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    std::string drawn;
    for (const FontSet::Run& run : fonts.runs(paragraph)) {
      if (run.face != 0 && run.face != fonts.latinFace()) return false;
      drawn += run.text;
    }
    if (drawn != visibleText(paragraph)) return false;
    if (feed == std::string_view::npos) return true;
    start = feed + 1;
  }
}

// The texts found to fit: in this process, and those read from a cache file.
std::unordered_set<uint64_t> fitting;
std::unordered_set<uint64_t> cacheable;  // those of them a cache file may keep
std::unordered_set<std::string> cachesRead;

// Adds the keys a cache file keeps to fitting, when it was written with the same program and fonts.
// The first line is the identity in hex, the next two the Japanese and the Latin face's files ("-" for
// none), then a key in hex a line; a damaged or foreign file is passed over.
void loadCache(const std::string& cacheFile) {
  if (!cachesRead.insert(cacheFile).second) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(cacheFile, ec) ||
      std::filesystem::file_size(cacheFile, ec) > kCacheBytes)
    return;
  std::ifstream in(cacheFile, std::ios::binary);
  std::string line, japanese, latin;
  uint64_t identity = 0;
  if (!std::getline(in, line)) return;
  auto [p, e] = std::from_chars(line.data(), line.data() + line.size(), identity, 16);
  if (e != std::errc() || p != line.data() + line.size() || !std::getline(in, japanese) ||
      !std::getline(in, latin))
    return;
  if (japanese == "-") japanese.clear();
  if (latin == "-") latin.clear();
  if (identity != measuringIdentity(japanese, latin)) return;
  while (std::getline(in, line)) {
    uint64_t key = 0;
    const char* end = line.data() + line.size();
    auto [q, f] = std::from_chars(line.data(), end, key, 16);
    if (f != std::errc() || q != end) continue;
    fitting.insert(key);
    cacheable.insert(key);
  }
}

// Writes the identity and the keys of the texts just checked to the cache file (a new file put in
// place, so a reader never sees half of one). A cache that cannot be written only costs the next
// start its measuring.
void saveCache(const std::string& cacheFile, const std::vector<uint64_t>& keys) {
  std::ostringstream text;
  const std::string japanese = FontLocator::japaneseFont(), latin = FontLocator::latinFont();
  if (japanese.find('\n') != std::string::npos || latin.find('\n') != std::string::npos) return;
  text << std::hex << measuringIdentity(japanese, latin) << '\n'
       << (japanese.empty() ? "-" : japanese) << '\n'
       << (latin.empty() ? "-" : latin) << '\n';
  for (size_t i = 0; i < keys.size() && i < kCacheTexts; ++i) text << keys[i] << '\n';
  replaceCacheFile(cacheFile, text.str());
}

}  // namespace

std::string textCheckCache(const std::string& folder) {
  // One file for each program file, so two builds of the game on one machine keep theirs.
  std::error_code ec;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  char name[32];
  std::snprintf(name, sizeof name, "texts-fit-%016llx",
                static_cast<unsigned long long>(Fnv().add(program).value));
  return std::filesystem::path(pictureCheckCache(folder)).replace_filename(name).string();
}

void checkShownTexts(const std::vector<platform::ShownText>& texts, const std::string& cacheFile) {
  if (!cacheFile.empty()) loadCache(cacheFile);
  // Each text not yet found to fit is laid out once (the same text in the same box once), ahead of
  // the pass below that takes the texts in order: on up to four threads, each with fonts of its own,
  // when there are many.
  struct Measured {
    size_t lines = 0;
    double height = 0;
    bool cacheable = false;  // drawn in the Japanese and Latin faces only
  };
  std::vector<uint64_t> keys(texts.size());
  std::vector<size_t> unmeasured;  // indices of texts, each key once
  std::unordered_map<uint64_t, Measured> measured;
  for (size_t i = 0; i < texts.size(); ++i) {
    keys[i] = keyOf(texts[i]);
    if (fitting.contains(keys[i]) || texts[i].text.size() > kMaxCheckedBytes) continue;
    if (measured.try_emplace(keys[i]).second) unmeasured.push_back(i);
  }
  const auto measureWith = [&](FontSet& fonts, size_t i) {
    const platform::ShownText& shown = texts[i];
    const Measure measure = [&fonts](std::string_view text, double size) {
      return fonts.measure(text, size);
    };
    const TextLayout layout =
        layoutText(shown.text, shown.box.size, shown.box.w, shown.box.h, false, measure);
    Measured& result = measured.at(keys[i]);  // its own entry: the map is not changed meanwhile
    result.lines = layout.lines.size();
    result.height = layout.top + static_cast<double>(layout.lines.size()) * layout.lineHeight;
    result.cacheable = mainFacesOnly(fonts, shown.text);
  };
  // The fonts of the check on this thread are opened once, for the first text of the process that is
  // measured, and kept for the process, as the painter's fonts are.
  static FontSet* fonts = nullptr;
  constexpr size_t kTextsPerThread = 64;
  const size_t threads = std::min<size_t>(
      {4, std::max(1u, std::thread::hardware_concurrency()), unmeasured.size() / kTextsPerThread + 1});
  if (threads <= 1) {
    for (size_t i : unmeasured) {
      if (fonts == nullptr) fonts = new FontSet();
      measureWith(*fonts, i);
    }
  } else {
    std::atomic<size_t> next = 0;
    std::vector<std::exception_ptr> failed(threads);
    const auto measureSome = [&](size_t thread) {
      try {
        FontSet own;
        for (size_t k = next++; k < unmeasured.size(); k = next++) measureWith(own, unmeasured[k]);
      } catch (...) {
        failed[thread] = std::current_exception();
        next = unmeasured.size();
      }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(measureSome, t);
    measureSome(0);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failed) {
      if (failure) std::rethrow_exception(failure);
    }
  }

  std::vector<uint64_t> kept;  // the keys of these texts a cache file may keep
  bool learnt = false;
  const auto save = [&] {
    if (learnt && !cacheFile.empty()) saveCache(cacheFile, kept);
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    const platform::ShownText& shown = texts[i];
    const uint64_t key = keys[i];
    if (fitting.contains(key)) {
      if (cacheable.contains(key)) kept.push_back(key);
      continue;
    }
    // Far more than any box holds (the painter lays out no more of a text): refused unmeasured.
    if (shown.text.size() > kMaxCheckedBytes) {
      save();
      throw platform::AssetError(shown.where +
                                 ": does not fit its box: " + std::to_string(shown.text.size()) +
                                 " bytes, where no box holds " + std::to_string(kMaxCheckedBytes));
    }
    const Measured& result = measured.at(key);
    if (result.height > shown.box.h + 1e-9) {
      save();
      std::ostringstream what;
      what << shown.where << ": does not fit its box: " << result.lines << " lines take " << result.height
           << " of the box's " << shown.box.h << " stage units";
      throw platform::AssetError(what.str());
    }
    fitting.insert(key);
    if (result.cacheable) {
      cacheable.insert(key);
      kept.push_back(key);
      learnt = true;
    }
  }
  save();
}

}  // namespace frontend
