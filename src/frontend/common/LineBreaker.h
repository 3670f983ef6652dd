// Where Japanese text may break between lines, by ICU's line-break rules for Japanese.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace frontend {

// Break opportunities and character boundaries of UTF-8 text, found by ICU's break iterators. The
// line rules are Japanese strict kinsoku: no line starts with a closing bracket, 。、・ー, a small
// kana or ！？, none ends with an opening bracket, and a Latin word stays whole.
class LineBreaker {
 public:
  // The byte offsets after which a line may end, ascending; the last is text.size() (none for "").
  static std::vector<size_t> opportunities(std::string_view text);
  // The byte offsets that end each user-perceived character (grapheme cluster), ascending.
  static std::vector<size_t> characters(std::string_view text);
};

}  // namespace frontend
