// The strict JSON reading of the boys' labels and the talk texts: the library's parser with a
// callback that follows the open objects and lists, their keys and their items.
#include "game/text/StrictJson.h"

#include <unordered_set>

#include "game/text/TextFile.h"

namespace game {

namespace {

using Json = nlohmann::json;

// An object or list being read: its keys so far and the key being read (an object), or how many
// items it has begun (a list).
struct Open {
  bool list = false;
  std::string key;
  std::unordered_set<std::string> keys;  // hashed: a hostile object may hold many
  size_t items = 0;
};

// The path of the value being read.
JsonPath pathOf(const std::vector<Open>& open) {
  JsonPath path;
  for (const Open& o : open) path.push_back(o.list ? "[" + std::to_string(o.items - 1) + "]" : o.key);
  return path;
}

}  // namespace

std::pair<std::string, std::string> entryAndField(const JsonPath& path) {
  std::pair<std::string, std::string> place;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i == 0) {
      place.first = path[i];
    } else {
      place.second += (i > 1 ? "." : "") + path[i];
    }
  }
  return place;
}

Json parseStrictJson(const std::string& text, const std::string& file, int maxDepth, const JsonPlace& place) {
  std::vector<Open> open;
  bool tooDeep = false;
  const auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth > maxDepth) tooDeep = true;
    // Once a part is left unbuilt its end is not reported: nothing more is followed (the file is
    // refused for its depth).
    if (tooDeep) return depth <= maxDepth;
    const bool item = event == Json::parse_event_t::object_start ||
                      event == Json::parse_event_t::array_start || event == Json::parse_event_t::value;
    if (item && !open.empty() && open.back().list) ++open.back().items;
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        open.emplace_back();
        open.back().list = event == Json::parse_event_t::array_start;
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!open.empty()) open.pop_back();
        break;
      case Json::parse_event_t::key: {
        Open& object = open.back();
        object.key = parsed.get<std::string>();
        if (!object.keys.insert(object.key).second) {
          const auto [entry, field] = place(pathOf(open));
          throw TextError(TextFile::message(file, entry, field, "is given twice"));
        }
        break;
      }
      case Json::parse_event_t::value:
        break;
    }
    return true;
  };
  const Json doc = Json::parse(text, callback, false, true);
  if (doc.is_discarded()) throw TextError(TextFile::message(file, "", "", "not valid JSON"));
  if (tooDeep) {
    throw TextError(
        TextFile::message(file, "", "", "nests deeper than " + std::to_string(maxDepth) + " levels"));
  }
  return doc;
}

}  // namespace game
