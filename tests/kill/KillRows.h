// The rows of a save as the kill harness compares them: what a flush reports, and what the file holds.
//
// Both sides write one JSON object, key -> [kind, value], in the form the store's table holds a value:
// a whole number as itself, a real as itself (NaN, which the table holds as NULL, as null), a Boolean
// as 0 or 1, a text as itself. Two row sets are equal exactly when the file holds those rows.
#pragma once

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "platform/Store.h"

namespace kill_test {

// The rows a store's values make in its file.
inline nlohmann::json rowsOf(const std::map<std::string, platform::StoreValue>& values) {
  nlohmann::json rows = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
      rows[key] = nlohmann::json::array({"int", *i});
    } else if (const auto* d = std::get_if<double>(&value)) {
      rows[key] =
          nlohmann::json::array({"real", std::isnan(*d) ? nlohmann::json(nullptr) : nlohmann::json(*d)});
    } else if (const auto* b = std::get_if<bool>(&value)) {
      rows[key] = nlohmann::json::array({"bool", *b ? 1 : 0});
    } else {
      rows[key] = nlohmann::json::array({"text", std::get<std::string>(value)});
    }
  }
  return rows;
}

}  // namespace kill_test
