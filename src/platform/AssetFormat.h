// What the asset library's files share (frame sets, the reader, the checks): the limits of the file
// format and the one shape of every message, "FILE: symbol NAME: FIELD: what".
// Internal to src/platform/; the public interface is Assets.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DataFile.h"

namespace platform::assets {

// The highest frame number a file may name; far beyond any timeline, it keeps the arithmetic safe.
inline constexpr int kMaxFrame = 1000000;

// The longest name of a label, in bytes. Frame sets look labels up by their text, trying the item
// whole and each side of each dash in it; with names bounded, an item longer than a label is no label
// and is never looked up, so reading a frame set stays linear in its length however it is written.
inline constexpr std::size_t kMaxLabelBytes = 256;

// How many lists and objects a file may nest. The format itself needs six (file, symbols, symbol,
// looks, look, box); the bound keeps a damaged or hostile file from building an unbounded tree.
inline constexpr std::size_t kMaxDepth = 64;

// How many clips one instance of a symbol may make: itself and every clip its placements make, on all
// of its frames together. A few bytes of file can otherwise describe millions of clips (a symbol
// placing ten of a symbol placing ten of ...); the game's largest symbol makes about a hundred.
inline constexpr uint64_t kMaxClipsPerSymbol = 100000;

// Builds "FILE: symbol NAME: FIELD: what", leaving out the parts that are empty.
inline std::string message(const std::string& file, const std::string& symbol, const std::string& field,
                           const std::string& what) {
  std::string text = file + ": ";
  if (!symbol.empty()) text += "symbol " + symbol + ": ";
  if (!field.empty()) text += field + ": ";
  return text + what;
}

// What is wrong with a picture's path as a look names it (a path inside the pictures folder, ending
// in .svg, no "..", no backslash), or empty when nothing is.
std::string pictureFault(std::string_view picture);

// A picture's path in double quotes as a message shows it, control bytes written \xNN.
std::string quotePicture(std::string_view picture);

// What is wrong with a picture's file (missing, not a regular file inside the data folder, too
// large, not an SVG document with a usable size), or empty when nothing is.
std::string pictureFileFault(const std::string& path, const DataFolder& dataFolder);

// Text in double quotes, as messages show names and values.
inline std::string quote(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

}  // namespace platform::assets
