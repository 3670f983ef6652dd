// Reading the library's pictures once with SDL_image, at start.
#include "frontend/common/PictureCheck.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace frontend {

namespace {

// The size a picture is read at: enough to parse and draw all of it, at next to no cost.
constexpr int kCheckSize = 16;

// A file as read: its path, size and last change.
using FileStamp = std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type::rep>;

// Fills the stamp of a file; false when the file cannot be read (the reading itself then says why).
bool stampOf(const std::string& path, FileStamp& stamp) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return false;
  stamp = {path, size, time.time_since_epoch().count()};
  return true;
}

// The files this process has read without a fault.
std::mutex readMutex;
std::set<FileStamp> readFiles;

}  // namespace

void checkPictures(const platform::AssetLibrary& library) {
  for (const platform::PictureUse& use : library.pictures()) {
    const std::string path = library.picturePath(use.picture);
    FileStamp stamp;
    const bool stamped = stampOf(path, stamp);
    if (stamped) {
      const std::lock_guard lock(readMutex);
      if (readFiles.contains(stamp)) continue;
    }
    SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* surface = in ? IMG_LoadSizedSVG_RW(in, kCheckSize, kCheckSize) : nullptr;
    const std::string error = surface ? "" : (in ? IMG_GetError() : SDL_GetError());
    if (in) SDL_RWclose(in);
    if (!surface) {
      // The loader's form of message: the file, the symbol and the field that name the picture.
      throw platform::AssetError(use.file + ": symbol " + use.symbol + ": " + use.field + ": " + path +
                                 ": SDL_image cannot read it (" + error + ")");
    }
    SDL_FreeSurface(surface);
    if (stamped) {
      const std::lock_guard lock(readMutex);
      readFiles.insert(stamp);
    }
  }
}

}  // namespace frontend
