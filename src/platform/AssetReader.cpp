// Reading the asset library's JSON files into symbols: a streaming reader on nlohmann::json's SAX
// interface, strict field readers, and the loader that merges a folder's files and their extends.
//
// Loading is strict on purpose: every field name is known (a typo stops the game at start), every
// value has its JSON type, a key given twice in one object is refused, nesting is bounded, and the
// cross checks (AssetChecks.cpp) run once the whole folder is merged. Every message reads
// "FILE: symbol NAME: FIELD: what".
#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "platform/AssetFormat.h"
#include "platform/Assets.h"
#include "platform/DataFile.h"
#include "platform/JsonTypes.h"

namespace platform {

namespace {

using Json = nlohmann::json;
using assets::kMaxDepth;
using assets::kMaxFrame;
using assets::message;
using assets::quote;

// The JSON type of a value, as a message names it.
std::string typeName(const Json& value) {
  return platform::jsonTypeName(value);
}

// Reads a file's JSON from the parser's SAX events and builds the trees itself: each member of
// "symbols" and "extends" is handed over as soon as it ends and then dropped from the file's tree, so
// a large library never exists as one big tree (that halves the cost of loading). Everything else
// stays in the file's top-level tree, where each handed-over member is left as null. A key given
// twice in one object is refused, and so is nesting deeper than kMaxDepth.
//
// Owns the stack of open lists and objects (pointers into the tree being built), the per-object
// sets of keys seen (hashed, so an object of any size is checked in linear time; the sets are reused
// to keep their buckets) and the member being read.
class StreamingReader final : public nlohmann::json_sax<Json> {
 public:
  // Receives one member: whether it sits in "extends", its name and its value.
  using MemberHandler = std::function<void(bool extends, const std::string& name, Json& value)>;

  StreamingReader(Json& root, const std::string& file, MemberHandler handler)
      : root_(root), file_(file), handler_(std::move(handler)) {}

  // Scalars: placed where the parser is, and handed over at once when one is a member itself.
  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override { return value(v); }
  bool number_float(number_float_t v, const string_t& /*text*/) override { return value(v); }
  bool string(string_t& v) override { return value(v); }
  bool binary(binary_t& v) override { return value(v); }

  // Opens a list where the parser is.
  bool start_array(std::size_t /*size*/) override {
    open(Json::value_t::array);
    return true;
  }
  bool end_array() override {
    close();
    return true;
  }

  // Opens an object where the parser is, with a fresh list of the keys it has seen.
  bool start_object(std::size_t /*size*/) override {
    open(Json::value_t::object);
    if (objectDepth_ == levels_.size()) levels_.emplace_back();
    Level& level = levels_[objectDepth_++];
    level.keys.clear();
    level.last.clear();
    return true;
  }
  bool end_object() override {
    --objectDepth_;
    close();
    return true;
  }

  // Refuses a key the object already has, then makes the member the next value fills.
  bool key(string_t& key) override {
    Level& level = levels_[objectDepth_ - 1];
    level.last = key;
    if (!level.keys.insert(key).second) duplicate(key);
    if (open_.size() == 1) {
      members_ = key == "symbols" ? Members::Symbols : key == "extends" ? Members::Extends : Members::None;
    }
    slot_ = &open_.back()->emplace(key, nullptr).first.value();  // new: a repeat was refused above
    return true;
  }

  // Syntax errors, and numbers too large for a double (which the parser reports as out of range,
  // error 406): those name the field they were given for.
  bool parse_error(std::size_t /*position*/, const std::string& token,
                   const Json::exception& error) override {
    if (error.id == 406) {
      const auto [symbol, field] = location(objectDepth_);
      throw AssetError(message(file_, symbol, field, "the number " + token.substr(0, 40) + " is too large"));
    }
    throw AssetError(message(file_, "", "", std::string("not valid JSON: ") + error.what()));
  }

 private:
  // Which top-level object holds the members being read.
  enum class Members { None, Symbols, Extends };

  struct Level {
    std::unordered_set<std::string> keys;  // every key read so far
    std::string last;                      // the key being read
  };

  // True when the next value is a member of the top-level "symbols" or "extends" object.
  bool atMember() const {
    return !member_ && open_.size() == 2 && members_ != Members::None && open_[0]->is_object() &&
           open_[1]->is_object();
  }

  // Builds a value where the parser is (the root, the next item of a list, or the member of an
  // object whose key was just read) and returns it there.
  template <class Value>
  Json& place(Value&& v) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(v));
      return root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) return container.emplace_back(std::forward<Value>(v));
    *slot_ = Json(std::forward<Value>(v));
    return *slot_;
  }

  // Places a scalar; one that is a member ends where it begins.
  template <class Value>
  bool value(Value&& v) {
    const bool member = atMember();
    Json& placed = place(std::forward<Value>(v));
    if (member) handOver(placed);
    return true;
  }

  // Places an empty list or object and makes it the container the next values go into.
  void open(Json::value_t kind) {
    if (open_.size() >= kMaxDepth) tooDeep();
    const bool member = atMember();
    Json& placed = place(kind);
    if (member) member_ = &placed;
    open_.push_back(&placed);
  }

  // Ends the innermost container, handing it over when it was a member.
  void close() {
    open_.pop_back();
    if (member_ && open_.size() == 2) {
      Json& finished = *member_;
      member_ = nullptr;
      handOver(finished);
    }
  }

  // Hands a finished member over and leaves null in its place in the tree.
  void handOver(Json& value) {
    handler_(members_ == Members::Extends, levels_[1].last, value);
    value = nullptr;
  }

  // The symbol and the field that the current keys of the outermost `levels` objects name: a key
  // path inside "symbols" or "extends" names its symbol, and a path inside "extends" starts there.
  std::pair<std::string, std::string> location(size_t levels) const {
    std::string symbol, field;
    size_t from = 0;
    const auto current = [this](size_t i) -> const std::string& { return levels_[i].last; };
    if (levels >= 2 && (current(0) == "symbols" || current(0) == "extends")) {
      symbol = current(1);
      field = current(0) == "extends" ? "extends" : "";
      from = 2;
    }
    for (size_t i = from; i < levels; ++i) {
      if (!field.empty()) field.push_back('.');
      field.append(current(i));
    }
    return {symbol, field};
  }

  // Throws naming the object that holds the key twice.
  [[noreturn]] void duplicate(const std::string& key) const {
    const auto [symbol, field] = location(objectDepth_ - 1);
    throw AssetError(message(file_, symbol, field, quote(key) + " is given twice"));
  }

  // Throws naming the field where the nesting went too deep.
  [[noreturn]] void tooDeep() const {
    const auto [symbol, field] = location(objectDepth_);
    throw AssetError(
        message(file_, symbol, field,
                "lists and objects nested deeper than " + std::to_string(kMaxDepth) + " levels"));
  }

  Json& root_;
  const std::string& file_;
  MemberHandler handler_;
  std::vector<Json*> open_;  // the open lists and objects, outermost first
  Json* slot_ = nullptr;     // the object member the next value fills
  std::vector<Level> levels_;
  size_t objectDepth_ = 0;
  Members members_ = Members::None;
  Json* member_ = nullptr;  // the member list or object being read, while one is
};

// Parses a file's JSON (comments allowed), handing each symbol and extends member to handler.
Json parseJson(std::string_view text, const std::string& file,
               const StreamingReader::MemberHandler& handler) {
  Json root;
  StreamingReader reader(root, file, handler);
  try {
    Json::sax_parse(text.begin(), text.end(), &reader, Json::input_format_t::json, true, true);
  } catch (const Json::exception& e) {
    // The parser reports its faults through parse_error; this catches anything it throws itself.
    throw AssetError(message(file, "", "", std::string("not valid JSON: ") + e.what()));
  }
  return root;
}

// Reads the fields of one JSON object of a symbol, with messages that name the file, the symbol and
// the field. Every field read is remembered, so finish() can refuse the names nobody asked for.
class FieldReader {
 public:
  FieldReader(const Json& object, std::string file, std::string symbol, std::string path)
      : object_(object), file_(std::move(file)), symbol_(std::move(symbol)), path_(std::move(path)) {
    if (!object_.is_object()) fail("", "expected an object, got " + typeName(object_));
  }

  [[noreturn]] void fail(std::string_view key, const std::string& what) const {
    throw AssetError(message(file_, symbol_, field(key), what));
  }

  std::string field(std::string_view key) const {
    if (key.empty()) return path_;
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  }

  const std::string& file() const { return file_; }
  const std::string& symbol() const { return symbol_; }

  // The value of key, or nullptr when absent.
  const Json* get(std::string_view key) {
    const bool again = std::find(asked_.begin(), asked_.end(), key) != asked_.end();
    if (!again) asked_.push_back(key);
    const auto it = object_.find(key);
    if (it == object_.end()) return nullptr;
    if (!again) ++found_;
    return &*it;
  }

  bool has(std::string_view key) const { return object_.contains(key); }

  // A whole number at least min.
  int integer(std::string_view key, int fallback, int min) {
    const Json* value = get(key);
    return value ? integerValue(*value, key, min) : fallback;
  }

  // The value of key (read by the caller) as a whole number from min to kMaxFrame.
  int integerValue(const Json& value, std::string_view key, int min) const {
    if (!value.is_number_integer()) fail(key, "expected a whole number, got " + typeName(value));
    return static_cast<int>(bounded(value, key, min));
  }

  // A whole number from min to kMaxFrame, its range checked before any conversion: the parser keeps
  // a number above the largest int64 as unsigned, which a signed read would wrap below zero.
  int64_t bounded(const Json& value, std::string_view key, int64_t min) const {
    if (value.is_number_unsigned()) {
      const uint64_t u = value.get<uint64_t>();
      if (u > static_cast<uint64_t>(kMaxFrame)) fail(key, std::to_string(u) + " is too large");
      if (static_cast<int64_t>(u) < min) fail(key, std::to_string(u) + " is below " + std::to_string(min));
      return static_cast<int64_t>(u);
    }
    const int64_t n = value.get<int64_t>();
    if (n < min) fail(key, std::to_string(n) + " is below " + std::to_string(min));
    if (n > kMaxFrame) fail(key, std::to_string(n) + " is too large");
    return n;
  }

  // Any number within [min, max].
  double number(std::string_view key, double fallback, double min = -1e9, double max = 1e9) {
    const Json* value = get(key);
    if (!value) return fallback;
    if (!value->is_number()) fail(key, "expected a number, got " + typeName(*value));
    const double n = value->get<double>();
    if (n < min || n > max) {
      std::ostringstream range;
      range << n << " is outside " << min << " to " << max;
      fail(key, range.str());
    }
    return n;
  }

  bool boolean(std::string_view key, bool fallback) {
    const Json* value = get(key);
    if (!value) return fallback;
    if (!value->is_boolean()) fail(key, "expected true or false, got " + typeName(*value));
    return value->get<bool>();
  }

  std::string text(std::string_view key, const std::string& fallback) {
    const Json* value = get(key);
    if (!value) return fallback;
    if (!value->is_string()) fail(key, "expected text, got " + typeName(*value));
    return value->get<std::string>();
  }

  // Text that must be one of choices.
  std::string choice(std::string_view key, const std::string& fallback,
                     std::initializer_list<const char*> choices) {
    std::string value = text(key, fallback);
    std::string list;
    for (const char* c : choices) {
      if (value == c) return value;
      list += (list.empty() ? "" : ", ") + std::string(c);
    }
    fail(key, quote(value) + " is not one of " + list);
  }

  // "#RRGGBB" (opaque) or "#AARRGGBB".
  Color color(std::string_view key, Color fallback) {
    const Json* value = get(key);
    if (!value) return fallback;
    const std::string text = value->is_string() ? value->get<std::string>() : std::string();
    const bool hex = text.size() > 1 && std::all_of(text.begin() + 1, text.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                     });
    if (!value->is_string() || text[0] != '#' || !hex || (text.size() != 7 && text.size() != 9)) {
      fail(key, "expected a colour \"#RRGGBB\" or \"#AARRGGBB\", got " +
                    (value->is_string() ? quote(text) : typeName(*value)));
    }
    const Color bits = static_cast<Color>(std::stoul(text.substr(1), nullptr, 16));
    return text.size() == 7 ? 0xFF000000u | bits : bits;
  }

  // A list of objects.
  const Json* list(std::string_view key) {
    const Json* value = get(key);
    if (value && !value->is_array()) fail(key, "expected a list, got " + typeName(*value));
    return value;
  }

  // A frame set given as text ("1-4,game") or one whole number, labels resolved by labelFrame.
  std::optional<FrameSet> frames(std::string_view key,
                                 const std::function<int(std::string_view)>& labelFrame) {
    const Json* value = get(key);
    if (!value) return std::nullopt;
    if (value->is_number_integer()) {
      const bool belowOne =
          value->is_number_unsigned() ? value->get<uint64_t>() == 0 : value->get<int64_t>() < 1;
      if (belowOne) fail(key, "frames count from 1");
      const int n = static_cast<int>(bounded(*value, key, 1));
      return FrameSet::range(n, n);
    }
    if (!value->is_string()) fail(key, "expected frames such as \"1-4,7\", got " + typeName(*value));
    try {
      return FrameSet::parse(value->get<std::string>(), labelFrame);
    } catch (const std::invalid_argument& e) {
      fail(key, e.what());
    }
  }

  // Refuses every field that was not read (a typo, or a field of another kind of entry).
  void finish() const {
    if (found_ == object_.size()) return;  // every field was read
    for (const auto& [key, value] : object_.items()) {
      if (std::find(asked_.begin(), asked_.end(), key) == asked_.end()) fail(key, "unknown field");
    }
  }

 private:
  const Json& object_;
  std::string file_, symbol_, path_;
  std::vector<std::string_view> asked_;  // the names read so far (literals or keys of object_)
  size_t found_ = 0;                     // how many of them object_ holds
};

// Reads the look fields present in an object over base.
Look readLook(FieldReader& in, Look look) {
  if (const Json* box = in.get("box")) {
    FieldReader b(*box, in.file(), in.symbol(), in.field("box"));
    look.hasBox = true;
    look.x = b.number("x", 0);
    look.y = b.number("y", 0);
    if (!b.has("w") || !b.has("h")) b.fail("", "needs \"w\" and \"h\"");
    look.w = b.number("w", 0, 0);
    look.h = b.number("h", 0, 0);
    b.finish();
  }
  look.fill = in.color("fill", look.fill);
  look.stroke = in.color("stroke", look.stroke);
  look.shape = in.choice("shape", look.shape, {"rect", "ellipse"});
  look.caption = in.text("caption", look.caption);
  look.captionSize = in.number("captionSize", look.captionSize, 1, 1000);
  look.captionColor = in.color("captionColor", look.captionColor);
  if (in.has("picture")) {
    look.picture = in.text("picture", look.picture);
    if (const std::string fault = assets::pictureFault(look.picture); !fault.empty()) {
      in.fail("picture", assets::quotePicture(look.picture) + ": " + fault);
    }
  }
  if (!look.picture.empty() && !look.hasBox) in.fail("picture", "a picture needs a box to fill");
  return look;
}

// Reads one text field entry.
TextFieldDef readTextField(FieldReader& in) {
  TextFieldDef def;
  def.name = in.text("name", "");
  if (def.name.empty()) in.fail("name", "a text field needs a name");
  def.x = in.number("x", def.x);
  def.y = in.number("y", def.y);
  def.w = in.number("w", def.w, 0);
  def.h = in.number("h", def.h, 0);
  def.size = in.number("size", def.size, 1, 1000);
  def.color = in.color("color", def.color);
  def.text = in.text("text", def.text);
  def.align = in.choice("align", def.align, {"left", "center", "right"});
  def.input = in.boolean("input", def.input);
  def.maxChars = in.integer("maxChars", def.maxChars, 0);
  def.multiline = in.boolean("multiline", def.multiline);
  in.finish();
  return def;
}

}  // namespace

// Turns parsed files into symbols: definitions first, then the extends of every file.
//
// Owns nothing beyond the load: it fills the library it was given and remembers which file defined
// each symbol, so a second definition can name the first.
struct AssetLoader {
  AssetLibrary& library;
  std::map<std::string, std::string> definedIn;
  // Each file's extends, in file order, for applyExtends().
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, Json>>>> extends;

  // One file's text parsed: its symbols and extends in file order, and the fault that ended the
  // parse, if one did.
  struct ParsedFile {
    std::vector<std::tuple<bool, std::string, Json>> members;  // extends?, name, value
    Json root;
    std::exception_ptr fault;
  };

  // Parses one file's text; touches nothing shared, so files are parsed on several threads.
  static ParsedFile parseFile(std::string_view text, const std::string& file) {
    ParsedFile parsed;
    try {
      parsed.root = parseJson(text, file, [&](bool isExtends, const std::string& name, Json& value) {
        parsed.members.emplace_back(isExtends, name, std::move(value));
      });
    } catch (...) {
      parsed.fault = std::current_exception();
    }
    return parsed;
  }

  // Parses one file's text and defines its symbols; its extends wait for applyExtends().
  void addFile(std::string_view text, const std::string& file) { addParsed(parseFile(text, file), file); }

  // Defines the symbols of a parsed file in file order, then reports the fault that ended its parse:
  // the faults come in the order a parse that defines each symbol as it ends finds them.
  void addParsed(ParsedFile parsed, const std::string& file) {
    std::vector<std::pair<std::string, Json>> fileExtends;
    for (auto& [isExtends, name, value] : parsed.members) {
      if (isExtends) {
        fileExtends.emplace_back(name, std::move(value));
      } else {
        defineSymbol(name, value, file);
      }
    }
    if (parsed.fault) std::rethrow_exception(parsed.fault);
    const Json& root = parsed.root;
    if (!root.is_object()) throw AssetError(message(file, "", "", "expected an object with \"symbols\""));
    for (const auto& [key, value] : root.items()) {
      if (key != "symbols" && key != "extends") throw AssetError(message(file, "", key, "unknown field"));
      if (!value.is_object()) {
        throw AssetError(
            message(file, "", key, "expected an object of symbols by name, got " + typeName(value)));
      }
    }
    extends.emplace_back(file, std::move(fileExtends));
  }

  // Reads one symbol definition.
  void defineSymbol(const std::string& name, const Json& entry, const std::string& file) {
    if (name.empty()) throw AssetError(message(file, "", "symbols", "a symbol needs a name"));
    if (const auto it = definedIn.find(name); it != definedIn.end()) {
      throw AssetError(message(file, name, "", "defined again (first defined in " + it->second + ")"));
    }
    FieldReader in(entry, file, name, "");
    Symbol symbol;
    symbol.name = name;
    symbol.file = file;
    symbol.frames = in.integer("frames", 1, 1);
    if (const Json* labels = in.get("labels")) {
      if (!labels->is_object())
        in.fail("labels", "expected an object of label: frame, got " + typeName(*labels));
      // Every label is read here, so the reader's list of fields asked for is not needed (and a
      // search of it per label would make a long list quadratic). The object is sorted by key.
      FieldReader l(*labels, file, name, "labels");
      for (const auto& [label, frame] : labels->items()) {
        if (label.empty()) l.fail("", "a label needs a name");
        if (label.size() > assets::kMaxLabelBytes) {
          l.fail("", "the label " + quote(label.substr(0, 40)) + "… is longer than " +
                         std::to_string(assets::kMaxLabelBytes) + " bytes");
        }
        symbol.labels.emplace_hint(symbol.labels.end(), label, l.integerValue(frame, label, 1));
      }
    }
    const auto labelFrame = [&symbol](std::string_view label) { return symbol.frameOf(label); };
    symbol.look = readLook(in, Look{});
    if (const Json* looks = in.list("looks")) {
      for (size_t i = 0; i < looks->size(); ++i) {
        FieldReader l((*looks)[i], file, name, "looks[" + std::to_string(i) + "]");
        std::optional<FrameSet> frames = l.frames("frames", labelFrame);
        if (!frames) l.fail("frames", "a look needs the frames it is shown on");
        symbol.frameLooks.emplace_back(*frames, readLook(l, symbol.look));
        l.finish();
      }
    }
    readTextFields(in, symbol, "textFields");
    readPlacements(in, symbol, "placements");
    symbol.sound = in.text("sound", "");
    in.finish();
    definedIn[name] = file;
    library.symbols_[name] = std::move(symbol);
  }

  // Appends a list of text fields to a symbol.
  static void readTextFields(FieldReader& in, Symbol& symbol, std::string_view key) {
    const Json* fields = in.list(key);
    if (!fields) return;
    for (size_t i = 0; i < fields->size(); ++i) {
      FieldReader f((*fields)[i], in.file(), in.symbol(), in.field(key) + "[" + std::to_string(i) + "]");
      symbol.textFields.push_back(readTextField(f));
    }
  }

  // Appends a list of placements to a symbol; frame sets may name the symbol's labels.
  static void readPlacements(FieldReader& in, Symbol& symbol, std::string_view key) {
    const Json* list = in.list(key);
    if (!list) return;
    const auto labelFrame = [&symbol](std::string_view label) { return symbol.frameOf(label); };
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string field = in.field(key) + "[" + std::to_string(i) + "]";
      FieldReader p((*list)[i], in.file(), in.symbol(), field);
      Placement placement;
      placement.name = p.text("name", "");
      placement.symbol = p.text("symbol", "");
      if (placement.symbol.empty()) p.fail("symbol", "a placement needs the symbol it places");
      placement.frames = p.frames("frames", labelFrame).value_or(FrameSet::range(1, symbol.frames));
      placement.x = p.number("x", 0);
      placement.y = p.number("y", 0);
      placement.scaleX = p.number("scaleX", 1);
      placement.scaleY = p.number("scaleY", 1);
      placement.alpha = p.number("alpha", 1, 0, 1);
      placement.visible = p.boolean("visible", true);
      placement.depth = p.integer("depth", static_cast<int>(symbol.placements.size()), -kMaxFrame);
      placement.file = in.file();
      placement.field = field;
      p.finish();
      symbol.placements.push_back(std::move(placement));
    }
  }

  // Applies every file's extends, in file order, to symbols any file defined.
  void applyExtends() {
    for (const auto& [file, members] : extends) {
      for (const auto& [name, entry] : members) {
        const auto it = library.symbols_.find(name);
        if (it == library.symbols_.end()) {
          throw AssetError(message(file, name, "extends", "no file defines this symbol"));
        }
        FieldReader in(entry, file, name, "extends");
        readTextFields(in, it->second, "textFields");
        readPlacements(in, it->second, "placements");
        in.finish();
      }
    }
  }
};

namespace {

// Reads a whole file of the data folder; throws AssetError when it cannot.
std::string readFile(const std::string& path, const DataFolder& folder) {
  std::string fault;
  std::optional<std::string> text = folder.read(path, kMaxDataFileBytes, fault);
  if (!text) throw AssetError(path + ": " + fault);
  return std::move(*text);
}

// The pictures folder of a library whose files lie in folder: "pictures" beside it.
std::string picturesBeside(const std::filesystem::path& folder) {
  std::filesystem::path dir = folder;
  if (!dir.has_filename()) dir = dir.parent_path();  // "data/assets/" is "data/assets"
  return (dir.parent_path() / "pictures").string();
}

}  // namespace

AssetLibrary AssetLibrary::loadFile(const std::string& path) {
  return loadText(readFile(path, DataFolder(dataFolderOf(path))), path,
                  picturesBeside(std::filesystem::path(path).parent_path()));
}

AssetLibrary AssetLibrary::loadText(std::string_view json, const std::string& fileName,
                                    const std::string& picturesDir) {
  AssetLibrary library;
  library.source_ = fileName;
  library.picturesDir_ = picturesDir;
  AssetLoader loader{library, {}, {}};
  loader.addFile(json, fileName);
  loader.applyExtends();
  library.check();
  return library;
}

AssetLibrary AssetLibrary::loadDir(const std::string& dir,
                                   const std::function<void(AssetLibrary&)>& generate) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Every .json entry is a file of the library: one that is no regular file is refused by name.
    if (it->path().extension() == ".json") paths.push_back(it->path().string());
  }
  if (ec) throw AssetError(dir + ": cannot read the folder: " + ec.message());
  if (paths.empty()) throw AssetError(dir + ": no .json asset files in the folder");
  std::sort(paths.begin(), paths.end());
  AssetLibrary library;
  library.source_ = dir;
  library.picturesDir_ = picturesBeside(dir);
  AssetLoader loader{library, {}, {}};
  // The files are read in order, parsed on up to four threads, and their symbols defined in order,
  // so the fault reported is the one a reading file by file meets first.
  struct Slot {
    std::string text;
    std::exception_ptr unread;  // the file's check or reading failed
    AssetLoader::ParsedFile parsed;
  };
  std::vector<Slot> slots(paths.size());
  const DataFolder dataFolder(dataFolderOf(paths.front()));  // the folder above dir
  for (size_t i = 0; i < paths.size(); ++i) {
    try {
      slots[i].text = readFile(paths[i], dataFolder);
    } catch (...) {
      slots[i].unread = std::current_exception();
      slots.resize(i + 1);  // a file after it is never reached
      break;
    }
  }
  std::atomic<size_t> next = 0;
  const auto parseSome = [&] {
    for (size_t i = next++; i < slots.size(); i = next++) {
      if (!slots[i].unread) slots[i].parsed = AssetLoader::parseFile(slots[i].text, paths[i]);
    }
  };
  std::vector<std::thread> helpers;
  const size_t threads =
      std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), slots.size()});
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(parseSome);
  parseSome();
  for (std::thread& helper : helpers) helper.join();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].unread) std::rethrow_exception(slots[i].unread);
    loader.addParsed(std::move(slots[i].parsed), paths[i]);
  }
  loader.applyExtends();
  if (generate) generate(library);
  library.check();
  return library;
}

}  // namespace platform
