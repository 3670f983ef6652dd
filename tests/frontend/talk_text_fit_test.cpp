// The talks' texts measured with the real font: every written page fits the text box, its line in at
// most three lines under the speaker label, and every answer caption fits its button on one line.
#include <gtest/gtest.h>

#include <string>

#include "frontend/common/FontSet.h"
#include "frontend/common/TextLayout.h"
#include "game/GameData.h"
#include "game/shell/TypingTextBox.h"
#include "game/talk/TalkBook.h"
#include "support/GameHarness.h"

namespace {

// A text field of a symbol of the shipped library.
platform::TextFieldDef fieldOf(const platform::AssetLibrary& assets, const std::string& symbol,
                               const std::string& name) {
  for (const platform::TextFieldDef& f : assets.get(symbol).textFields) {
    if (f.name == name) return f;
  }
  ADD_FAILURE() << symbol << " has no text field " << name;
  return {};
}

TEST(TalkTextFit, EveryWrittenPageAndCaptionFitsItsBox) {
  const platform::AssetLibrary assets = testing_support::gameLibrary();
  const game::TalkBook book = game::TalkBook::load(std::string(KC_DATA_DIR) + "/talks");
  const std::shared_ptr<const game::GameData> data = game::GameData::load({});
  const platform::TextFieldDef box =
      fieldOf(assets, game::TypingTextBox::members().front().symbol, "myField");
  const platform::TextFieldDef button = fieldOf(assets, "ボタン_答え", "answerText");
  frontend::FontSet fonts;
  const frontend::Measure measure = [&](std::string_view text, double size) {
    return fonts.measure(text, size);
  };
  // The widest given name the name entry lets through: four full-width characters.
  const std::string widestName = "ＷＷＷＷ";
  int pages = 0;
  for (const game::TalkScript& script : book.scenes()) {
    if (!script.written) continue;
    const game::PageNames names{widestName, "", data->boys.of(script.record.boy)};
    for (const auto& [frame, page] : script.pages) {
      SCOPED_TRACE(script.record.key() + " frame " + std::to_string(frame));
      const std::string text = page.compose(names);
      const frontend::TextLayout layout = frontend::layoutText(text, box.size, box.w, box.h, false, measure);
      const size_t labelLines = page.speaker == game::Speaker::Narration ? 0 : 1;
      EXPECT_LE(layout.lines.size(), labelLines + 3) << text;
      EXPECT_LE(layout.top + layout.lines.size() * layout.lineHeight, box.h) << text;
      ++pages;
    }
    for (int b = 1; b <= 9; ++b) {
      const std::string& caption = script.caption(b);
      const frontend::TextLayout layout =
          frontend::layoutText(caption, button.size, button.w, button.h, false, measure);
      EXPECT_EQ(layout.lines.size(), 1u) << script.record.key() << " button " << b << ": " << caption;
    }
  }
  EXPECT_EQ(pages, 182 + 215 + 127 + 128);  // every boy's lines
}

}  // namespace
