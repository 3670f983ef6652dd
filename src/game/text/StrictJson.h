// Reading the JSON of the game's small text files that are not page files (the boys' labels, the talk
// texts) as strictly as the text loader reads page files.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace game {

// A place in a file: the keys and list items from its top, outermost first ("[2]" is a list's third
// item).
using JsonPath = std::vector<std::string>;

// How a file's messages name a place: its entry and its field (either may be empty).
using JsonPlace = std::function<std::pair<std::string, std::string>(const JsonPath&)>;

// Parses the text of a file (comments allowed). The library's parser keeps the last of a key given
// twice in one object and drops the first without a word, so that is refused here; so is nesting
// deeper than maxDepth (left unbuilt, then refused) and text that is not JSON. Throws TextError
// "FILE: not valid JSON", "FILE: nests deeper than N levels" or "FILE: ENTRY: FIELD: is given twice",
// the key given twice being the last part of its place.
nlohmann::json parseStrictJson(const std::string& text, const std::string& file, int maxDepth,
                               const JsonPlace& place);

// The place of a path in the usual naming: its first key the entry, the rest joined by dots the field.
std::pair<std::string, std::string> entryAndField(const JsonPath& path);

}  // namespace game
