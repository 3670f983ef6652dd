// Reading the files of a data folder (the asset library, pictures, texts, talks, episodes, music).
//
// A data folder is outside input: any of its files may be a symlink to a device, a FIFO, a folder or
// a file anywhere else. Every data file is therefore read through one reader that takes only a
// regular file of at most a given size lying, once every symlink is resolved, inside the data folder.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The largest text data file read (JSON and line files): far beyond any of ours, it keeps a stray
// file from filling memory.
inline constexpr std::uintmax_t kMaxDataFileBytes = 4u << 20;
// The largest picture file read.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 16u << 20;

// Why path cannot be read as a data file of the data folder folder (empty: the working folder), or
// empty when it can: "no such file", "a folder, not a file", "not a regular file", "leads out of the
// data folder ...", "larger than N MB", "cannot read the file: why". Opens nothing that could block.
std::string dataFileFault(const std::string& path, const std::string& folder, std::uintmax_t maxBytes);

// Reads such a file whole; nullopt with fault set to why (as above) when it cannot.
std::optional<std::string> readDataFile(const std::string& path, const std::string& folder,
                                        std::uintmax_t maxBytes, std::string& fault);

// The same reader for many files of one data folder: the folder, and each folder its files lie in,
// resolved once (a start reads some three hundred files from a dozen folders; resolving a path
// looks at each of its names). One may be shared between threads.
class DataFolder {
 public:
  // folder: as for readDataFile (empty: the working folder).
  explicit DataFolder(std::string folder);

  // As dataFileFault and readDataFile for a file of this folder.
  std::string fault(const std::string& path, std::uintmax_t maxBytes) const;
  std::optional<std::string> read(const std::string& path, std::uintmax_t maxBytes, std::string& fault) const;

 private:
  int open(const std::string& path, std::uintmax_t maxBytes, std::string& fault) const;
  std::optional<std::string> resolve(const std::string& path) const;

  std::string folder_;
  std::optional<std::string> root_;  // resolved; nullopt when it cannot be, rootError_ saying why
  int rootError_ = 0;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::string, std::less<>> resolved_;  // the folders of files read
};

// The data folder of a file that lies one folder deep in it ("data/text/boys.json" gives "data").
std::string dataFolderOf(const std::string& path);

}  // namespace platform
