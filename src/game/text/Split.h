// Splitting the line formats of the data files (the episode records, the places table).
#pragma once

#include <string_view>
#include <vector>

namespace game {

// The parts of text between every occurrence of separator (an empty text gives one empty part).
inline std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  while (true) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + separator.size();
  }
}

}  // namespace game
