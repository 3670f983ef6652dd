// The asset library: frame sets, symbols, and the loader of the JSON files in data/assets/.
//
// Loading is strict on purpose: every field name is known (a typo stops the game at start), every
// value has its JSON type, a key given twice in one object is refused, and the cross checks (placed
// symbols exist, frames inside the container's timeline, one label a frame, unique instance names on
// a frame) run once the whole folder is merged. Every message reads "FILE: symbol NAME: FIELD: what".
#include "platform/Assets.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace platform {

// ---------------------------------------------------------------------------------------------------
// FrameSet

namespace {

// The highest frame number a file may name; far beyond any timeline, it keeps the arithmetic safe.
constexpr int kMaxFrame = 1000000;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One end of a range: a frame number from 1, or a label; 0 when it is neither, -1 when it is
// a number below 1.
int frameOfItem(std::string_view item, const std::function<int(std::string_view)>& labelFrame) {
  if (item.empty()) return 0;
  if (std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (ec != std::errc() || end != item.data() + item.size() || value > kMaxFrame) return 0;
    return value < 1 ? -1 : value;
  }
  return labelFrame ? std::max(0, labelFrame(item)) : 0;
}

}  // namespace

// Parses a comma list of frames, ranges and labels into sorted, merged ranges.
FrameSet FrameSet::parse(std::string_view text, const std::function<int(std::string_view)>& labelFrame) {
  FrameSet set;
  if (trim(text).empty()) throw std::invalid_argument("no frames given");
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = trim(text.substr(start, comma - start));
    start = comma + 1;
    std::string quoted(1, '"');
    quoted.append(item).push_back('"');
    if (item.empty()) throw std::invalid_argument("an empty item in the list");
    // A whole label first (labels may hold '-'), then a single frame, then each '-' as a range.
    int single = labelFrame ? labelFrame(item) : 0;
    if (single <= 0) single = frameOfItem(item, nullptr);
    if (single == -1) throw std::invalid_argument(quoted + ": frames count from 1");
    if (single > 0) {
      set.ranges_.emplace_back(single, single);
      continue;
    }
    bool found = false;
    for (size_t dash = item.find('-'); dash != std::string_view::npos; dash = item.find('-', dash + 1)) {
      const int from = frameOfItem(trim(item.substr(0, dash)), labelFrame);
      const int to = frameOfItem(trim(item.substr(dash + 1)), labelFrame);
      if (from == -1 || to == -1) throw std::invalid_argument(quoted + ": frames count from 1");
      if (from == 0 || to == 0) continue;
      if (to < from) throw std::invalid_argument(quoted + ": the range runs backwards");
      set.ranges_.emplace_back(from, to);
      found = true;
      break;
    }
    if (!found) {
      if (!item.empty() && item.front() == '-') throw std::invalid_argument(quoted + ": frames count from 1");
      throw std::invalid_argument(quoted + (labelFrame
                                                ? ": not a frame number, a range or a label of the clip"
                                                : ": not a frame number or a range"));
    }
  }
  std::sort(set.ranges_.begin(), set.ranges_.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& range : set.ranges_) {
    if (!merged.empty() && range.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  set.ranges_ = std::move(merged);
  return set;
}

// The frames first to last; empty when last < first.
FrameSet FrameSet::range(int first, int last) {
  FrameSet set;
  if (first <= last) set.ranges_.emplace_back(first, last);
  return set;
}

// True when frame lies in one of the ranges.
bool FrameSet::contains(int frame) const {
  for (const auto& [from, to] : ranges_) {
    if (frame < from) return false;
    if (frame <= to) return true;
  }
  return false;
}

// True when some frame lies in both sets.
bool FrameSet::intersects(const FrameSet& other) const {
  auto a = ranges_.begin();
  auto b = other.ranges_.begin();
  while (a != ranges_.end() && b != other.ranges_.end()) {
    if (a->second < b->first) {
      ++a;
    } else if (b->second < a->first) {
      ++b;
    } else {
      return true;
    }
  }
  return false;
}

int FrameSet::last() const {
  return ranges_.empty() ? 0 : ranges_.back().second;
}

int FrameSet::first() const {
  return ranges_.empty() ? 0 : ranges_.front().first;
}

// Writes the ranges back in the file's notation.
std::string FrameSet::toString() const {
  std::string text;
  for (const auto& [from, to] : ranges_) {
    if (!text.empty()) text += ',';
    text += std::to_string(from);
    if (to != from) text += '-' + std::to_string(to);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------------
// Symbol

// The first look whose frames hold the frame, else the default.
const Look& Symbol::lookAt(int frame) const {
  for (const auto& [frames, look] : frameLooks) {
    if (frames.contains(frame)) return look;
  }
  return look;
}

int Symbol::frameOf(std::string_view label) const {
  const auto it = labels.find(label);
  return it == labels.end() ? 0 : it->second;
}

// The label on the frame or the nearest labelled frame before it.
std::string Symbol::labelAt(int frame) const {
  const std::string* best = nullptr;
  int bestFrame = 0;
  for (const auto& [name, at] : labels) {
    if (at <= frame && at > bestFrame) {
      best = &name;
      bestFrame = at;
    }
  }
  return best ? *best : std::string();
}

// ---------------------------------------------------------------------------------------------------
// Loading

namespace {

using Json = nlohmann::json;

// Builds "FILE: symbol NAME: FIELD: what", leaving out the parts that are empty.
std::string message(const std::string& file, const std::string& symbol, const std::string& field,
                    const std::string& what) {
  std::string text = file + ": ";
  if (!symbol.empty()) text += "symbol " + symbol + ": ";
  if (!field.empty()) text += field + ": ";
  return text + what;
}

// Text in double quotes, as messages show names and values.
std::string quote(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

// The JSON type of a value, as a message names it.
std::string typeName(const Json& value) {
  if (value.is_number_integer()) return "a whole number";
  if (value.is_number()) return "a number with a fraction";
  if (value.is_string()) return "text";
  if (value.is_boolean()) return "true/false";
  if (value.is_array()) return "a list";
  if (value.is_object()) return "an object";
  return "null";
}

// Reads a file's JSON as a stream: each member of "symbols" and "extends" is built as a small tree of
// its own and handed over as soon as it ends, so a large library never exists as one big tree (that
// halves the cost of loading). Everything else goes into the file's top-level tree, where each
// handed-over member is left as null. A key given twice in one object is refused.
//
// Owns the per-object lists of keys seen (objects hold a handful of keys, so a list beats a tree;
// the lists are reused to keep their capacity), the stack of open containers, and the tree builders
// (the JSON library's own) for the top level and for the member being read.
class StreamingReader {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
  // Receives one member: whether it sits in "extends", its name and its value.
  using MemberHandler = std::function<void(bool extends, const std::string& name, Json& value)>;

  StreamingReader(Json& root, const std::string& file, MemberHandler handler)
      : top_(root, true), file_(file), handler_(std::move(handler)) {}

  bool null() {
    return value([](Dom& d) { return d.null(); });
  }
  bool boolean(bool v) {
    return value([v](Dom& d) { return d.boolean(v); });
  }
  bool number_integer(Json::number_integer_t v) {
    return value([v](Dom& d) { return d.number_integer(v); });
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    return value([v](Dom& d) { return d.number_unsigned(v); });
  }
  bool number_float(Json::number_float_t v, const std::string& text) {
    return value([&](Dom& d) { return d.number_float(v, text); });
  }
  bool string(std::string& v) {
    return value([&](Dom& d) { return d.string(v); });
  }
  bool binary(Json::binary_t& v) {
    return value([&](Dom& d) { return d.binary(v); });
  }
  bool start_array(std::size_t size) {
    open('a');
    return dom().start_array(size);
  }
  bool end_array() {
    return close([](Dom& d) { return d.end_array(); });
  }
  bool start_object(std::size_t size) {
    if (objectDepth_ == levels_.size()) levels_.emplace_back();
    levels_[objectDepth_++].keys.clear();
    open('o');
    return dom().start_object(size);
  }
  bool end_object() {
    --objectDepth_;
    return close([](Dom& d) { return d.end_object(); });
  }
  bool key(std::string& key) {
    Level& level = levels_[objectDepth_ - 1];
    if (std::find(level.keys.begin(), level.keys.end(), key) != level.keys.end()) fail(key);
    level.keys.push_back(key);
    return dom().key(key);
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return top_.parse_error(position, token, error);
  }

 private:
  struct Level {
    std::vector<std::string> keys;  // in the order read; the last is the one being read
  };

  // True when the next value is a member of the top-level "symbols" or "extends" object.
  bool atMember() const {
    return !member_ && containers_.size() == 2 && containers_[0] == 'o' && containers_[1] == 'o' &&
           (levels_[0].keys.back() == "symbols" || levels_[0].keys.back() == "extends");
  }

  // Starts a member's own tree when a value begins where members sit.
  void beginValue() {
    if (!atMember()) return;
    memberValue_ = Json();
    member_.emplace(memberValue_, true);
    memberStart_ = containers_.size();
  }

  Dom& dom() { return member_ ? *member_ : top_; }

  template <class Event>
  bool value(Event event) {
    beginValue();
    const bool ok = event(dom());
    if (member_ && containers_.size() == memberStart_) endMember();
    return ok;
  }

  void open(char kind) {
    beginValue();
    containers_.push_back(kind);
  }

  template <class Event>
  bool close(Event event) {
    containers_.pop_back();
    const bool ok = event(dom());
    if (member_ && containers_.size() == memberStart_) endMember();
    return ok;
  }

  // Hands the finished member over and leaves null in its place in the top-level tree.
  void endMember() {
    member_.reset();
    const bool extends = levels_[0].keys.back() == "extends";
    handler_(extends, levels_[1].keys.back(), memberValue_);
    top_.null();
  }

  // Throws naming the symbol when the key sits inside one ("symbols" or "extends", then its name).
  [[noreturn]] void fail(const std::string& key) const {
    std::string symbol, field;
    size_t from = 0;
    const auto current = [this](size_t i) -> const std::string& { return levels_[i].keys.back(); };
    if (objectDepth_ >= 3 && (current(0) == "symbols" || current(0) == "extends")) {
      symbol = current(1);
      field = current(0) == "extends" ? "extends" : "";
      from = 2;
    }
    for (size_t i = from; i + 1 < objectDepth_; ++i) {
      if (!field.empty()) field.push_back('.');
      field.append(current(i));
    }
    throw AssetError(message(file_, symbol, field, quote(key) + " is given twice"));
  }

  Dom top_;
  const std::string& file_;
  MemberHandler handler_;
  std::vector<Level> levels_;
  size_t objectDepth_ = 0;
  std::vector<char> containers_;  // 'o' object, 'a' list, outermost first
  Json memberValue_;
  std::optional<Dom> member_;  // builds memberValue_ while a member is being read
  size_t memberStart_ = 0;     // containers_.size() when the member began
};

// Parses a file's JSON (comments allowed), handing each symbol and extends member to handler.
Json parseJson(std::string_view text, const std::string& file,
               const StreamingReader::MemberHandler& handler) {
  Json root;
  StreamingReader reader(root, file, handler);
  try {
    Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, true, true);
  } catch (const Json::exception& e) {
    // Syntax errors, and numbers too large for a double (which the parser reports as out of range).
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
    if (!value) return fallback;
    if (!value->is_number_integer()) fail(key, "expected a whole number, got " + typeName(*value));
    const int64_t n = value->get<int64_t>();
    if (n < min) fail(key, std::to_string(n) + " is below " + std::to_string(min));
    if (n > kMaxFrame) fail(key, std::to_string(n) + " is too large");
    return static_cast<int>(n);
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
      const int64_t n = value->get<int64_t>();
      if (n < 1) fail(key, "frames count from 1");
      if (n > kMaxFrame) fail(key, std::to_string(n) + " is too large");
      return FrameSet::range(static_cast<int>(n), static_cast<int>(n));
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

  // Parses one file's text and defines its symbols; its extends wait for applyExtends().
  void addFile(std::string_view text, const std::string& file) {
    std::vector<std::pair<std::string, Json>> fileExtends;
    const Json root = parseJson(text, file, [&](bool isExtends, const std::string& name, Json& value) {
      if (isExtends) {
        fileExtends.emplace_back(name, std::move(value));
      } else {
        defineSymbol(name, value, file);
      }
    });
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
      FieldReader l(*labels, file, name, "labels");
      for (const auto& [label, frame] : labels->items()) {
        if (label.empty()) l.fail("", "a label needs a name");
        symbol.labels[label] = l.integer(label, 1, 1);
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

// Reads a whole file; throws AssetError when it cannot.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(path + ": cannot read the file");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

AssetLibrary AssetLibrary::loadFile(const std::string& path) {
  return loadText(readFile(path), path);
}

AssetLibrary AssetLibrary::loadText(std::string_view json, const std::string& fileName) {
  AssetLibrary library;
  library.source_ = fileName;
  AssetLoader loader{library, {}, {}};
  loader.addFile(json, fileName);
  loader.applyExtends();
  library.check();
  return library;
}

AssetLibrary AssetLibrary::loadDir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json" && it->is_regular_file()) paths.push_back(it->path().string());
  }
  if (ec) throw AssetError(dir + ": cannot read the folder: " + ec.message());
  if (paths.empty()) throw AssetError(dir + ": no .json asset files in the folder");
  std::sort(paths.begin(), paths.end());
  AssetLibrary library;
  library.source_ = dir;
  AssetLoader loader{library, {}, {}};
  for (const std::string& path : paths) loader.addFile(readFile(path), path);
  loader.applyExtends();
  library.check();
  return library;
}

void AssetLibrary::add(Symbol symbol) {
  std::string name = symbol.name;
  symbols_[std::move(name)] = std::move(symbol);
}

void AssetLibrary::check() const {
  for (const auto& [name, symbol] : symbols_) {
    const std::string& file = symbol.file.empty() ? source_ : symbol.file;
    const auto fail = [&](const std::string& where, const std::string& field, const std::string& what) {
      throw AssetError(message(where, name, field, what));
    };
    const std::string lastFrame = " is beyond the last frame (" + std::to_string(symbol.frames) + ")";
    if (symbol.frames < 1) fail(file, "frames", "a symbol has at least one frame");

    std::map<int, std::string> labelOfFrame;
    for (const auto& [label, frame] : symbol.labels) {
      if (frame < 1 || frame > symbol.frames)
        fail(file, "labels." + label, "frame " + std::to_string(frame) + lastFrame);
      const auto [it, fresh] = labelOfFrame.emplace(frame, label);
      if (!fresh) {
        fail(file, "labels." + label,
             "frame " + std::to_string(frame) + " already has the label " + quote(it->second));
      }
    }
    for (size_t i = 0; i < symbol.frameLooks.size(); ++i) {
      const FrameSet& frames = symbol.frameLooks[i].first;
      if (frames.empty()) fail(file, "looks[" + std::to_string(i) + "].frames", "no frames");
      if (frames.last() > symbol.frames) {
        fail(file, "looks[" + std::to_string(i) + "].frames",
             "frame " + std::to_string(frames.last()) + lastFrame);
      }
    }
    std::set<std::string> fieldNames;
    for (size_t i = 0; i < symbol.textFields.size(); ++i) {
      if (!fieldNames.insert(symbol.textFields[i].name).second) {
        fail(file, "textFields[" + std::to_string(i) + "].name",
             quote(symbol.textFields[i].name) + " is already a text field of this symbol");
      }
    }
    for (size_t i = 0; i < symbol.placements.size(); ++i) {
      const Placement& p = symbol.placements[i];
      const std::string& where = p.file.empty() ? file : p.file;
      const std::string field = p.field.empty() ? "placements[" + std::to_string(i) + "]" : p.field;
      if (!find(p.symbol)) fail(where, field + ".symbol", "unknown symbol " + quote(p.symbol));
      if (p.frames.empty()) fail(where, field + ".frames", "no frames");
      if (p.frames.last() > symbol.frames) {
        fail(where, field + ".frames", "frame " + std::to_string(p.frames.last()) + lastFrame);
      }
      if (p.name.empty()) continue;
      for (size_t j = 0; j < i; ++j) {
        const Placement& earlier = symbol.placements[j];
        if (earlier.name == p.name && earlier.frames.intersects(p.frames)) {
          const std::string earlierField =
              earlier.field.empty() ? "placements[" + std::to_string(j) + "]" : earlier.field;
          fail(where, field + ".name",
               quote(p.name) + " is already placed on one of these frames by " +
                   (earlier.file.empty() || earlier.file == where ? "" : earlier.file + " ") + earlierField);
        }
      }
    }
  }
  // A symbol placing itself, however deep, would build an endless tree.
  std::map<std::string_view, int> state;  // 1 = on the path being walked, 2 = done
  std::vector<std::string_view> path;
  const std::function<void(const Symbol&)> walk = [&](const Symbol& symbol) {
    state[symbol.name] = 1;
    path.push_back(symbol.name);
    for (size_t i = 0; i < symbol.placements.size(); ++i) {
      const Placement& p = symbol.placements[i];
      const Symbol& child = *find(p.symbol);
      const int seen = state[child.name];
      if (seen == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), child.name); it != path.end(); ++it) {
          cycle += std::string(*it) + " > ";
        }
        const std::string& file = p.file.empty() ? (symbol.file.empty() ? source_ : symbol.file) : p.file;
        const std::string field = p.field.empty() ? "placements[" + std::to_string(i) + "]" : p.field;
        throw AssetError(
            message(file, symbol.name, field + ".symbol", "places itself (" + cycle + child.name + ")"));
      }
      if (seen == 0) walk(child);
    }
    path.pop_back();
    state[symbol.name] = 2;
  };
  for (const auto& [name, symbol] : symbols_) {
    if (state[name] == 0) walk(symbol);
  }
}

const Symbol* AssetLibrary::find(std::string_view name) const {
  const auto it = symbols_.find(name);
  return it == symbols_.end() ? nullptr : &it->second;
}

const Symbol& AssetLibrary::get(std::string_view name) const {
  const Symbol* symbol = find(name);
  if (!symbol) throw AssetError(source_ + ": no symbol " + quote(name));
  return *symbol;
}

}  // namespace platform
