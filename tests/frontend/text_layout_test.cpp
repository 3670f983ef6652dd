// Japanese line breaking and line spacing in stage units: a table of breaks with a fixed-advance
// measure, the same page drawn on screens of several sizes, fallback faces, the focused field's caret.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CanvasFixture.h"
#include "FrontendFixture.h"
#include "frontend/common/FontSet.h"
#include "frontend/common/LineBreaker.h"
#include "frontend/common/Painter.h"
#include "frontend/common/TextLayout.h"
#include "platform/Render.h"
#include "platform/Utf8.h"

namespace {

using platform::DrawOp;

// A measure without fonts: ASCII half an em, combining marks nothing, everything else one em.
double fixedAdvance(std::string_view text, double size) {
  double ems = 0;
  for (char32_t cp : platform::utf8::decode(text)) {
    if (cp >= 0x300 && cp <= 0x36F) continue;
    ems += cp < 0x80 ? 0.5 : 1;
  }
  return ems * size;
}

// The lines of a text laid out at size 10 in a box ems wide.
std::vector<std::string> breaks(const std::string& text, double ems) {
  frontend::TextLayout layout = frontend::layoutText(text, 10, ems * 10, 0, false, fixedAdvance);
  std::vector<std::string> lines;
  for (const frontend::TextLine& l : layout.lines) lines.push_back(text.substr(l.begin, l.end - l.begin));
  return lines;
}

struct BreakCase {
  const char* what;
  const char* text;
  double ems;
  std::vector<std::string> lines;
};

// Cases print as their names.
void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.what;
}

class LineBreaking : public ::testing::TestWithParam<BreakCase> {};

// Each text breaks where Japanese typesetting allows, at the box's width.
TEST_P(LineBreaking, BreaksWhereJapaneseAllows) {
  const BreakCase& c = GetParam();
  EXPECT_EQ(breaks(c.text, c.ems), c.lines) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineBreaking,
    ::testing::Values(
        // A closing bracket or a full stop never starts a line: the character before goes along.
        BreakCase{"closing bracket", "あいう）えお", 3, {"あ", "いう）", "えお"}},
        BreakCase{"full stop", "あいう。えお", 3, {"あ", "いう。", "えお"}},
        BreakCase{"comma", "あいう、えお", 3, {"あ", "いう、", "えお"}},
        BreakCase{"middle dot", "あいう・えお", 3, {"あ", "いう・", "えお"}},
        BreakCase{"long vowel mark", "コーヒーです", 3, {"コー", "ヒーで", "す"}},
        BreakCase{"small kana", "おきゃくさま", 2, {"お", "きゃ", "く", "さま"}},
        BreakCase{"small tsu", "キッチンカー", 3, {"キッチ", "ンカー"}},
        BreakCase{"exclamation and question", "あい！？うえ", 3, {"あ", "い！？", "うえ"}},
        // An opening bracket never ends a line: it goes down with what it opens.
        BreakCase{"opening bracket", "あい（うえ）", 3, {"あい", "（う", "え）"}},
        BreakCase{"opening quote", "あいう「えお」", 4, {"あいう", "「えお」"}},
        // Latin words stay whole; the spaces between them end lines unseen.
        BreakCase{"Latin words", "abc defgh ij", 3, {"abc", "defgh", "ij"}},
        BreakCase{"Latin in Japanese", "お店kitchenです", 4, {"お店", "kitchen", "です"}},
        // With no opportunity at all the line breaks between whole characters.
        BreakCase{"no opportunity", "abcdefghij", 2, {"abcd", "efgh", "ij"}},
        BreakCase{
            "combining marks stay", "e\u0301e\u0301e\u0301e\u0301", 1, {"e\u0301e\u0301", "e\u0301e\u0301"}},
        // A text exactly as wide as its box stays on one line.
        BreakCase{"exact fit", "お客さん", 4, {"お客さん"}},
        // Line feeds end paragraphs; an empty paragraph is an empty line.
        BreakCase{"line feeds", "あ\n\nい\r\nう", 5, {"あ", "", "い", "う"}},
        BreakCase{"no width limit", "あいうえおかきくけこ", 0, {"あいうえおかきくけこ"}},
        // Lines break between phrases, so words and names stay whole.
        BreakCase{"between phrases",
                  "少年は電話番号と名前のメモを置き、一礼した。",
                  11,
                  {"少年は電話番号と名前の", "メモを置き、一礼した。"}},
        // A 『…』 run that fits a line goes down whole (with the 。 held to it); one too long for a
        // line breaks inside where the strict rules allow.
        BreakCase{"a run kept whole",
                  "名前は『真壁岳（まかべがく）』。",
                  13,
                  {"名前は", "『真壁岳（まかべがく）』。"}},
        BreakCase{"a run too long", "『真壁岳（まかべがく）』", 5, {"『真壁岳", "（まかべ", "がく）』"}},
        // A last line of three characters or fewer takes a phrase from the line before.
        BreakCase{"no orphan", "それでは、また明日。", 8, {"それでは、", "また明日。"}},
        // Never where the dictionary cuts a word's ending off (くだ|さい, 覚め|たよ).
        BreakCase{"a polite ending whole",
                  "じゃあ、今日は早く寝てください。",
                  13,
                  {"じゃあ、今日は早く寝て", "ください。"}},
        BreakCase{"a verb's ending whole",
                  "冷たくて、少し目が覚めたよ。",
                  11,
                  {"冷たくて、少し目が", "覚めたよ。"}},
        // A phrase too long for its line breaks wherever the strict rules allow; no-break marks (word
        // joiners) hold a name together there.
        BreakCase{"a name the dictionary splits",
                  "ねえ、遠野航くんでしょ？",
                  5,
                  {"ねえ、遠野", "航くん", "でしょ？"}},
        BreakCase{"a name held by the marks",
                  "ねえ、遠\u2060野\u2060航くんでしょ？",
                  5,
                  {"ねえ、", "遠\u2060野\u2060航くん", "でしょ？"}},
        // A Latin phrase that fits a line goes down whole; one that does not breaks at its spaces.
        BreakCase{"a Latin phrase kept whole",
                  "なら、He plays soccer. ね？",
                  8,
                  {"なら、", "He plays soccer.", "ね？"}},
        BreakCase{"a Latin phrase at its spaces",
                  "なら、He plays soccer. ね？",
                  5,
                  {"なら、He", "plays", "soccer.", "ね？"}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

struct LineStartCase {
  const char* what;
  const char* text;
  double ems;
  std::vector<std::string> lines;
};

// A line a break starts never starts with the space the break fell on: Latin spaces between words,
// and the full-width space written after ！ or ？ when the sentence goes on, which stays at the end of
// its line when the break comes after it and is left out when a line too narrow for the sentence is
// cut just before it. A line feed is no break: a space the writer puts after one (the floor's
// two-line captions indent so) is theirs and stays.
TEST(LineSetting, ALineNeverStartsWithTheSpaceItsBreakFellOn) {
  const LineStartCase cases[] = {
      {"Latin, between words", "He plays soccer.", 5, {"He plays", "soccer."}},
      {"Latin, a word a line", "He plays soccer.", 3.5, {"He", "plays", "soccer."}},
      {"Latin, spaces in a row", "He   plays soccer.", 3.5, {"He", "plays", "soccer."}},
      {"Latin, a phrase in Japanese",
       "なら、He plays soccer. ね？",
       5,
       {"なら、He", "plays", "soccer.", "ね？"}},
      {"after ！, the space ends its line",
       "失礼ね！　ふつうだったわよ。",
       5,
       {"失礼ね！　", "ふつうだっ", "たわよ。"}},
      {"after ？, the space ends its line",
       "たまたま……！？　毎日勉強しているからだよ！",
       8,
       {"たまた", "ま……！？　", "毎日勉強している", "からだよ！"}},
      {"after ！, a line cut before the space", "ね！　ふつう", 2, {"ね！", "ふつ", "う"}},
      {"after ？, a line cut before the space", "えっ？　うそ、ほんと", 3, {"えっ？", "うそ、", "ほんと"}},
      {"after a line feed, the writer's own",
       "\u3000ラッシュ\n\u3000動画",
       5,
       {"\u3000ラッシュ", "\u3000動画"}},
  };
  for (const LineStartCase& c : cases) {
    const std::vector<std::string> lines = breaks(c.text, c.ems);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
  // And at every width from one em to the whole text, half an em apart: a line that does not open
  // a paragraph starts with neither.
  for (const std::string_view text :
       {"He plays soccer. Me too.", "なら、He plays soccer. ね？", "失礼ね！　ふつうだったわよ、ふつう！",
        "た、たまたま……！？　毎日勉強しているからだよ！", "えっ？　うそ、ほんと？　ほんとに？"}) {
    for (double ems = 1; ems <= 30; ems += 0.5) {
      const frontend::TextLayout layout = frontend::layoutText(text, 10, ems * 10, 0, false, fixedAdvance);
      for (const frontend::TextLine& l : layout.lines) {
        if (l.begin == 0 || text[l.begin - 1] == '\n') continue;
        const std::string_view start = text.substr(l.begin);
        EXPECT_FALSE(start.starts_with(' ') || start.starts_with("\u3000"))
            << text << " at " << ems << " ems: a line starts with a space at byte " << l.begin;
      }
    }
  }
}

// The break opportunities are byte offsets between whole characters, ending at the text's end.
TEST(LineBreaker, OpportunitiesAreWholeCharacterOffsets) {
  const std::string text = "お店で😀ください。";
  const std::vector<size_t> at = frontend::LineBreaker::opportunities(text);
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(at.back(), text.size());
  const std::vector<size_t> chars = frontend::LineBreaker::characters(text);
  for (size_t b : at) EXPECT_NE(std::find(chars.begin(), chars.end(), b), chars.end()) << b;
  EXPECT_TRUE(frontend::LineBreaker::opportunities("").empty());
}

// Speech hangs: its following lines start one full-width character in and are that much shorter;
// narration and thoughts start every line at the edge.
TEST(LineSetting, SpeechHangsUnderItsBracket) {
  const std::string speech = "「姉ちゃんと一緒だと、なんか……落ち着く。」";
  const frontend::TextLayout hung = frontend::layoutText("航\n" + speech, 10, 100, 0, false, fixedAdvance);
  ASSERT_GE(hung.lines.size(), 4u);
  EXPECT_DOUBLE_EQ(hung.lines[0].x, 0);  // the label
  EXPECT_DOUBLE_EQ(hung.lines[1].x, 0);  // the line's first, with its bracket
  for (size_t i = 2; i < hung.lines.size(); ++i) {
    EXPECT_DOUBLE_EQ(hung.lines[i].x, 10) << i;
    EXPECT_LE(hung.lines[i].width, 90) << i;
  }
  for (const std::string& text : {std::string("姉ちゃんと一緒だと、なんか……落ち着く。"),
                                  std::string("（姉ちゃんと一緒だと、なんか……落ち着く）")}) {
    for (const frontend::TextLine& l : frontend::layoutText(text, 10, 100, 0, false, fixedAdvance).lines)
      EXPECT_DOUBLE_EQ(l.x, 0) << text;
  }
}

// A page that breaking between phrases makes too long for its box breaks between words, or where
// the strict rules allow, so it keeps to the box's lines.
TEST(LineSetting, APageTooLongBetweenPhrasesKeepsToItsBox) {
  const std::string text = "少年は電話番号と名前のメモを置き、一礼してクレープを手に駆けだした。";
  EXPECT_EQ(frontend::layoutText(text, 10, 120, 0, false, fixedAdvance).lines.size(), 4u);
  EXPECT_EQ(frontend::layoutText(text, 10, 120, 3 * 15, false, fixedAdvance).lines.size(), 3u);
}

// Lines sit one and a half font sizes apart; closer when that keeps them in the box, never too close.
TEST(LineSpacing, ReadableAndInsideTheBox) {
  const std::string four = "あいうえおかきくけこさしすせそたちつてとなにぬねの";  // 25 em, 4 lines of 7
  frontend::TextLayout roomy = frontend::layoutText(four, 28, 7 * 28, 190, false, fixedAdvance);
  ASSERT_EQ(roomy.lines.size(), 4u);
  EXPECT_DOUBLE_EQ(roomy.lineHeight, 28 * frontend::kLeading);
  EXPECT_DOUBLE_EQ(roomy.top, 0);

  frontend::TextLayout five = frontend::layoutText(four, 28, 6 * 28, 190, false, fixedAdvance);
  ASSERT_EQ(five.lines.size(), 5u);
  EXPECT_DOUBLE_EQ(five.lineHeight, 190.0 / 5);

  frontend::TextLayout crowded = frontend::layoutText(four, 28, 4 * 28, 190, false, fixedAdvance);
  EXPECT_DOUBLE_EQ(crowded.lineHeight, 28 * frontend::kTightLeading);

  // Centred vertically: as much room above the block as below.
  frontend::TextLayout middle = frontend::layoutText("あい", 20, 100, 100, true, fixedAdvance);
  EXPECT_DOUBLE_EQ(middle.top, (100 - 20 * frontend::kLeading) / 2);
}

using frontend_test::Canvas;

// The dialogue box's text op (580 x 190 stage units, size 28) holding a page.
DrawOp dialogue(const std::string& page) {
  DrawOp op;
  op.kind = DrawOp::Kind::Text;
  op.rect = {30, 730, 580, 190};
  op.fill = 0xFF4A3A30;
  op.size = 28;
  op.text = page;
  return op;
}

// Pages of the tutorial that broke badly when lines were filled by pixel width.
const std::vector<std::string> kPages = {
    "やってきたお客さんを指でなぞってお店まで連れてくると、商品が売れてコインがもらえます。（コインはいろいろ"
    "なことに使えます）",
    "『おしゃべり』をすると『好感度』が上がり、好感度がたまると『親密度』のレベルが上がります。レベルが上がる"
    "たびに、彼とのストーリーが進んでいきます。",
    "お店のレベルが上がると、一度に来るお客さんが増えて、1人からもらえるコインも増えます。（レベルは3まで上げ"
    "られます）",
    "新しいお店では違う商品を売ることができます。お店を変えると、新しい男の子とも出会えます。",
    "『山田花子ちゃ』。それが彼女の名前です。小さなキッチンカーと一緒に、彼女の新しい毎日が始まろうとしていま"
    "した。"};

// The same page breaks into the same lines on every screen size, and no line starts with a mark
// that may not start one.
TEST(PageLayout, SameLinesOnEveryScreenAndNoForbiddenLineStart) {
  const std::vector<std::string> forbidden = {"。", "、", "）", "』", "」", "ー",
                                              "ッ", "ゃ", "ょ", "！", "？", "・"};
  for (const std::string& page : kPages) {
    std::vector<std::vector<std::string>> seen;
    for (auto [w, h] : {std::pair{640, 960}, {720, 1280}, {1536, 2048}}) {
      Canvas canvas(w, h);
      canvas.painter->paint({dialogue(page)}, w, h);
      ASSERT_EQ(canvas.painter->lines().size(), 1u);
      seen.push_back(canvas.painter->lines()[0]);
    }
    EXPECT_EQ(seen[0], seen[1]) << page;
    EXPECT_EQ(seen[0], seen[2]) << page;
    EXPECT_GE(seen[0].size(), 2u) << page;
    EXPECT_LE(seen[0].size() * 28 * frontend::kLeading, 190) << page;  // the box holds every line
    for (size_t i = 1; i < seen[0].size(); ++i) {
      for (const std::string& mark : forbidden) {
        EXPECT_NE(seen[0][i].rfind(mark, 0), 0u) << "line " << i << " of " << page << " starts with " << mark;
      }
    }
  }
}

// A typing page is laid out whole before its first character shows: at every screen size each
// shown line is the start of the whole page's line, and a line once complete is drawn pixel for
// pixel as it is at the end.
TEST(PageLayout, TypingNeverMovesWhatIsShown) {
  const std::string page = "航\n「姉ちゃんと一緒だと、なんか……落ち着く。英語なら He plays soccer. ね？」";
  for (auto [w, h] : {std::pair{640, 960}, {1080, 1920}}) {
    Canvas whole(w, h);
    whole.painter->paint({dialogue(page)}, w, h);
    const std::vector<std::string> lines = whole.painter->lines().at(0);
    const frontend::TextLayout& laid = whole.painter->layout(page, dialogue(page));
    ASSERT_GE(lines.size(), 4u);
    const double scale = whole.painter->viewport().scale, top = whole.painter->viewport().offsetY;
    for (size_t shown : frontend::LineBreaker::characters(page)) {
      if (shown == page.size()) continue;
      DrawOp op = dialogue(page);
      op.shown = shown;
      Canvas typing(w, h);
      typing.painter->paint({op}, w, h);
      const std::vector<std::string>& part = typing.painter->lines().at(0);
      ASSERT_LE(part.size(), lines.size());
      for (size_t i = 0; i < part.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(part[i], 0), 0u) << w << "x" << h << " at " << shown << ": " << part[i];
        EXPECT_EQ(part[i].size() == lines[i].size(), i + 1 < part.size() || laid.lines[i].end <= shown);
      }
      // The complete lines, pixel for pixel.
      size_t complete = 0;
      while (complete < laid.lines.size() && laid.lines[complete].end <= shown) ++complete;
      const int below = static_cast<int>(top + (730 + laid.top + complete * laid.lineHeight) * scale);
      for (int y = static_cast<int>(top + 730 * scale); y < std::min(below, h); ++y) {
        for (int x = 0; x < w; ++x) {
          if (typing.at(x, y) != whole.at(x, y)) {
            ADD_FAILURE() << w << "x" << h << " at " << shown << ": pixel " << x << "," << y << " moved";
            y = h, x = w;
          }
        }
      }
    }
  }
}

// Latin letters and digits are drawn in a proportional face, apart from the Japanese one, with the
// punctuation and spaces that follow them.
TEST(FontSet, LatinInAProportionalFace) {
  frontend::FontSet fonts;
  const std::vector<frontend::FontSet::Run> runs = fonts.runs("なら、He plays soccer. ね");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].text, "He plays soccer. ");
  EXPECT_NE(runs[1].face, runs[0].face);
  EXPECT_EQ(runs[2].face, runs[0].face);
  EXPECT_LT(fonts.measure("iiii", 28), fonts.measure("MMMM", 28));
  // A word joiner takes no room and draws nothing.
  EXPECT_DOUBLE_EQ(fonts.measure("遠野\u2060航", 28), fonts.measure("遠野航", 28));
}

// Every character is drawn by a face that holds it: emoji and rare symbols by a fallback, or the
// replacement character; none is left to draw as an empty box.
TEST(FontSet, EveryCharacterHasAFaceThatHoldsIt) {
  frontend::FontSet fonts;
  const std::string name = "花子😀\u2603\U0010FFFDです";
  std::string drawn;
  for (const frontend::FontSet::Run& run : fonts.runs(name)) {
    for (char32_t cp : platform::utf8::decode(run.text)) {
      EXPECT_TRUE(TTF_GlyphIsProvided32(fonts.font(run.face, 24), cp))
          << std::hex << static_cast<uint32_t>(cp);
    }
    drawn += run.text;
  }
  EXPECT_EQ(platform::utf8::decode(drawn).size(),
            platform::utf8::decode(name).size());  // replaced, never dropped
  EXPECT_EQ(fonts.runs("はなこ").size(), 1u);      // Japanese: the one face
  EXPECT_DOUBLE_EQ(fonts.measure("はなこ", 48), 2 * fonts.measure("はなこ", 24));
}

// The focused field shows a caret even when empty, its line centred in the box, and the text being
// composed shows at the caret.
TEST(Caret, FocusedFieldShowsCaretAndComposition) {
  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  platform::Clip* form = app.stage().findVisible("form");
  ASSERT_NE(form, nullptr);
  app.stage().focus(form, "nameIn");
  std::vector<DrawOp> ops;
  platform::buildDisplayList(app.root(), ops);
  const DrawOp* field = nullptr;
  for (const DrawOp& op : ops) {
    if (op.caret) field = &op;
  }
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->text.empty());
  EXPECT_TRUE(field->middle);

  Canvas canvas(640, 960);
  canvas.painter->paint(ops, 640, 960);
  std::optional<SDL_Rect> empty = canvas.painter->caret();
  ASSERT_TRUE(empty.has_value());
  // Centred vertically in the field (710..750).
  EXPECT_NEAR(empty->y + empty->h / 2.0, 730, 2);
  EXPECT_EQ(canvas.at(empty->x, empty->y + empty->h / 2), 0x000000u);

  DrawOp composing = *field;
  composing.text = "は";
  composing.composition = "なこ";
  std::vector<DrawOp> withComposition = ops;
  for (DrawOp& op : withComposition) {
    if (op.caret) op = composing;
  }
  canvas.painter->paint(withComposition, 640, 960);
  std::optional<SDL_Rect> after = canvas.painter->caret();
  ASSERT_TRUE(after.has_value());
  EXPECT_NEAR(after->x, 110 + 3 * 24, 4);  // after the three characters
  const auto& drawn = canvas.painter->lines();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::vector<std::string>{"はなこ"}), drawn.end());
}

}  // namespace
