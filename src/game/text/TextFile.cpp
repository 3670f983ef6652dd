// Reading a text file: a streaming parse that knows where it is (so its faults name the entry and
// the field), then the check of every page record.
#include "game/text/TextFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "platform/DataFile.h"
#include "platform/JsonTypes.h"

namespace game {

namespace {

using Json = nlohmann::json;

// The JSON type of a value, as a message names it.
std::string typeName(const Json& value) {
  return platform::jsonTypeName(value);
}

const TextEntry* findSpec(const std::vector<TextEntry>& specs, std::string_view key) {
  for (const TextEntry& wanted : specs) {
    if (wanted.key == key) return &wanted;
  }
  return nullptr;
}

// How messages name page `index` (from 0) of an entry.
std::string nameOf(const TextEntry* wanted, std::string_view key, size_t index) {
  if (wanted == nullptr || !wanted->list) return std::string(key);
  return wanted->item + " " + std::to_string(index + 1);
}

// The tree of a file built from the parser's events on the library's public interface: a stack of the
// containers being filled. A container's address stays valid while it is open, since only its own
// children are added until it closes.
class TreeBuilder {
 public:
  explicit TreeBuilder(Json& root) : root_(root) {}
  bool value(Json v) {
    place(std::move(v));
    return true;
  }
  bool open(Json container) {
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  bool key(const std::string& key) {
    key_ = key;
    return true;
  }

 private:
  // Puts a value where the parser is: the root, the next item of a list, or the member of the key.
  Json* place(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    Json& member = top[key_];
    member = std::move(v);
    return &member;
  }

  Json& root_;
  std::vector<Json*> stack_;
  std::string key_;
};

// Builds the file's tree from the parser's events, keeping track of the entry and the field being
// read. It refuses nesting deeper than a text file has before the deeper value is built (so no
// hand-made file can exhaust the stack or the memory), a key given twice in one object, a number too
// large for a double and any syntax error, each with a message that names the file and the place.
//
// Owns the stack of open containers (kind, last key, keys seen, values seen) and the library's own
// tree builder it forwards the events to.
class TextReader {
 public:
  TextReader(Json& root, std::string_view text, const std::string& file, const std::vector<TextEntry>& specs)
      : dom_(root), text_(text), file_(file), specs_(specs) {}

  bool null() {
    beginValue();
    return dom_.value(nullptr);
  }
  bool boolean(bool v) {
    beginValue();
    return dom_.value(v);
  }
  bool number_integer(Json::number_integer_t v) {
    beginValue();
    return dom_.value(v);
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    beginValue();
    return dom_.value(v);
  }
  bool number_float(Json::number_float_t v, const std::string&) {
    beginValue();
    return dom_.value(v);
  }
  bool string(std::string& v) {
    beginValue();
    return dom_.value(v);
  }
  bool binary(Json::binary_t& v) {
    beginValue();
    return dom_.value(Json::binary(v));
  }
  bool start_object(std::size_t) {
    open('o');
    return dom_.open(Json::object());
  }
  bool end_object() {
    open_.pop_back();
    return dom_.close();
  }
  bool start_array(std::size_t) {
    open('a');
    return dom_.open(Json::array());
  }
  bool end_array() {
    open_.pop_back();
    return dom_.close();
  }
  bool key(std::string& key) {
    Open& object = open_.back();
    object.key = key;
    if (!object.keys.insert(key).second) fail("is given twice");
    return dom_.key(key);
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    // The parser reports a number beyond the range of a double as out of range (406).
    if (error.id == 406) {
      beginValue();  // the number was a value of its container that never began
      fail("the number " + token + " is too large");
    }
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < position && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what =
        "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column);
    if (!token.empty()) what += " (near \"" + token.substr(0, 40) + "\")";
    throw TextError(TextFile::message(file_, "", "", what));
  }

 private:
  struct Open {
    char kind;                             // 'o' object, 'a' list
    std::string key;                       // the key being read (objects)
    std::unordered_set<std::string> keys;  // the keys seen (hashed: a hostile object may hold many)
    size_t values = 0;                     // the values begun so far (lists)
  };

  // Counts a value begun inside a list, so a message can name its item.
  void beginValue() {
    if (!open_.empty() && open_.back().kind == 'a') ++open_.back().values;
  }

  void open(char kind) {
    beginValue();
    if (open_.size() >= TextFile::kMaxDepth)
      fail("nests deeper than a text file's " + std::to_string(TextFile::kMaxDepth) + " levels");
    open_.push_back(Open{kind, {}, {}, 0});
  }

  // Throws naming the entry and the field being read.
  [[noreturn]] void fail(const std::string& what) const {
    std::string entry, field;
    if (!open_.empty() && open_[0].kind == 'o' && !open_[0].key.empty()) {
      const std::string& key = open_[0].key;
      const TextEntry* wanted = findSpec(specs_, key);
      entry = key;
      if (open_.size() >= 2 && open_[1].kind == 'a') {
        entry = nameOf(wanted, key, open_[1].values == 0 ? 0 : open_[1].values - 1);
        if (open_.size() >= 3 && open_[2].kind == 'o') field = open_[2].key;
      } else if (open_.size() >= 2 && open_[1].kind == 'o') {
        field = open_[1].key;
      }
    }
    throw TextError(TextFile::message(file_, entry, field, what));
  }

  TreeBuilder dom_;
  std::string_view text_;
  const std::string& file_;
  const std::vector<TextEntry>& specs_;
  std::vector<Open> open_;
};

// Checks the fields of one page record of an entry.
class PageReader {
 public:
  PageReader(const Json& value, const std::string& file, std::string name, const TextEntry& wanted)
      : value_(value), file_(file), name_(std::move(name)), spec_(wanted) {}

  PageRecord read() {
    if (!value_.is_object()) fail("", "expected a page (an object), got " + typeName(value_));
    for (const auto& [key, v] : value_.items()) {
      if (key != "speaker" && key != "label" && key != "line" && key != "thought" && key != "brackets" &&
          (key != "mood" || !spec_.moods))
        fail(key, std::string("unknown field (a page has speaker, label, line, thought, brackets") +
                      (spec_.moods ? ", mood)" : ")"));
    }
    PageRecord page;
    const Json* speaker = find("speaker");
    if (speaker == nullptr) fail("speaker", "missing");
    if (!speaker->is_string()) fail("speaker", "expected text, got " + typeName(*speaker));
    const std::string code = speaker->get<std::string>();
    if (!speakerOfCode(code, page.speaker)) fail("speaker", "\"" + code + "\" is not one of N, P, B, B0, X");
    if (spec_.narrationOnly && page.speaker != Speaker::Narration)
      fail("speaker", "must be N: every page here is narration");

    if (page.speaker == Speaker::Other) {
      if (find("label") == nullptr) fail("label", "missing (speaker X speaks under a label of its own)");
      page.label = text("label");
      if (page.label.find_first_of("{}") != std::string::npos) fail("label", "a label holds no slots");
    } else if (find("label") != nullptr) {
      fail("label", "only speaker X has a label of its own");
    }

    if (const Json* brackets = find("brackets")) {
      if (page.speaker == Speaker::Narration) fail("brackets", "narration has no brackets");
      if (!brackets->is_boolean()) fail("brackets", "expected true or false, got " + typeName(*brackets));
      page.brackets = brackets->get<bool>();
    }
    const bool hasLine = find("line") != nullptr;
    const bool hasThought = find("thought") != nullptr;
    if (page.speaker == Speaker::Narration || !page.brackets) {
      if (!hasLine) fail("line", "missing");
      if (hasThought)
        fail("thought",
             page.brackets ? "narration has no thought" : "a line without brackets has no thought");
    } else if (!hasLine && !hasThought) {
      fail("line", "missing (a spoken page has a line, a thought or both)");
    }
    if (hasLine) page.line = slotText("line");
    if (hasThought) page.thought = slotText("thought");
    if (const Json* mood = find("mood")) {
      if (!showsBust(page.speaker))
        fail("mood",
             page.speaker == Speaker::Narration ? "narration shows no bust" : "speaker X shows no bust");
      if (!mood->is_string()) fail("mood", "expected text, got " + typeName(*mood));
      try {
        page.mood = moodOfLabel(mood->get<std::string>());
      } catch (const std::invalid_argument& e) {
        fail("mood", e.what());
      }
    }
    return page;
  }

 private:
  const Json* find(const char* key) const {
    auto it = value_.find(key);
    return it == value_.end() ? nullptr : &*it;
  }

  [[noreturn]] void fail(const std::string& field, const std::string& what) const {
    throw TextError(TextFile::message(file_, name_, field, what));
  }

  // A non-empty text without control characters (a line feed would read as a speaker label).
  std::string text(const char* key) const {
    const Json& value = *find(key);
    if (!value.is_string()) fail(key, "expected text, got " + typeName(value));
    std::string text = value.get<std::string>();
    if (text.empty()) fail(key, "is empty");
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      // C0 controls and DEL, and the C1 controls U+0080 to U+009F (UTF-8 C2 80 to C2 9F).
      unsigned code = c < 0x20 || c == 0x7F ? c : 0;
      if (c == 0xC2 && i + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x80 && next <= 0x9F) code = next;
      }
      if (code != 0 || c == 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", code);
        fail(key, std::string("holds a control character (") + hex + ")");
      }
    }
    return text;
  }

  SlotText slotText(const char* key) const {
    const std::string source = text(key);
    SlotText parsed;
    try {
      parsed = SlotText::parse(source);
    } catch (const std::invalid_argument& e) {
      fail(key, e.what());
    }
    for (NameSlot slot : {NameSlot::GivenName, NameSlot::FamilyName}) {
      if (parsed.holds(slot) &&
          std::find(spec_.slots.begin(), spec_.slots.end(), slot) == spec_.slots.end()) {
        fail(key, std::string("holds the slot ") + (slot == NameSlot::GivenName ? "{mname}" : "{fname}") +
                      ", which this page does not fill");
      }
    }
    return parsed;
  }

  const Json& value_;
  const std::string& file_;
  std::string name_;
  const TextEntry& spec_;
};

}  // namespace

std::string TextFile::message(const std::string& file, const std::string& entry, const std::string& field,
                              const std::string& what) {
  std::string text = file + ": ";
  if (!entry.empty()) text += entry + ": ";
  if (!field.empty()) text += field + ": ";
  return text + what;
}

TextFile TextFile::load(const std::string& path, const std::vector<TextEntry>& entries) {
  std::string fault;
  const std::optional<std::string> text =
      platform::readDataFile(path, platform::dataFolderOf(path), platform::kMaxDataFileBytes, fault);
  if (!text) throw TextError(message(path, "", "", fault));
  return parse(*text, path, entries);
}

TextFile TextFile::parse(std::string_view json, const std::string& path,
                         const std::vector<TextEntry>& entries) {
  Json root;
  TextReader reader(root, json, path, entries);
  Json::sax_parse(json.begin(), json.end(), &reader, Json::input_format_t::json, true, true);

  TextFile file;
  file.path_ = path;
  if (!root.is_object())
    throw TextError(message(path, "", "", "expected an object of entries, got " + typeName(root)));
  // The entries it must hold by key, so that a file of many entries is checked in linear time.
  std::unordered_set<std::string_view> wantedKeys;
  for (const TextEntry& entry : entries) wantedKeys.insert(entry.key);
  for (const auto& [key, value] : root.items()) {
    if (wantedKeys.contains(key)) continue;
    std::string expected;
    for (const TextEntry& wanted : entries) expected += (expected.empty() ? "" : ", ") + wanted.key;
    throw TextError(message(path, key, "", "unknown entry (the file holds " + expected + ")"));
  }
  for (const TextEntry& wanted : entries) {
    auto it = root.find(wanted.key);
    if (it == root.end()) throw TextError(message(path, wanted.key, "", "missing"));
    Entry entry{wanted, {}};
    if (wanted.list) {
      if (!it->is_array())
        throw TextError(message(path, wanted.key, "", "expected a list of pages, got " + typeName(*it)));
      if (it->empty()) throw TextError(message(path, wanted.key, "", "holds no page"));
      for (size_t i = 0; i < it->size(); ++i) {
        entry.pages.push_back(PageReader((*it)[i], path, nameOf(&wanted, wanted.key, i), wanted).read());
      }
    } else {
      entry.pages.push_back(PageReader(*it, path, wanted.key, wanted).read());
    }
    file.entries_.emplace(wanted.key, std::move(entry));
  }
  return file;
}

const TextFile::Entry& TextFile::entry(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) throw std::out_of_range(path_ + ": no entry " + std::string(key));
  return it->second;
}

const PageRecord& TextFile::page(std::string_view key) const {
  return entry(key).pages.front();
}

const std::vector<PageRecord>& TextFile::pages(std::string_view key) const {
  return entry(key).pages;
}

std::string TextFile::pageName(std::string_view key, size_t index) const {
  return nameOf(&entry(key).wanted, key, index);
}

}  // namespace game
