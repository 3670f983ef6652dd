// How messages about a data file name the JSON type of a value.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace platform {

// "a whole number", "a number with a fraction", "text", "true/false", "a list", "an object", "null".
inline std::string jsonTypeName(const nlohmann::json& value) {
  if (value.is_number_integer()) return "a whole number";
  if (value.is_number()) return "a number with a fraction";
  if (value.is_string()) return "text";
  if (value.is_boolean()) return "true/false";
  if (value.is_array()) return "a list";
  if (value.is_object()) return "an object";
  return "null";
}

}  // namespace platform
