// The command lines of the kill harness's two programs: `--flag value` pairs, whole numbers checked.
//
// Both programs take the same shape of line and fail the same way, so they share this one reader: a
// flag without its value, an unknown flag or a number that is not a whole number of its type exits with
// 2 and one line naming the program and the flag.
#pragma once

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <system_error>

namespace kill_test {

// Reads a whole number flag value of the given type; exits with 2 on anything else.
template <class Number>
Number wholeNumber(std::string_view program, std::string_view flag, std::string_view text) {
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    std::cerr << program << ": " << flag << " takes a whole number, got \"" << text << "\"\n";
    std::exit(2);
  }
  return value;
}

// Walks `--flag value` pairs, handing each to `take(flag, value)`, which returns false for a flag it
// does not know; exits with 2 on a flag without its value or an unknown flag.
template <class Take>
void readFlags(std::string_view program, int argc, char** argv, Take&& take) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) {
      std::cerr << program << ": " << flag << " needs a value\n";
      std::exit(2);
    }
    const std::string_view value = argv[++i];
    if (!take(flag, value)) {
      std::cerr << program << ": unknown flag " << flag << "\n";
      std::exit(2);
    }
  }
}

}  // namespace kill_test
