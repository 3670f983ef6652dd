// Loading and checking the shell's page texts.
#include "game/shell/TextTables.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game {

namespace {

// Both the search and the cut in loadDir use this text, so its length decides where the second
// half of the naming page begins.
constexpr const char* kNames = "『{fname}{mname}』";

[[noreturn]] void fail(const std::string& file, const std::string& entry, const std::string& what) {
  throw std::runtime_error(file + ": entry " + entry + ": " + what);
}

// Returns a parsed object or throws. Callers look up keys with value(), which needs an object, so
// a file holding a list or a bare string is refused here. That throw passes the handler below,
// which takes only parse errors.
nlohmann::json readJson(const std::string& dir, const std::string& name) {
  std::ifstream in(dir + "/" + name);
  if (!in) throw std::runtime_error(dir + "/" + name + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  try {
    nlohmann::json doc = nlohmann::json::parse(text.str());
    if (!doc.is_object()) throw std::runtime_error(name + ": the file must hold one JSON object");
    return doc;
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(name + ": not valid JSON: " + e.what());
  }
}

// A narration page: a non-empty string without control characters (a line feed would read as a
// speaker label).
std::string narration(const nlohmann::json& value, const std::string& file, const std::string& entry) {
  if (value.is_null()) fail(file, entry, "missing");
  if (!value.is_string()) fail(file, entry, "must be a string");
  std::string text = value.get<std::string>();
  if (text.empty()) fail(file, entry, "is empty");
  // Reading the bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the range below 0x20; as
  // signed chars they would be negative and Japanese text would be refused.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) fail(file, entry, "holds a control character (narration has no line feed)");
  }
  return text;
}

}  // namespace

TextTables TextTables::loadDir(const std::string& dir) {
  TextTables t;
  const std::string opening = "opening.json";
  nlohmann::json doc = readJson(dir, opening);
  // An absent key yields a null value here, which narration() reports as "missing".
  t.prologue = narration(doc.value("prologue", nlohmann::json()), opening, "prologue");
  t.warning = narration(doc.value("warning", nlohmann::json()), opening, "warning");
  std::string naming = narration(doc.value("naming", nlohmann::json()), opening, "naming");
  size_t at = naming.find(kNames);
  if (at == std::string::npos) fail(opening, "naming", std::string("must hold ") + kNames);
  // The brackets stay with the two halves, so naming() only has to join strings:
  // "A『{fname}{mname}』B" is kept as "A『" and "』B".
  t.namingBefore_ = naming.substr(0, at) + "『";
  t.namingAfter_ = "』" + naming.substr(at + std::string(kNames).size());
  // Only the first run of names was cut out, so a second one, or any other slot, still shows as a
  // '{' in one of the halves.
  if (t.namingAfter_.find("{") != std::string::npos || t.namingBefore_.find("{") != std::string::npos) {
    fail(opening, "naming", std::string("holds a placeholder other than one ") + kNames);
  }

  const std::string tutorial = "tutorial.json";
  nlohmann::json tdoc = readJson(dir, tutorial);
  // value() returns a temporary, which this reference keeps alive to the end of the function. An
  // absent list becomes null and fails the array check.
  const nlohmann::json& pages = tdoc.value("pages", nlohmann::json());
  if (!pages.is_array()) fail(tutorial, "pages", "must be a list of pages");
  if (pages.size() != static_cast<size_t>(kTutorialPages)) {
    fail(tutorial, "pages",
         "must hold " + std::to_string(kTutorialPages) + " pages, not " + std::to_string(pages.size()));
  }
  // Pages are named from 1 in messages, so a fault in pages[0] is reported as entry 1.
  for (size_t i = 0; i < pages.size(); ++i) {
    t.tutorialPages.push_back(narration(pages[i], tutorial, std::to_string(i + 1)));
  }
  return t;
}

std::string TextTables::naming(const std::string& fname, const std::string& mname) const {
  return namingBefore_ + fname + mname + namingAfter_;
}

}  // namespace game
