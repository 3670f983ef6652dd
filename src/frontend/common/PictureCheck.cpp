// Reading the library's pictures once with SDL_image, at start, on a few threads.
#include "frontend/common/PictureCheck.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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
  return FileStamp{path, size, time.time_since_epoch().count()};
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

}  // namespace

void checkPictures(const platform::AssetLibrary& library) {
  const std::vector<platform::PictureUse> uses = library.pictures();
  if (uses.empty()) return;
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
