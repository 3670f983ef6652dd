// Reading the files of a data folder (the asset library, pictures, texts, talks, episodes, music).
//
// A data folder is outside input: any of its files may be a symlink to a device, a FIFO, a folder or
// a file anywhere else. Every data file is therefore read through one reader that takes only a
// regular file of at most a given size lying, once every symlink is resolved, inside the data folder.
#pragma once

#include <cstdint>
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

// The data folder of a file that lies one folder deep in it ("data/text/boys.json" gives "data").
std::string dataFolderOf(const std::string& path);

}  // namespace platform
