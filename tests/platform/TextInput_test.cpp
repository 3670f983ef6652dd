// Player text input into focused fields: the character limit and single-line fields.
#include <gtest/gtest.h>

#include "support/TestLibrary.h"

using platform::Clip;
using platform::TextField;
using testing_support::makeSymbol;
using testing_support::TestStage;

namespace {

// A form with a 4-character single-line name field at (100,100 200x40), a multi-line note field and a
// plain label.
struct TextInput : ::testing::Test {
  TestStage t;
  Clip* form = nullptr;
  void SetUp() override {
    auto s = makeSymbol("Form");
    // The other two fields are copied from this one, so it must be filled in first and they change
    // only what differs. The heights of 40 leave gaps between the fields, and a touch at y 210 or
    // 310 falls in just one.
    platform::TextFieldDef name;
    name.name = "name";
    name.input = true;
    name.maxChars = 4;
    name.multiline = false;
    name.x = 100;
    name.y = 100;
    name.w = 200;
    name.h = 40;
    platform::TextFieldDef note = name;
    note.name = "note";
    // Zero means no limit, not an empty field; the table below types eight characters here and
    // keeps them.
    note.maxChars = 0;
    note.multiline = true;
    note.y = 200;
    platform::TextFieldDef label = name;
    label.name = "label";
    label.input = false;
    label.y = 300;
    s.textFields = {name, note, label};
    t.add(s);
    form = t.start("Form");
  }
  // Empties the field by a direct write, focuses it and sends the inputs one by one, so a limit is
  // also tested across separate calls. The field stays focused afterwards, and callers rely on
  // that for backspace and enter.
  std::string typed(const std::vector<std::string>& inputs, const char* field = "name") {
    form->textField(field)->text.clear();
    t.stage->focus(form, field);
    for (const std::string& in : inputs) t.stage->textInput(in);
    return form->textField(field)->text;
  }
};

struct TypingCase {
  const char* rule;
  std::vector<std::string> inputs;
  const char* field;
  const char* result;
};

TEST_F(TextInput, TypedTextKeepsTheFieldsLimits) {
  // The limit counts characters as a reader sees them, not bytes or code points. The family emoji
  // is three emoji and two joiners but counts one, leaving room for abc and refusing d. A
  // combining mark enters even a full field, since it adds no character. The malformed-byte
  // literal is split in two because \xff directly followed by b would be read as one longer hex
  // escape.
  const std::vector<TypingCase> cases = {
      {"four characters fit", {"abcd"}, "name", "abcd"},
      {"the fifth character is refused", {"abcd", "e"}, "name", "abcd"},
      {"a paste is cut at the limit", {"abcdefg"}, "name", "abcd"},
      {"Japanese characters count one each", {"あいうえお"}, "name", "あいうえ"},
      {"an emoji counts as one", {"😀😀", "ab", "c"}, "name", "😀😀ab"},
      {"a line feed never enters a single-line field", {"a\nb", "\r\t"}, "name", "ab"},
      {"a multi-line field keeps line feeds", {"a\nb"}, "note", "a\nb"},
      {"a multi-line field without a limit takes everything", {"abcdefgh"}, "note", "abcdefgh"},
      {"a letter with its combining mark counts one", {"e\u0301abc", "d"}, "name", "e\u0301abc"},
      {"a mark typed after the last letter joins it", {"abcd", "\u0301"}, "name", "abcd\u0301"},
      {"an emoji family with its joiners counts one",
       {"\U0001F468\u200D\U0001F469\u200D\U0001F467abc", "d"},
       "name",
       "\U0001F468\u200D\U0001F469\u200D\U0001F467abc"},
      {"a paste is cut before a cluster, not inside it",
       {"abc\U0001F468\u200D\U0001F469\u200D\U0001F467"},
       "name",
       "abc\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"the fifth cluster goes whole, its joiner with it",
       {"abcd\U0001F468\u200D\U0001F469"},
       "name",
       "abcd"},
      {"a flag counts one", {"\U0001F1EF\U0001F1F5abcd"}, "name", "\U0001F1EF\U0001F1F5abc"},
      {"bidirectional overrides, isolates and marks never enter a single-line field",
       {"a\u202Eb\u2066c\u200Fd"},
       "name",
       "abcd"},
      {"a byte-order mark and noncharacters never enter", {"\uFEFFa\uFFFEb\uFDD0c\U0010FFFF"}, "name", "abc"},
      {"a multi-line field keeps bidirectional marks", {"a\u200Fb"}, "note", "a\u200Fb"},
      {"malformed bytes are dropped",
       {"a\xff"
        "b"},
       "name",
       "ab"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.rule);
    // The rows share one form, and typed clears the field first, so no text carries over from row
    // to row.
    EXPECT_EQ(typed(row.inputs, row.field), row.result);
  }
}

TEST_F(TextInput, BackspaceRemovesOneCharacter) {
  typed({"a😀あ"});
  t.stage->backspace();
  EXPECT_EQ(form->textField("name")->text, "a😀");
  t.stage->backspace();
  EXPECT_EQ(form->textField("name")->text, "a");
  t.stage->backspace();
  // Three characters were typed and this is the fourth backspace: on an empty field it must do
  // nothing.
  t.stage->backspace();
  EXPECT_EQ(form->textField("name")->text, "");
}

// The first backspace takes the e together with its accent, two code points. The second takes the
// five code points of the family, leaving only the a.
TEST_F(TextInput, BackspaceRemovesACharacterAsAReaderSeesIt) {
  typed({"a\U0001F468\u200D\U0001F469\u200D\U0001F467e\u0301"});
  t.stage->backspace();
  EXPECT_EQ(form->textField("name")->text, "a\U0001F468\u200D\U0001F469\u200D\U0001F467");
  t.stage->backspace();
  EXPECT_EQ(form->textField("name")->text, "a");
}

TEST_F(TextInput, ReturnEndsASingleLineFieldAndBreaksAMultiLineOne) {
  typed({"ab"}, "note");
  t.stage->enter();
  t.stage->textInput("c");
  EXPECT_EQ(form->textField("note")->text, "ab\nc");
  // Return in a multi-line field adds a line feed and keeps the focus, which is why the c typed
  // after it arrives.
  EXPECT_EQ(t.stage->focusedField(), form->textField("note"));
  // As a phone keyboard's return: nothing enters a single-line field, and the editing ends there.
  typed({"ab"}, "name");
  t.stage->enter();
  EXPECT_EQ(form->textField("name")->text, "ab");
  EXPECT_EQ(t.stage->focusedField(), nullptr);
  // With no field focused, typed text is dropped rather than sent to the field that was last
  // edited.
  t.stage->textInput("c");
  EXPECT_EQ(form->textField("name")->text, "ab");
  // A multi-line field at its limit takes no line feed.
  typed({"abcd"}, "note");
  // The limit is set on the live field after typing, since its definition has none. The four
  // letters already fill it, and a line feed counts as a character, so return adds nothing.
  form->textField("note")->maxChars = 4;
  t.stage->enter();
  EXPECT_EQ(form->textField("note")->text, "abcd");
}

// The first touch falls in the note field, which covers y 200 to 240. The second not only fails to
// focus the label but also ends the note's focus, so the typed x reaches neither.
TEST_F(TextInput, TouchingAnInputFieldFocusesItAndOnlyInputFieldsTakeText) {
  t.stage->touchDown({150, 210});
  t.stage->touchUp({150, 210});
  EXPECT_EQ(t.stage->focusedField(), form->textField("note"));
  t.stage->touchDown({150, 310});  // the plain label is not an input field
  t.stage->touchUp({150, 310});
  EXPECT_EQ(t.stage->focusedField(), nullptr);
  t.stage->textInput("x");
  EXPECT_EQ(form->textField("label")->text, "");
}

// A direct write may exceed the limit of 4. Typing into such a field is refused, but the six
// characters already there are not cut back.
TEST_F(TextInput, ProgramWritesAreNotLimited) {
  form->textField("name")->text = "abcdef";
  t.stage->focus(form, "name");
  t.stage->textInput("g");
  EXPECT_EQ(form->textField("name")->text, "abcdef");
}

TEST_F(TextInput, FocusEndsWithItsClip) {
  // The child is built from the same symbol, so it has its own name field. Discarding it must make
  // the stage let go of that field, or later input would go to a clip that is no longer in the
  // tree.
  Clip* kid = form->addChild("Form", "kid");
  t.stage->focus(kid, "name");
  kid->discard();
  EXPECT_EQ(t.stage->focusedField(), nullptr);
  t.stage->textInput("x");  // nowhere to go, and no crash
}

TEST_F(TextInput, AHiddenFieldTakesNoTextUntilItShowsAgain) {
  Clip* kid = form->addChild("Form", "kid");
  // Each function hides or shows one level: the field, its clip or the clip's container. Text must
  // be refused if just one of them is hidden.
  const std::vector<std::pair<const char*, std::function<void(bool)>>> cases = {
      {"the field itself is hidden", [&](bool shown) { kid->textField("name")->visible = shown; }},
      {"its clip is hidden", [&](bool shown) { kid->visible = shown; }},
      {"a container of its clip is hidden", [&](bool shown) { form->visible = shown; }},
  };
  for (const auto& [rule, show] : cases) {
    SCOPED_TRACE(rule);
    TextField* field = kid->textField("name");
    field->text = "ab";
    t.stage->focus(kid, "name");
    // The focus is set before hiding and not again after showing, so it has to survive while the
    // field is hidden. The x is lost, not kept for later: the text goes from "ab" to "abc".
    show(false);
    t.stage->textInput("x");
    EXPECT_EQ(field->text, "ab");
    t.stage->backspace();
    EXPECT_EQ(field->text, "ab");
    // Showing it again also restores the state for the next row, which uses the same kid and form.
    show(true);
    t.stage->textInput("c");
    EXPECT_EQ(field->text, "abc");
  }
}

}  // namespace
