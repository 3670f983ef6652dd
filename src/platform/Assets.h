// The asset library: every symbol the game's clips are made from.
//
// A symbol's look is a box drawn as a placeholder (a fill, an outline, a caption, text fields) or an
// SVG picture of the data folder's pictures/ filling the box (its caption still drawn over it). The
// library is a folder of JSON files (data/assets/*.json) written by hand, one per area of the game;
// see data/README.md for the format. A file may extend a symbol defined in another with more
// placements (the floor's instances on AppRoot's "game" frame live with the floor).
// Loading checks everything and throws AssetError naming the file, the symbol and the field.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A set of frame numbers, written "1-4,7,10-130" in the file. Items may also be labels of the
// container ("game,album"), resolved through labelFrame (which returns 0 for an unknown label).
class FrameSet {
 public:
  FrameSet() = default;
  // Parses "N", "N-M", labels and comma lists; throws std::invalid_argument on anything else.
  static FrameSet parse(std::string_view text,
                        const std::function<int(std::string_view)>& labelFrame = nullptr);
  static FrameSet range(int first, int last);
  bool contains(int frame) const;
  bool empty() const { return ranges_.empty(); }
  int last() const;   // highest frame in the set, 0 when empty
  int first() const;  // lowest frame in the set, 0 when empty
  // The inclusive ranges, sorted and merged ({1,4},{7,7}).
  const std::vector<std::pair<int, int>>& ranges() const { return ranges_; }
  bool intersects(const FrameSet& other) const;
  bool operator==(const FrameSet&) const = default;
  // The set written back as text ("1-4,7").
  std::string toString() const;

 private:
  std::vector<std::pair<int, int>> ranges_;  // inclusive, sorted, non-overlapping
};

// ARGB colour, 0xAARRGGBB.
using Color = uint32_t;

struct TextFieldDef {
  std::string name;
  double x = 0, y = 0, w = 100, h = 30;  // in the symbol's own units
  double size = 24;                      // font size
  Color color = 0xFF000000;
  std::string text;            // initial text
  std::string align = "left";  // left | center | right
  bool input = false;          // an input field the player types into
  int maxChars = 0;            // 0 = no limit; counts characters as a reader sees them
  bool multiline = true;       // false: line feeds and other control characters never enter
};

// A look: a rectangle (optional) drawn as a shape of a fill and an outline, or as a picture scaled to
// fill it; and a caption drawn centred in it.
struct Look {
  bool hasBox = false;
  double x = 0, y = 0, w = 0, h = 0;  // box relative to the registration point
  Color fill = 0;                     // 0 alpha = no fill
  Color stroke = 0;
  std::string caption;
  double captionSize = 24;
  Color captionColor = 0xFF000000;
  std::string shape = "rect";  // rect | ellipse
  // An SVG file drawn to fill the box in place of the shape: a path inside the library's pictures
  // folder ("floor/tree.svg"); empty for none.
  std::string picture;
};

// A child placed by the symbol's timeline on some of its frames.
struct Placement {
  std::string name;    // instance name, may be empty
  std::string symbol;  // the placed symbol
  FrameSet frames;     // frames of the container that hold this child
  double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
  bool visible = true;
  int depth = 0;  // order among the container's placed children; larger is in front
  // Where it was written, for messages: the file and its field ("placements[2]"); empty when
  // built by code.
  std::string file;
  std::string field;
};

struct Symbol {
  std::string name;
  int frames = 1;
  std::map<std::string, int, std::less<>> labels;  // label -> frame
  std::vector<Placement> placements;
  std::vector<TextFieldDef> textFields;
  Look look;                                          // default look
  std::vector<std::pair<FrameSet, Look>> frameLooks;  // looks that replace the default on some frames
  std::string sound;  // an event sound this symbol stands for (symbols named ...SE)
  std::string file;   // the file that defined it, for messages; empty when built by code

  // The look shown on a frame: the first frameLooks entry holding it, else the default.
  const Look& lookAt(int frame) const;
  // The frame of a label, or 0 when the symbol lacks it.
  int frameOf(std::string_view label) const {
    const auto it = labels.find(label);
    return it == labels.end() ? 0 : it->second;
  }
  // The label of the frame, or of the nearest labelled frame before it; empty if none.
  std::string labelAt(int frame) const;
};

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a picture is named: the file, the symbol and the field ("picture", "looks[2].picture").
struct PictureUse {
  std::string picture;  // the path inside the pictures folder
  std::string file, symbol, field;
};

class AssetLibrary {
 public:
  // Loads and checks a library file; its pictures are in the folder "pictures" beside the file's
  // folder (the data folder's, for a file of data/assets/). Throws AssetError
  // "FILE: symbol NAME: FIELD: what is wrong".
  static AssetLibrary loadFile(const std::string& path);
  // Same, from text already in memory (the name is used in messages); pictures are looked for in
  // picturesDir, and a library without one names none.
  static AssetLibrary loadText(std::string_view json, const std::string& fileName,
                               const std::string& picturesDir = "");
  // Loads every *.json of a folder, in name order, as one library, then checks it. The extends of
  // every file are applied after all files' symbols are defined, in file order. Then generate, when
  // given, adds the symbols a game builds from its own records (they may be placed by the files'
  // symbols, and may add placements to them) before the whole library is checked. The pictures are
  // in the folder "pictures" beside dir (data/assets -> data/pictures).
  static AssetLibrary loadDir(const std::string& dir,
                              const std::function<void(AssetLibrary&)>& generate = nullptr);

  // Adds or replaces a symbol (tests build small libraries this way). Call check() afterwards.
  void add(Symbol symbol);
  // Checks every symbol (labels inside the frame count and one label a frame, looks and placements
  // inside the frame count, placed symbols exist, no symbol places itself however deep, no duplicate
  // instance or text-field name on one frame, and no instance of a symbol makes more than 100,000
  // clips, itself and its placements' on all frames together), and every picture named is a path
  // inside the pictures folder, has a box and is an SVG file there with a usable size. Throws
  // AssetError naming the file.
  void check() const;

  // The folder the pictures are read from (empty: none).
  const std::string& picturesDir() const { return picturesDir_; }
  // Sets that folder, for a library built by code. Call check() afterwards.
  void setPicturesDir(std::string dir) { picturesDir_ = std::move(dir); }
  // The file of a picture named by a look: picturesDir()/picture.
  std::string picturePath(std::string_view picture) const;
  // Every picture the symbols name, each once, with the first place (by symbol name, the default look
  // before the looks) that names it.
  std::vector<PictureUse> pictures() const;

  // The symbol of that name, or nullptr. Inline: the loader and the checks ask for every placement.
  const Symbol* find(std::string_view name) const {
    const auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : &it->second;
  }
  const Symbol& get(std::string_view name) const;  // throws AssetError when missing
  size_t size() const { return symbols_.size(); }
  const std::string& source() const { return source_; }

 private:
  friend struct AssetLoader;
  // The checks of the trees symbols build: no cycle, and the cap on the clips of one instance.
  void checkTrees() const;
  // The checks of the pictures the looks name: their paths, their boxes and their files.
  void checkPictures() const;
  std::map<std::string, Symbol, std::less<>> symbols_;
  std::string source_ = "<memory>";
  std::string picturesDir_;
};

}  // namespace platform
