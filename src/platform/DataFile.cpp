// The one reader of data files.
#include "platform/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

// The path with every symlink resolved, or nullopt (errno set) when it cannot be.
std::optional<std::string> resolved(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string out(real);
  std::free(real);
  return out;
}

// "larger than 4 MB" (or KB for a small limit).
std::string tooLarge(std::uintmax_t maxBytes) {
  if (maxBytes >= (1u << 20)) return "larger than " + std::to_string(maxBytes >> 20) + " MB";
  return "larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

DataFolder::DataFolder(std::string folder) : folder_(std::move(folder)) {
  root_ = resolved(folder_.empty() ? "." : folder_);
  if (!root_) rootError_ = errno;
}

std::optional<std::string> DataFolder::resolve(const std::string& path) const {
  // A file whose own name is no link lies in its folder's resolved path under that name; a link (or
  // a name such as "..") is resolved whole.
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return resolved(path);
  char target;
  if (::readlink(path.c_str(), &target, 1) >= 0 || errno != EINVAL) return resolved(path);
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = resolved_.find(folder); it != resolved_.end())
      return it->second == "/" ? "/" + name : it->second + "/" + name;
  }
  const std::optional<std::string> real = resolved(folder);
  if (!real) return resolved(path);
  std::lock_guard<std::mutex> lock(mutex_);
  resolved_.emplace(folder, *real);
  return *real == "/" ? "/" + name : *real + "/" + name;
}

int DataFolder::open(const std::string& path, std::uintmax_t maxBytes, std::string& fault) const {
  if (!root_) {
    fault = "cannot find its data folder \"" + folder_ + "\": " + std::strerror(rootError_);
    return -1;
  }
  const std::optional<std::string>& root = root_;
  const std::optional<std::string> real = resolve(path);
  if (!real) {
    fault = errno == ENOENT ? std::string("no such file")
                            : std::string("cannot read the file: ") + std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (::stat(real->c_str(), &status) != 0) {
    fault = std::string("cannot read the file: ") + std::strerror(errno);
    return -1;
  }
  if (S_ISDIR(status.st_mode)) {
    fault = "a folder, not a file";
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    fault = "not a regular file";
    return -1;
  }
  if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
    fault = tooLarge(maxBytes);
    return -1;
  }
  const std::string inside = *root == "/" ? *root : *root + "/";
  if (!real->starts_with(inside)) {
    fault = "leads out of the data folder " + *root + " (to " + *real + ")";
    return -1;
  }
  // Non-blocking and without following a link: the name was checked as a regular file, and a FIFO
  // or a link put in its place since must neither hang the open nor lead elsewhere.
  const int fd = ::open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    fault = std::string("cannot read the file: ") + std::strerror(errno);
    return -1;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    fault = "not a regular file";
    return -1;
  }
  return fd;
}

std::string DataFolder::fault(const std::string& path, std::uintmax_t maxBytes) const {
  std::string fault;
  const int fd = open(path, maxBytes, fault);
  if (fd >= 0) ::close(fd);
  return fault;
}

std::optional<std::string> DataFolder::read(const std::string& path, std::uintmax_t maxBytes,
                                            std::string& fault) const {
  fault.clear();
  const int fd = open(path, maxBytes, fault);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fault = std::string("cannot read the file: ") + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    // The file may grow after it was measured: the limit holds for what is read.
    if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
      fault = tooLarge(maxBytes);
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::string dataFileFault(const std::string& path, const std::string& folder, std::uintmax_t maxBytes) {
  return DataFolder(folder).fault(path, maxBytes);
}

std::optional<std::string> readDataFile(const std::string& path, const std::string& folder,
                                        std::uintmax_t maxBytes, std::string& fault) {
  return DataFolder(folder).read(path, maxBytes, fault);
}

std::string dataFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path().parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace platform
