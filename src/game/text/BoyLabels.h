// The four boys' name labels (data/text/boys.json): the label a boy speaks under once the heroine
// knows his name, shared by his talks, his episodes and every screen that captions him.
#pragma once

#include <array>
#include <string>

namespace game {

// The checked labels of Boy1 to Boy4.
struct BoyLabels {
  static constexpr int kBoys = 4;
  std::array<std::string, kBoys> labels;

  // The label of boy 1..4; empty for any other number.
  const std::string& of(int boy) const;
  // Reads and checks a file of the form {"boys": [{"label": "…"}, … four of them]}; throws TextError
  // naming the file, the entry ("boy 2") and the field.
  static BoyLabels load(const std::string& path);
};

}  // namespace game
