// Reading the library's pictures once with SDL_image, at start, on a few threads, remembering the
// files read without a fault.
#include "frontend/common/PictureCheck.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "frontend/common/CacheFile.h"

namespace frontend {

namespace {

// The size a picture is read at: enough to parse all of it and draw it, at next to no cost.
constexpr int kCheckSize = 8;

// How many threads read pictures at most: parsing is most of a start-up's time once there are a
// couple of hundred, and each file is read on its own.
constexpr unsigned kMaxThreads = 4;

// A file as read: its path, size and last change.
using FileStamp = std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type::rep>;

// The stamp of a file, or nothing when it cannot be had (the reading then says why).
std::optional<FileStamp> stampOf(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  const std::filesystem::path whole = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  return FileStamp{whole.lexically_normal().string(), size, time.time_since_epoch().count()};
}

// The files this process has read without a fault.
std::mutex readMutex;
std::set<FileStamp> readFiles;

// What SDL_image says of a picture file it cannot read, or nothing when it reads it.
std::optional<std::string> readFault(const std::string& path) {
  const std::optional<FileStamp> stamp = stampOf(path);
  if (stamp) {
    const std::lock_guard lock(readMutex);
    if (readFiles.contains(*stamp)) return std::nullopt;
  }
  SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
  if (!in) return std::string(SDL_GetError());
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(in, kCheckSize, kCheckSize);
  SDL_RWclose(in);
  if (!surface) return std::string(IMG_GetError());
  SDL_FreeSurface(surface);
  if (stamp) {
    const std::lock_guard lock(readMutex);
    readFiles.insert(*stamp);
  }
  return std::nullopt;
}

// The cache file is read up to this size, and holds at most this many files; past them it starts
// again with the files of the library just checked.
constexpr std::uintmax_t kCacheBytes = 4 << 20;
constexpr size_t kCacheFiles = 20'000;

// Adds the files a cache file names to readFiles. A line is "SIZE TIME PATH"; anything else (a
// damaged or foreign file) is passed over: the pictures it would have vouched for are read again.
void loadCache(const std::string& cacheFile) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(cacheFile, ec) ||
      std::filesystem::file_size(cacheFile, ec) > kCacheBytes)
    return;
  std::ifstream in(cacheFile, std::ios::binary);
  std::string line;
  const std::lock_guard lock(readMutex);
  while (std::getline(in, line)) {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type::rep time = 0;
    const char* end = line.data() + line.size();
    auto [p, e] = std::from_chars(line.data(), end, size);
    if (e != std::errc() || p == end || *p != ' ') continue;
    auto [q, f] = std::from_chars(p + 1, end, time);
    if (f != std::errc() || q == end || *q != ' ' || q + 1 == end) continue;
    readFiles.emplace(std::string(q + 1, end), size, time);
  }
}

// Writes readFiles to the cache file (a new file put in place, so a reader never sees half of one).
// A cache that cannot be written only costs the next start its reading.
void saveCache(const std::string& cacheFile, const std::vector<std::string>& paths) {
  std::ostringstream text;
  {
    const std::lock_guard lock(readMutex);
    const bool all = readFiles.size() <= kCacheFiles;
    const std::set<std::string> wanted(paths.begin(), paths.end());
    for (const auto& [path, size, time] : readFiles) {
      if (path.find('\n') != std::string::npos || (!all && !wanted.contains(path))) continue;
      text << size << ' ' << time << ' ' << path << '\n';
    }
  }
  replaceCacheFile(cacheFile, text.str());
}

}  // namespace

std::string pictureCheckCache(const std::string& folder) {
  return (userCacheFolder() / folder / "pictures-read").string();
}

void checkPictures(const platform::AssetLibrary& library, const std::string& cacheFile) {
  const std::vector<platform::PictureUse> uses = library.pictures();
  if (uses.empty()) return;
  if (!cacheFile.empty()) loadCache(cacheFile);
  const auto known = [] {
    const std::lock_guard lock(readMutex);
    return readFiles.size();
  };
  const size_t knownBefore = known();
  // Each thread takes the next picture; the fault reported is that of the first picture in the
  // list that has one, whichever thread found it.
  std::vector<std::optional<std::string>> faults(uses.size());
  std::atomic<size_t> next = 0;
  const auto work = [&] {
    for (size_t i = next++; i < uses.size(); i = next++) {
      try {
        faults[i] = readFault(library.picturePath(uses[i].picture));
      } catch (const std::exception& e) {
        faults[i] = e.what();  // nothing may leave a thread: the fault is reported as the picture's
      }
    }
  };
  const unsigned threads = std::min<unsigned>({kMaxThreads, std::max(1u, std::thread::hardware_concurrency()),
                                               static_cast<unsigned>((uses.size() + 7) / 8)});
  // Every read is on a thread of its own, which frees what SDL keeps for it (its error text) as it
  // ends: on the main thread that would stay until the process ends.
  std::vector<std::thread> helpers;
  for (unsigned t = 0; t < threads; ++t) {
    helpers.emplace_back([&work] {
      work();
      SDL_TLSCleanup();
    });
  }
  for (std::thread& helper : helpers) helper.join();
  if (!cacheFile.empty() && known() != knownBefore) {
    std::vector<std::string> paths;
    for (const platform::PictureUse& use : uses) {
      if (auto stamp = stampOf(library.picturePath(use.picture))) paths.push_back(std::get<0>(*stamp));
    }
    saveCache(cacheFile, paths);
  }
  for (size_t i = 0; i < uses.size(); ++i) {
    if (!faults[i]) continue;
    // The loader's form of message: the file, the symbol and the field that name the picture.
    const platform::PictureUse& use = uses[i];
    throw platform::AssetError(use.file + ": symbol " + use.symbol + ": " + use.field + ": " +
                               library.picturePath(use.picture) + ": SDL_image cannot read it (" +
                               *faults[i] + ")");
  }
}

}  // namespace frontend
