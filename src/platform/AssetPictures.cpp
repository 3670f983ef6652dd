// The pictures the asset library's looks name: the rules of their paths (outside input that names a
// file, so it must stay inside the pictures folder), the checks of their files, and the list of them
// a front end reads once at start.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/AssetFormat.h"
#include "platform/Assets.h"
#include "platform/DataFile.h"
#include "platform/Svg.h"

namespace platform {

namespace assets {

namespace {}  // namespace

std::string pictureFault(std::string_view picture) {
  if (picture.empty()) return "a picture needs a path inside pictures/, such as \"floor/tree.svg\"";
  for (const char c : picture) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "holds a control character";
    if (c == '\\') return "holds a backslash: name the file with / between folders";
  }
  if (picture.front() == '/') return "an absolute path: name the file by its path inside pictures/";
  // Every segment is a name: no "..", which would leave the folder, and no "." or empty one, so each
  // file has one spelling.
  size_t from = 0;
  while (true) {
    const size_t slash = picture.find('/', from);
    const std::string_view segment =
        picture.substr(from, slash == std::string_view::npos ? slash : slash - from);
    if (segment == "..") return "a \"..\" segment: the file must lie inside pictures/";
    if (segment.empty() || segment == ".") return "an empty or \".\" segment";
    if (slash == std::string_view::npos) {
      if (segment.size() <= 4 || segment.substr(segment.size() - 4) != ".svg") return "not an .svg file";
      return {};
    }
    from = slash + 1;
  }
}

std::string quotePicture(std::string_view picture) {
  std::string shown = "\"";
  for (const char c : picture) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

std::string pictureFileFault(const std::string& path, const DataFolder& dataFolder) {
  std::string fault;
  const std::optional<std::string> text = dataFolder.read(path, kMaxPictureFileBytes, fault);
  if (!text) return fault;
  try {
    svg::readRoot(*text);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return {};
}

}  // namespace assets

using assets::message;

namespace {

// Each look of every symbol, the default first, with the field that names its picture.
template <typename Visit>
void eachLook(const std::map<std::string, Symbol, std::less<>>& symbols, Visit visit) {
  for (const auto& [name, symbol] : symbols) {
    visit(symbol, symbol.look, std::string("picture"));
    for (size_t i = 0; i < symbol.frameLooks.size(); ++i) {
      visit(symbol, symbol.frameLooks[i].second, "looks[" + std::to_string(i) + "].picture");
    }
  }
}

}  // namespace

std::string AssetLibrary::picturePath(std::string_view picture) const {
  // In one allocation: the display list asks for a picture's path every frame.
  std::string path;
  path.reserve(picturesDir_.size() + 1 + picture.size());
  path.append(picturesDir_).append("/").append(picture);
  return path;
}

void AssetLibrary::checkPictures() const {
  // Each file is read once, however many looks name it, on up to four threads; no picture leads out
  // of the data folder that holds the pictures folder. The fault reported is the one a look-by-look
  // reading meets first.
  std::map<std::string, std::string, std::less<>> faults;
  std::vector<std::map<std::string, std::string, std::less<>>::iterator> files;
  if (!picturesDir_.empty()) {
    eachLook(symbols_, [&](const Symbol&, const Look& look, const std::string&) {
      if (look.picture.empty() || !assets::pictureFault(look.picture).empty()) return;
      const auto [it, fresh] = faults.emplace(look.picture, std::string());
      if (fresh) files.push_back(it);
    });
  }
  const DataFolder dataFolder(dataFolderOf(picturesDir_ + "/"));
  std::atomic<size_t> next = 0;
  const auto checkSome = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      files[i]->second = assets::pictureFileFault(picturePath(files[i]->first), dataFolder);
    }
  };
  std::vector<std::thread> helpers;
  const size_t threads =
      std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), files.size() / 16 + 1});
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(checkSome);
  checkSome();
  for (std::thread& helper : helpers) helper.join();

  eachLook(symbols_, [&](const Symbol& symbol, const Look& look, const std::string& field) {
    if (look.picture.empty()) return;
    const std::string& file = symbol.file.empty() ? source_ : symbol.file;
    const auto fail = [&](const std::string& what) {
      throw AssetError(message(file, symbol.name, field, what));
    };
    if (const std::string fault = assets::pictureFault(look.picture); !fault.empty()) {
      fail(assets::quotePicture(look.picture) + ": " + fault);
    }
    if (!look.hasBox) fail("a picture needs a box to fill");
    if (picturesDir_.empty())
      fail(assets::quotePicture(look.picture) + ": the library has no pictures folder to find it in");
    const std::string& fault = faults.find(look.picture)->second;
    if (!fault.empty()) fail(picturePath(look.picture) + ": " + fault);
  });
}

std::vector<PictureUse> AssetLibrary::pictures() const {
  std::vector<PictureUse> uses;
  std::set<std::string_view> seen;
  eachLook(symbols_, [&](const Symbol& symbol, const Look& look, const std::string& field) {
    if (look.picture.empty() || !seen.insert(look.picture).second) return;
    uses.push_back({look.picture, symbol.file.empty() ? source_ : symbol.file, symbol.name, field});
  });
  return uses;
}

}  // namespace platform
