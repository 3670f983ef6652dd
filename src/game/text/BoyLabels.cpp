// Loading the boys' name labels.
#include "game/text/BoyLabels.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/text/StrictJson.h"
#include "game/text/TextFile.h"
#include "platform/DataFile.h"
#include "platform/Utf8.h"

namespace game {

namespace {

// The file, a list, a boy's object: nothing deeper.
constexpr int kMaxDepth = 3;

[[noreturn]] void fail(const std::string& path, const std::string& entry, const std::string& field,
                       const std::string& what) {
  throw TextError(TextFile::message(path, entry, field, what));
}

}  // namespace

// A number in range returns a reference into this object, so it lasts as long as the BoyLabels
// does; boy 2 reads labels[1]. For 0, 5 or a negative number the reference is to a static empty
// string, which stays valid after the call.
const std::string& BoyLabels::of(int boy) const {
  static const std::string none;
  return boy >= 1 && boy <= kBoys ? labels[static_cast<size_t>(boy - 1)] : none;
}

BoyLabels BoyLabels::load(const std::string& path) {
  std::string fault;
  const std::optional<std::string> text =
      platform::readDataFile(path, platform::dataFolderOf(path), platform::kMaxDataFileBytes, fault);
  // fail() throws and does not return, so the text can be dereferenced below without another test.
  if (!text) fail(path, "", "", fault);
  // A boy is named "boy N" in messages, as below.
  const auto place = [](const JsonPath& where) {
    // A list step of the path is written like "[1]". Cutting the bracket leaves "1]", where stoul
    // stops at the "]" and gives 1, so the index counted from 0 becomes "boy 2".
    if (where.size() >= 2 && where[0] == "boys" && where[1].starts_with("[")) {
      // The leading "boys" step is dropped so that the boy himself becomes the entry and what
      // follows him the field.
      JsonPath rest(where.begin() + 1, where.end());
      rest[0] = "boy " + std::to_string(std::stoul(where[1].substr(1)) + 1);
      return entryAndField(rest);
    }
    return entryAndField(where);
  };
  const nlohmann::json doc = parseStrictJson(*text, path, kMaxDepth, place);
  if (!doc.is_object() || doc.size() != 1 || !doc.contains("boys"))
    fail(path, "", "", "must be an object holding only \"boys\"");
  const nlohmann::json& boys = doc["boys"];
  // The exact count also keeps labels[i] inside its fixed array in the loop below.
  if (!boys.is_array() || boys.size() != kBoys)
    fail(path, "boys", "", "must be a list of " + std::to_string(kBoys) + " boys");
  BoyLabels result;
  for (size_t i = 0; i < boys.size(); ++i) {
    const std::string entry = "boy " + std::to_string(i + 1);
    const nlohmann::json& boy = boys[i];
    if (!boy.is_object() || boy.size() != 1 || !boy.contains("label"))
      fail(path, entry, "", "must be an object holding only \"label\"");
    if (!boy["label"].is_string()) fail(path, entry, "label", "must be a text");
    std::string label = boy["label"].get<std::string>();
    if (label.empty()) fail(path, entry, "label", "is empty");
    // The label is checked by code point, not by byte, because it is UTF-8 text.
    for (char32_t cp : platform::utf8::decode(label)) {
      if (platform::utf8::isUnsafeInLine(cp)) fail(path, entry, "label", "holds a control character");
    }
    result.labels[i] = std::move(label);
  }
  return result;
}

}  // namespace game
