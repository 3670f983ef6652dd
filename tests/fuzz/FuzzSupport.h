// What the fuzz targets share: an input cut into named files, a scratch folder to write them into, the
// real data files, and the check every target makes of a loader's error.
//
// An input for a target that reads several files is the files one after another, each starting with a
// line "=== NAME" (a plain file name); text before the first such line belongs to the target's first
// file. The asset target reads a first line "=== +real" as "over the real library's files". A finding
// (a loader that throws anything but its own error, or an error that names no file) is written on
// standard error and ends the process with abort(), which libFuzzer keeps as a crash.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// One file of an input: its name and its bytes.
struct Section {
  std::string name;
  std::string text;
};

// True when a name may be a file of the data folder: 1 to 40 of A-Z a-z 0-9 . _ -, not . or ..
inline bool plainName(std::string_view name) {
  if (name.empty() || name.size() > 40 || name == "." || name == "..") return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The title of the first line that marks an input as files over the real ones.
inline constexpr std::string_view kOverReal = "+real";

// True when the input's first line is "=== +real".
inline bool overReal(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string mark = "=== " + std::string(kOverReal);
  return input.substr(0, mark.size()) == mark &&
         (input.size() == mark.size() || input[mark.size()] == '\n' || input[mark.size()] == '\r');
}

// Cuts an input into its files; a header whose name is not plain names its file "fN" (N its place).
// At most `most` files are kept; a later file of a name replaces the earlier.
inline std::vector<Section> sections(const uint8_t* data, size_t size, const std::string& firstName,
                                     size_t most = 16) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Section> out;
  const auto add = [&out, most](const std::string& name, const std::string& text) {
    for (Section& s : out) {
      if (s.name == name) {
        s.text = text;
        return;
      }
    }
    if (out.size() < most) out.push_back({name, text});
  };
  std::string name = firstName;
  std::string body;
  bool open = false;  // a file has begun (a header, or text before any)
  for (size_t pos = 0; pos < input.size();) {
    const size_t end = input.find('\n', pos);
    const size_t next = end == std::string_view::npos ? input.size() : end + 1;
    const std::string_view line = input.substr(pos, next - pos);
    if (line.substr(0, 4) == "=== ") {
      if (open) add(name, body);
      std::string_view title = line.substr(4);
      while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.remove_suffix(1);
      if (pos == 0 && title == kOverReal) {
        pos = next;  // a mark, no file
        continue;
      }
      name = plainName(title) ? std::string(title) : "f" + std::to_string(out.size() + 1);
      body.clear();
    } else {
      body.append(line);
    }
    open = true;
    pos = next;
  }
  if (open) add(name, body);
  return out;
}

// A finding: says what and where, and ends the process as a crash.
[[noreturn]] inline void finding(const std::string& what) {
  std::cerr << "fuzz finding: " << what << "\n" << std::flush;
  std::abort();
}

// Holds a loader's error to the rule that it names its file: the message starts with one of the
// prefixes (a file's path, or the folder's) and a ": " after it, and says something after that.
inline void expectNamesAFile(const std::string& message, const std::vector<std::string>& prefixes,
                             const char* kind) {
  for (const std::string& prefix : prefixes) {
    if (message.size() > prefix.size() + 2 && message.compare(0, prefix.size(), prefix) == 0 &&
        (message.compare(prefix.size(), 2, ": ") == 0 || message[prefix.size()] == '/')) {
      return;
    }
  }
  finding(std::string(kind) + " that names no file it was given: " + message.substr(0, 400));
}

// The whole file as text (empty when it cannot be read).
inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder of this process, emptied for each input and removed at exit.
class Scratch {
 public:
  Scratch() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "kc-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) finding("cannot make a scratch folder");
    dir_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The folder `name` inside the scratch folder, made empty.
  fs::path fresh(const std::string& name) const {
    const fs::path folder = dir_ / name;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    return folder;
  }

  // Writes a file.
  static void write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }

 private:
  fs::path dir_;
};

// The scratch folder of the process (made on first use).
inline Scratch& scratch() {
  static Scratch folder;
  return folder;
}

}  // namespace fuzz
