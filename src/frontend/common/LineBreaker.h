// Where Japanese text may break between lines, by ICU's line-break rules for Japanese.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace frontend {

// Break opportunities and character boundaries of UTF-8 text, found by ICU's break iterators. The
// line rules are Japanese strict kinsoku: no line starts with a closing bracket, 。、・ー, a small
// kana or ！？, none ends with an opening bracket, and a Latin word stays whole. A word joiner
// (U+2060) holds the characters either side of it together.
class LineBreaker {
 public:
  // The byte offsets after which a line may end, ascending; the last is text.size() (none for "").
  static std::vector<size_t> opportunities(std::string_view text);
  // The same rules, breaking Japanese only between phrases (ICU's "lw=phrase"): 少年は|電話|番号と.
  static std::vector<size_t> phrases(std::string_view text);
  // The ends of words, by ICU's dictionary for Japanese (少年|は|電話|番号|と), ascending.
  static std::vector<size_t> words(std::string_view text);
  // The byte offsets that end each user-perceived character (grapheme cluster), ascending.
  static std::vector<size_t> characters(std::string_view text);
};

}  // namespace frontend
