// The rule a stored name follows, however it arrived (typed, pasted, from an input method, or from a
// save written by another version).
#include <gtest/gtest.h>

#include "game/shell/NameRules.h"

namespace {

struct NameRuleCase {
  const char* what;
  const char* given;
  const char* stored;
};

TEST(ShellNames, ANameIsCutAtWholeCharactersAndKeepsNothingThatReordersALine) {
  const NameRuleCase cases[] = {
      {"four characters stay", "ひなたん", "ひなたん"},
      {"a fifth is cut", "あいうえお", "あいうえ"},
      {"a cut never leaves a dangling joiner", "abc\U0001F468\u200D\U0001F469\u200D\U0001F467",
       "abc\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"nor a mark without its letter", "abcde\u0301", "abcd"},
      {"a letter keeps its mark", "abce\u0301", "abce\u0301"},
      {"a right-to-left override is dropped", "\u202Eさくら", "さくら"},
      {"isolates and marks are dropped", "\u2067ゆ\u2069い\u200E", "ゆい"},
      {"a byte-order mark is dropped", "\uFEFF林", "林"},
      {"noncharacters are dropped", "a\uFFFFb\U0001FFFE", "ab"},
      {"line feeds and controls are dropped", "さ\nく\tら\x7f", "さくら"},
      {"spaces stay as they are", "  ", "  "},
      {"nothing left is empty", "\u202E\n", ""},
  };
  for (const NameRuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(game::cleanName(c.given), c.stored);
  }
}

}  // namespace
