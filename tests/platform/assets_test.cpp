// Tests of the asset library: frame sets, the JSON loader's values and its messages, and merging a
// folder of files.
#include "platform/Assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/CpuTime.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Labels of a small container, as a loader would resolve them.
int testLabel(std::string_view label) {
  // Zero stands for "no such label". It can't clash with a real answer, because frames count from
  // 1.
  if (label == "title") return 5;
  if (label == "game") return 10;
  if (label == "day-skip") return 12;
  return 0;
}

// Sends the text through parse and back out through toString, so a test compares the canonical
// form: sorted, merged and without blanks. An exception from parse passes straight through.
std::string frames(std::string_view text) {
  return FrameSet::parse(text, testLabel).toString();
}

TEST(FrameSetTest, ParsesNumbersRangesAndLabels) {
  // Each pair is the text given and the canonical text expected. In "2-title" the label resolves
  // to 5 first, so a number and a label can be mixed as the ends of one range and give "2-5".
  const std::pair<const char*, const char*> cases[] = {
      {"7", "7"},
      {"1-4", "1-4"},
      {"1-4,7,10-130", "1-4,7,10-130"},
      {" 3 - 5 , 9 ", "3-5,9"},
      {"7,1-4,3", "1-4,7"},  // sorted and merged
      {"1-2,3-4", "1-4"},    // adjacent ranges join
      {"game", "10"},
      {"title,game", "5,10"},
      {"title-game", "5-10"},  // labels as the ends of a range
      {"day-skip", "12"},      // a label holding a dash is still a label
      {"2-title", "2-5"},
  };
  for (const auto& [text, expected] : cases) {
    // The input text is streamed into the failure message, since the line number alone would not
    // tell which row failed.
    EXPECT_EQ(frames(text), expected) << text;
  }
}

TEST(FrameSetTest, RefusesBadText) {
  // The backwards check works on resolved numbers: "game-title" becomes 10-5 and is refused just
  // as "5-3" is. "-3" counts as a frame below 1, while "1-" has an end that is no number at all.
  // The last row has too many digits for a frame number and must be refused, not wrapped round.
  const std::pair<const char*, const char*> cases[] = {
      {"", "no frames"},
      {"1,,2", "empty item"},
      {"0", "count from 1"},
      {"-3", "count from 1"},
      {"0-4", "count from 1"},
      {"5-3", "runs backwards"},
      {"game-title", "runs backwards"},
      {"album", "not a frame number, a range or a label"},
      {"1-", "not a frame number"},
      {"x3", "not a frame number"},
      {"99999999999", "not a frame number"},
  };
  for (const auto& [text, fragment] : cases) {
    try {
      FrameSet::parse(text, testLabel);
      // Reached only when parse returns normally. An exception of another type is not caught below
      // and fails the whole test.
      ADD_FAILURE() << "\"" << text << "\" was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << text << ": " << e.what();
    }
  }
  // Even a name that testLabel knows is refused when parse gets no resolver.
  EXPECT_THROW(FrameSet::parse("game"), std::invalid_argument);  // no labels to resolve
}

// An item is cut at each of its dashes in turn (labels may hold dashes). A long item must not make
// that quadratic: no end longer than a label may be is looked up as one, nor scanned as a number.
TEST(FrameSetTest, ALongItemIsReadInLinearTime) {
  // Gives n copies of the first character followed by n times "-x", so 3n characters with n dashes
  // to cut at. For example item(2, 'x') is "xx-x-x".
  const auto item = [](size_t n, char first) {
    std::string text(n, first);
    for (size_t i = 0; i < n; ++i) text += "-x";
    return text;
  };
  size_t longest = 0;
  // Remembers the longest text it was asked about and answers 0 each time. As no cut ever
  // resolves, parse can't stop early at a lucky match and has to try the item to its end.
  const auto lookUp = [&longest](std::string_view label) {
    longest = std::max(longest, label.size());
    return 0;
  };
  EXPECT_THROW(FrameSet::parse(item(20000, 'x'), lookUp), std::invalid_argument);
  // 256 bytes is also the longest label name the loader accepts, so the limit here loses no label
  // a file can define. The two limits have to stay equal; see the 257-byte label further down.
  EXPECT_LE(longest, size_t{256});

  // A long run of digits before the dashes, with no labels at all: four times the length takes
  // about four times as long when linear, sixteen times when quadratic (best of interleaved runs, in the
  // thread's processor time).
  const auto seconds = [](const std::string& text) {
    const double start = test_support::threadCpuSeconds();
    EXPECT_THROW(FrameSet::parse(text), std::invalid_argument);
    return test_support::threadCpuSeconds() - start;
  };
  // Both texts are built before any timing starts. The sizes count the digits and the dashes
  // separately: the short text holds 20,000 of each, the long one 80,000 of each.
  const std::string shortText = item(20000, '1'), longText = item(80000, '1');
  // Starts far above any real run, so the first measurement always replaces it.
  double fast = 1e9, slow = 1e9;
  for (int run = 0; run < 5; ++run) {
    fast = std::min(fast, seconds(shortText));
    slow = std::min(slow, seconds(longText));
  }
  // The limit of 8 lies between the factor of 4 expected from linear work and the 16 of quadratic
  // work, which leaves room for noise on both sides.
  EXPECT_LT(slow, 8 * fast) << "20,000 digits took " << fast << " s, 80,000 took " << slow << " s";
}

TEST(FrameSetTest, AnswersMembershipAndOverlap) {
  // Two ranges with a gap, so the checks below can probe both ends of a range (2 and 4), the
  // frames just outside (1, 5 and 9) and a range of a single frame (8).
  const FrameSet set = FrameSet::parse("2-4,8");
  EXPECT_FALSE(set.contains(1));
  EXPECT_TRUE(set.contains(2));
  EXPECT_TRUE(set.contains(4));
  EXPECT_FALSE(set.contains(5));
  EXPECT_TRUE(set.contains(8));
  EXPECT_FALSE(set.contains(9));
  EXPECT_EQ(set.first(), 2);
  EXPECT_EQ(set.last(), 8);
  // 4-6 shares only frame 4 with the set, which is enough to overlap. 5-7,9 fits exactly into the
  // gap and past the end, so it touches the set nowhere.
  EXPECT_TRUE(set.intersects(FrameSet::range(4, 6)));
  EXPECT_FALSE(set.intersects(FrameSet::parse("5-7,9")));
  EXPECT_TRUE(FrameSet().empty());
  // An empty set has no last frame, and 0 says so because no frame has that number.
  EXPECT_EQ(FrameSet().last(), 0);
}

// One file that uses the fields the loader knows. Root places Panel and Button before either is
// defined, so names of symbols can't be resolved while reading in order. Button leaves out nearly
// everything, which shows the defaults. Changing a value here means changing the matching
// expectation in the test below.
constexpr const char* kGoodLibrary = R"({
  // Comments are allowed in the files.
  "symbols": {
    "Root": {
      "frames": 30,
      "labels": {"init": 1, "title": 5, "game": 10},
      "box": {"w": 640, "h": 960},
      "fill": "#102030",
      "placements": [
        {"name": "bg", "symbol": "Panel", "frames": "1-30"},
        {"name": "start", "symbol": "Button", "frames": "title", "x": 320, "y": 700,
         "scaleX": -1, "alpha": 0.5, "visible": false},
        {"symbol": "Button", "frames": "title-game", "depth": -5}
      ]
    },
    "Panel": {
      "frames": 2,
      "box": {"x": -50, "y": -20, "w": 100, "h": 40},
      "fill": "#80FF0000",
      "stroke": "#000000",
      "shape": "ellipse",
      "caption": "おしらせ",
      "captionSize": 28,
      "captionColor": "#FFFFFF",
      "looks": [{"frames": "2", "fill": "#00FF00", "caption": "しまる"}],
      "textFields": [
        {"name": "nameIn", "x": 10, "y": 20, "w": 200, "h": 40, "size": 30, "color": "#333333",
         "text": "はなこ", "align": "center", "input": true, "maxChars": 4, "multiline": false}
      ]
    },
    "Button": {"sound": "ClickSE"}
  }
})";

TEST(AssetLibraryTest, LoadsEveryFieldOfAGoodFile) {
  // The second argument is only the name used for messages and for Symbol::file. The text comes
  // from memory and no such file is opened.
  const AssetLibrary library = AssetLibrary::loadText(kGoodLibrary, "good.json");
  ASSERT_EQ(library.size(), 3u);

  const Symbol& root = library.get("Root");
  EXPECT_EQ(root.frames, 30);
  EXPECT_EQ(root.frameOf("title"), 5);
  // An unknown label gives frame 0, the same "none" value that a label resolver returns.
  EXPECT_EQ(root.frameOf("album"), 0);
  EXPECT_EQ(root.labelAt(1), "init");
  // A label holds from its own frame until the next label begins. With title at 5 and game at 10,
  // frame 7 still belongs to title, and frame 30 to game, the last one.
  EXPECT_EQ(root.labelAt(7), "title");
  EXPECT_EQ(root.labelAt(30), "game");
  EXPECT_EQ(root.file, "good.json");
  EXPECT_TRUE(root.look.hasBox);
  EXPECT_EQ(root.look.w, 640);
  // A colour of six digits gets full alpha in front, so "#102030" becomes 0xFF102030. One of eight
  // digits keeps its own, as Panel's "#80FF0000" does below.
  EXPECT_EQ(root.look.fill, 0xFF102030u);
  // ASSERT, not EXPECT: the lines below index the list and would read past its end if it were
  // shorter.
  ASSERT_EQ(root.placements.size(), 3u);

  const Placement& bg = root.placements[0];
  EXPECT_EQ(bg.name, "bg");
  EXPECT_EQ(bg.frames, FrameSet::range(1, 30));
  EXPECT_EQ(bg.depth, 0);
  const Placement& start = root.placements[1];
  EXPECT_EQ(start.symbol, "Button");
  // "title" is looked up among the labels of Root, the symbol that holds the placement, not those
  // of the placed Button. It gives the single frame 5.
  EXPECT_EQ(start.frames, FrameSet::range(5, 5));
  EXPECT_EQ(start.x, 320);
  EXPECT_EQ(start.y, 700);
  EXPECT_EQ(start.scaleX, -1);
  // The file gives only scaleX, so scaleY keeps its default of 1. Mirroring one axis leaves the
  // other alone.
  EXPECT_EQ(start.scaleY, 1);
  EXPECT_EQ(start.alpha, 0.5);
  EXPECT_FALSE(start.visible);
  EXPECT_EQ(start.depth, 1);  // its place in the list
  EXPECT_EQ(root.placements[2].frames, FrameSet::range(5, 10));
  // A depth given in the file replaces the one taken from the list position, which would have been
  // 2 here, and it may be negative.
  EXPECT_EQ(root.placements[2].depth, -5);
  EXPECT_TRUE(root.placements[2].name.empty());

  const Symbol& panel = library.get("Panel");
  EXPECT_EQ(panel.look.x, -50);
  EXPECT_EQ(panel.look.fill, 0x80FF0000u);
  EXPECT_EQ(panel.look.stroke, 0xFF000000u);
  EXPECT_EQ(panel.look.shape, "ellipse");
  EXPECT_EQ(panel.look.caption, "おしらせ");
  EXPECT_EQ(panel.look.captionSize, 28);
  EXPECT_EQ(panel.look.captionColor, 0xFFFFFFFFu);
  // Compares addresses: for a frame that no entry of "looks" covers, lookAt returns a reference to
  // the symbol's own default look and not a separate copy.
  EXPECT_EQ(&panel.lookAt(1), &panel.look);
  // The entry for frame 2 sets only fill and caption. The checks below confirm that the other
  // fields were filled in from the default look.
  const Look& closed = panel.lookAt(2);
  EXPECT_EQ(closed.fill, 0xFF00FF00u);
  EXPECT_EQ(closed.caption, "しまる");
  EXPECT_EQ(closed.shape, "ellipse");  // the rest comes from the default look
  EXPECT_EQ(closed.w, 100);
  ASSERT_EQ(panel.textFields.size(), 1u);
  const TextFieldDef& field = panel.textFields[0];
  EXPECT_EQ(field.name, "nameIn");
  EXPECT_EQ(field.w, 200);
  EXPECT_EQ(field.size, 30);
  EXPECT_EQ(field.color, 0xFF333333u);
  EXPECT_EQ(field.text, "はなこ");
  EXPECT_EQ(field.align, "center");
  EXPECT_TRUE(field.input);
  EXPECT_EQ(field.maxChars, 4);
  EXPECT_FALSE(field.multiline);

  const Symbol& button = library.get("Button");
  // A symbol that gives no frame count has one frame, and one without a box is marked as such
  // through hasBox.
  EXPECT_EQ(button.frames, 1);
  EXPECT_FALSE(button.look.hasBox);
  EXPECT_EQ(button.sound, "ClickSE");
  // The two lookups differ on an unknown name: find returns null for callers that can go on
  // without the symbol, get throws.
  EXPECT_EQ(library.find("Nope"), nullptr);
  EXPECT_THROW(library.get("Nope"), AssetError);
}

struct BrokenCase {
  const char* json;
  const char* fragment;  // expected inside the message, after "bad.json: "
};

TEST(AssetLibraryTest, ABrokenFileStopsWithAMessageNamingFileSymbolAndField) {
  // 1e400 is beyond the range of a double, and its message names the field without a list index
  // ("placements.x"). 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but
  // not a signed one, and its message has the index ("placements[0].depth"). 9223372036854775808
  // is 2^63, one past the signed maximum, while its negative is the signed minimum and so is
  // reported as below the lower limit. A repeated key is a fault too, as a plain JSON parser might
  // silently keep only one of the two values.
  const BrokenCase cases[] = {
      {R"({"symbols": {"A": {"frames": 2,}}})", "not valid JSON"},
      {R"({"symbols": {"A": {"placements": [{"symbol": "A2", "x": 1e400}]}, "A2": {}}})",
       "symbol A: placements.x: the number 1e400 is too large"},
      {R"({"symbols": {"A": {"frames": -1e400}}})", "symbol A: frames: the number -1e400 is too large"},
      {R"({"symbols": {"A": {"placements": [{"symbol": "A2", "depth": 18446744073709551615}]}, "A2": {}}})",
       "symbol A: placements[0].depth: 18446744073709551615 is too large"},
      {R"({"symbols": {"A": {"placements": [{"symbol": "A2", "depth": -9223372036854775808}]}, "A2": {}}})",
       "symbol A: placements[0].depth: -9223372036854775808 is below -1000000"},
      {R"({"symbols": {"A": {"textFields": [{"name": "t", "maxChars": 18446744073709551615}]}}})",
       "symbol A: textFields[0].maxChars: 18446744073709551615 is too large"},
      {R"({"symbols": {"A": {"frames": 9223372036854775808}}})",
       "symbol A: frames: 9223372036854775808 is too large"},
      {R"({"symbols": {"A": {"frames": 3, "labels": {"end": 18446744073709551615}}}})",
       "symbol A: labels.end: 18446744073709551615 is too large"},
      {R"({"symbols": {"A": {"frames": 3, "placements": [{"symbol": "A2", "frames": 18446744073709551615}]},
                       "A2": {}}})",
       "symbol A: placements[0].frames: 18446744073709551615 is too large"},
      {R"([1, 2])", "expected an object"},
      {R"({"symbol": {}})", "symbol: unknown field"},
      {R"({"symbols": [{"frames": 2}]})", "symbols: expected an object of symbols by name, got a list"},
      {R"({"extends": 5})", "extends: expected an object of symbols by name, got a whole number"},
      {R"({"symbols": {"A": 3}})", "symbol A: expected an object, got a whole number"},
      {R"({"symbols": {"A": {}}, "symbols": {"B": {}}})", "\"symbols\" is given twice"},
      {R"({"symbols": {"A": {"frame": 2}}})", "symbol A: frame: unknown field"},
      {R"({"symbols": {"A": {"frames": "2"}}})", "symbol A: frames: expected a whole number, got text"},
      {R"({"symbols": {"A": {"frames": 0}}})", "symbol A: frames: 0 is below 1"},
      {R"({"symbols": {"A": {"frames": 2.5}}})", "symbol A: frames: expected a whole number"},
      {R"({"symbols": {"A": {"frames": 3, "labels": {"end": 4}}}})",
       "symbol A: labels.end: frame 4 is beyond the last frame (3)"},
      {R"({"symbols": {"A": {"frames": 3, "labels": {"a": 2, "a": 3}}}})",
       "symbol A: labels: \"a\" is given twice"},
      {R"({"symbols": {"A": {"frames": 3, "labels": {"a": 2, "b": 2}}}})",
       "symbol A: labels.b: frame 2 already has the label \"a\""},
      {R"({"symbols": {"A": {}, "A": {}}})", "symbols: \"A\" is given twice"},
      {R"({"symbols": {"A": {}}, "extends": {"A": {"placements": [{"symbol": "A", "symbol": "A"}]}}})",
       "symbol A: extends.placements: \"symbol\" is given twice"},
      {R"({"symbols": {"A": {}}} {"symbols": {}})", "not valid JSON"},
      {R"({"symbols": {"A": {"placements": [{"symbol": "B"}]}}})",
       "symbol A: placements[0].symbol: unknown symbol \"B\""},
      {R"({"symbols": {"A": {"placements": [{"name": "b"}]}}})",
       "symbol A: placements[0].symbol: a placement needs"},
      {R"({"symbols": {"A": {"frames": 3, "placements": [{"symbol": "A2", "frames": "2-4"}]}, "A2": {}}})",
       "symbol A: placements[0].frames: frame 4 is beyond the last frame (3)"},
      {R"({"symbols": {"A": {"frames": 3, "placements": [{"symbol": "A2", "frames": "3-1"}]}, "A2": {}}})",
       "symbol A: placements[0].frames: \"3-1\": the range runs backwards"},
      {R"({"symbols": {"A": {"frames": 3, "placements": [{"symbol": "A2", "frames": "menu"}]}, "A2": {}}})",
       "symbol A: placements[0].frames: \"menu\": not a frame number, a range or a label"},
      {R"({"symbols": {"A": {"frames": 3, "placements": [{"symbol": "A2", "frames": 0}]}, "A2": {}}})",
       "symbol A: placements[0].frames: frames count from 1"},
      {R"({"symbols": {"A": {"frames": 3, "placements": [{"symbol": "A2", "frames": true}]}, "A2": {}}})",
       "symbol A: placements[0].frames: expected frames such as"},
      {R"({"symbols": {"A": {"frames": 5, "placements": [{"name": "b", "symbol": "A2", "frames": "1-3"},
                                                       {"name": "b", "symbol": "A2", "frames": "3-5"}]}, "A2": {}}})",
       "symbol A: placements[1].name: \"b\" is already placed on one of these frames by placements[0]"},
      {R"({"symbols": {"A": {"placements": [{"symbol": "A2", "scalex": 2}]}, "A2": {}}})",
       "symbol A: placements[0].scalex: unknown field"},
      {R"({"symbols": {"A": {"placements": [{"symbol": "A2", "x": "10"}]}, "A2": {}}})",
       "symbol A: placements[0].x: expected a number, got text"},
      {R"({"symbols": {"A": {"placements": [{"symbol": "A2", "alpha": 2}]}, "A2": {}}})",
       "symbol A: placements[0].alpha: 2 is outside 0 to 1"},
      {R"({"symbols": {"A": {"placements": {"symbol": "A2"}}, "A2": {}}})",
       "symbol A: placements: expected a list"},
      {R"({"symbols": {"A": {"placements": [{"symbol": "B"}]}, "B": {"placements": [{"symbol": "A"}]}}})",
       "places itself (A > B > A)"},
      {R"({"symbols": {"A": {"fill": "red"}}})",
       "symbol A: fill: expected a colour \"#RRGGBB\" or \"#AARRGGBB\", got \"red\""},
      {R"({"symbols": {"A": {"fill": "#12345"}}})", "symbol A: fill: expected a colour"},
      {R"({"symbols": {"A": {"shape": "star"}}})", "symbol A: shape: \"star\" is not one of rect, ellipse"},
      {R"({"symbols": {"A": {"box": {"w": 10}}}})", "symbol A: box: needs \"w\" and \"h\""},
      {R"({"symbols": {"A": {"box": {"w": 10, "h": 10, "z": 1}}}})", "symbol A: box.z: unknown field"},
      {R"({"symbols": {"A": {"looks": [{"fill": "#000000"}]}}})", "symbol A: looks[0].frames: a look needs"},
      {R"({"symbols": {"A": {"frames": 2, "looks": [{"frames": "3"}]}}})",
       "symbol A: looks[0].frames: frame 3 is beyond"},
      {R"({"symbols": {"A": {"looks": [{"frames": "1", "sound": "x"}]}}})",
       "symbol A: looks[0].sound: unknown field"},
      {R"({"symbols": {"A": {"textFields": [{"x": 1}]}}})",
       "symbol A: textFields[0].name: a text field needs a name"},
      {R"({"symbols": {"A": {"textFields": [{"name": "t", "align": "middle"}]}}})",
       "symbol A: textFields[0].align: \"middle\" is not one of left, center, right"},
      {R"({"symbols": {"A": {"textFields": [{"name": "t", "input": "yes"}]}}})",
       "symbol A: textFields[0].input: expected true or false, got text"},
      {R"({"symbols": {"A": {"textFields": [{"name": "t"}, {"name": "t"}]}}})",
       "symbol A: textFields[1].name: \"t\" is already a text field"},
      {R"({"symbols": {"A": {"textFields": [{"name": "t", "maxChars": -1}]}}})",
       "symbol A: textFields[0].maxChars: -1 is below 0"},
      {R"({"symbols": {"A": {"sound": 3}}})", "symbol A: sound: expected text, got a whole number"},
      {R"({"extends": {"Z": {"placements": []}}})", "symbol Z: extends: no file defines this symbol"},
      {R"({"symbols": {"A": {}}, "extends": {"A": {"labels": {}}}})",
       "symbol A: extends.labels: unknown field"},
  };
  // A label's name is at most 256 bytes (frame sets look no longer text up as a label).
  const std::string longLabel = R"({"symbols": {"A": {"frames": 3, "labels": {")" + std::string(257, 'x') +
                                R"(": 2, ")" + std::string(256, 'y') + R"(": 3}}}})";
  try {
    AssetLibrary::loadText(longLabel, "bad.json");
    ADD_FAILURE() << "a label of 257 bytes was accepted";
  } catch (const AssetError& e) {
    // The whole message is compared. It quotes only the first 40 bytes of the label, so a huge
    // name can't make a huge message, and it complains of the 257-byte label and not of its
    // 256-byte neighbour.
    EXPECT_EQ(std::string(e.what()), "bad.json: symbol A: labels: the label \"" + std::string(40, 'x') +
                                         "\"… is longer than 256 bytes");
  }
  // Uses a label of exactly 256 bytes twice, as a definition and as the frames of a look. The load
  // succeeds only if the frame set parser still looks up text of that length.
  const std::string longest = R"({"symbols": {"A": {"frames": 3, "labels": {")" + std::string(256, 'y') +
                              R"(": 3}, "looks": [{"frames": ")" + std::string(256, 'y') + R"("}]}}})";
  EXPECT_EQ(AssetLibrary::loadText(longest, "good.json").get("A").frameOf(std::string(256, 'y')), 3);
  // Each row has to throw AssetError. One that loads is reported with its JSON, and the loop goes
  // on to the next row.
  for (const BrokenCase& c : cases) {
    try {
      AssetLibrary::loadText(c.json, "bad.json");
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const AssetError& e) {
      const std::string text = e.what();
      // rfind with position 0 can match only at the start, so this is a "starts with" test. The
      // fragment below may stand anywhere in the message.
      EXPECT_EQ(text.rfind("bad.json: ", 0), 0u) << text;
      EXPECT_NE(text.find(c.fragment), std::string::npos) << "expected \"" << c.fragment << "\" in: " << text;
    }
  }
}

// Lists nested inside a placement list: up to 64 lists and objects in all the reader builds the tree
// (and the field reader refuses the list); one more stops the reader, naming where.
TEST(AssetLibraryTest, NestingIsBoundedAndTheMessageNamesWhere) {
  // The object of the file, the one of "symbols" and the one of symbol A are already three levels,
  // so 61 lists make 64 and 62 make 65. The row of 100000 would exhaust the stack of a reader that
  // went on recursing without a limit.
  const auto nested = [](int lists) {
    return R"({"symbols": {"A": {"placements": )" + std::string(lists, '[') + std::string(lists, ']') + "}}}";
  };
  const std::pair<int, const char*> cases[] = {
      {61, "bad.json: symbol A: placements[0]: expected an object, got a list"},  // 64 in all
      {62, "bad.json: symbol A: placements: lists and objects nested deeper than 64 levels"},
      {100000, "bad.json: symbol A: placements: lists and objects nested deeper than 64 levels"},
  };
  for (const auto& [lists, expected] : cases) {
    try {
      AssetLibrary::loadText(nested(lists), "bad.json");
      ADD_FAILURE() << lists << " nested lists were accepted";
    } catch (const AssetError& e) {
      // Whole messages are compared, because the 61 and 62 cases are told apart only by which
      // fault is reported.
      EXPECT_EQ(std::string(e.what()), expected) << lists << " nested lists";
    }
  }
}

// A chain of symbols each placing the next is checked without recursion, however long: the chain
// loads, and a chain that ends by placing its first symbol is refused naming the placement, with a
// message of bounded length.
TEST(AssetLibraryTest, ALongChainOfSymbolsIsCheckedWithoutExhaustingTheStack) {
  // Also exactly the most clips one symbol may make: S0 and the 99,999 symbols below it come to
  // 100000. A longer chain would be refused for its clip count, and the open chain would no longer
  // load.
  constexpr int kChain = 100000;
  // Each symbol S<i> places S<i+1>. In the open chain the last symbol places nothing, while in the
  // closed one the remainder turns its 100000 back into 0, so S99999 places S0.
  const auto chain = [](bool closed) {
    std::string text = R"({"symbols": {)";
    for (int i = 0; i < kChain; ++i) {
      // The std::string in the middle is needed: the separator and the opening quote are both
      // plain character pointers, which can't be added to each other.
      text += (i ? ", " : "") + std::string("\"S") + std::to_string(i) + "\": {";
      if (i + 1 < kChain || closed) {
        text += R"("placements": [{"symbol": "S)" + std::to_string((i + 1) % kChain) + "\"}]";
      }
      text += "}";
    }
    return text + "}}";
  };
  EXPECT_EQ(AssetLibrary::loadText(chain(false), "chain.json").size(), static_cast<size_t>(kChain));
  try {
    AssetLibrary::loadText(chain(true), "chain.json");
    ADD_FAILURE() << "a chain that places its first symbol was accepted";
  } catch (const AssetError& e) {
    const std::string text = e.what();
    // The name of the symbol is left open, so the test doesn't fix at which link of the loop the
    // check reports it. Only the start of the message is printed on failure.
    EXPECT_EQ(text.rfind("chain.json: symbol ", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find(": placements[0].symbol: places itself ("), std::string::npos) << text.substr(0, 200);
    // Listing every link would take hundreds of thousands of bytes, so a size under 400 shows that
    // the loop in the message is shortened.
    EXPECT_LT(text.size(), 400u) << text.substr(0, 400);
  }
}

// A symbol whose subtree would make more clips than the cap is refused, naming the first symbol (from
// the leaves up) over it; a subtree right at the cap loads.
TEST(AssetLibraryTest, ASymbolMakingTooManyClipsIsRefusedByName) {
  // L0 places `fan` of L1, which places `fan` of L2, and so on down to the leaf L<levels>.
  const auto fanOut = [](int levels, int fan) {
    std::string text = R"({"symbols": {)";
    for (int level = 0; level < levels; ++level) {
      text += "\"L" + std::to_string(level) + "\": {\"placements\": [";
      for (int i = 0; i < fan; ++i) {
        text += (i ? ", " : "") + std::string(R"({"symbol": "L)") + std::to_string(level + 1) + "\"}";
      }
      text += "]}, ";
    }
    return text + "\"L" + std::to_string(levels) + "\": {}}}";
  };
  // 10 levels of 10: ten thousand million clips from a file of about 2 KB.
  try {
    AssetLibrary::loadText(fanOut(10, 10), "fan.json");
    ADD_FAILURE() << "a library making 10^10 clips was accepted";
  } catch (const AssetError& e) {
    // A symbol counts itself plus all the clips below it: L10 makes 1, L9 makes 11, L8 111, L7
    // 1111, L6 11111 and L5 111111. L5 is therefore the first over the cap from the leaves up,
    // though L0 would make far more.
    EXPECT_EQ(std::string(e.what()),
              "fan.json: symbol L5: an instance would make 111111 clips, more than the 100000 one symbol "
              "may make");
  }
  // 99999 placed leaves and the symbol itself: 100000 clips, which is allowed.
  EXPECT_NO_THROW(AssetLibrary::loadText(fanOut(1, 99999), "fan.json"));
  // One more leaf gives 100001 clips with the symbol itself, the smallest count that is refused.
  EXPECT_THROW(AssetLibrary::loadText(fanOut(1, 100000), "fan.json"), AssetError);
}

// Loading grows with the size of the file, not its square: a symbol with eight times the labels and
// the named placements loads in about eight times the time (a search per entry would take 64 times).
// The best of a few runs is compared, so a busy machine does not decide it.
TEST(AssetLibraryTest, ManyLabelsAndPlacementsLoadInLinearTime) {
  // Builds two large symbols: Many with a label on each of its frames, and Wide with a named
  // placement on each. Label l<i> and placement p<i> both sit on frame i + 1, since two labels may
  // not share a frame. All names differ, so the checks for duplicates have to get through every
  // entry without finding one.
  const auto library = [](int count) {
    std::string labels, placements;
    for (int i = 0; i < count; ++i) {
      labels += (i ? ", " : "") + std::string("\"l") + std::to_string(i) + "\": " + std::to_string(i + 1);
      placements += (i ? ", " : "") + std::string(R"({"name": "p)") + std::to_string(i) +
                    R"(", "symbol": "Leaf", "frames": )" + std::to_string(i + 1) + "}";
    }
    return R"({"symbols": {"Leaf": {}, "Many": {"frames": )" + std::to_string(count) + R"(, "labels": {)" +
           labels + "}}, \"Wide\": {\"frames\": " + std::to_string(count) + R"(, "placements": [)" +
           placements + "]}}}";
  };
  const auto seconds = [](const std::string& text, int count) {
    const double start = test_support::threadCpuSeconds();
    // The library lives until the lambda returns, after the clock has been read, so the time to
    // free it is not counted.
    const AssetLibrary loaded = AssetLibrary::loadText(text, "many.json");
    const double took = test_support::threadCpuSeconds() - start;
    // Checks the last label and the number of placements outside the timed part, so a load that
    // dropped entries can't pass for a quick one.
    EXPECT_EQ(loaded.get("Many").frameOf("l" + std::to_string(count - 1)), count);
    EXPECT_EQ(loaded.get("Wide").placements.size(), static_cast<size_t>(count));
    return took;
  };
  // Eight times the entries: about eight times the time when loading is linear, sixty-four when it is
  // quadratic. The best of interleaved runs, in the thread's processor time, keeps a busy machine from
  // deciding it.
  constexpr int kSmall = 4000, kLarge = 32000;
  // Both texts are built once, before the runs, so joining the strings is not part of the
  // measurement.
  const std::string smallText = library(kSmall), largeText = library(kLarge);
  double small = 1e9, large = 1e9;
  for (int run = 0; run < 5; ++run) {
    small = std::min(small, seconds(smallText, kSmall));
    large = std::min(large, seconds(largeText, kLarge));
  }
  // 32 lies between the factor of 8 for linear loading and 64 for quadratic.
  EXPECT_LT(large, 32 * small) << kSmall << " of each took " << small << " s, " << kLarge << " took " << large
                               << " s";
}

// A folder of asset files, removed afterwards.
class AssetDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X characters in place, so it needs a writable
    // buffer and not a literal. Each test gets a folder of its own.
    std::string pattern = (fs::temp_directory_path() / "kc-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists.
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, closed at the end of the statement, so the text is fully written
  // before a loader opens the file. A file of the same name is replaced.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir + "/" + name) << text;
  }

  // Holds no slash at the end. Tests add "/name" themselves and expect messages to begin with
  // exactly this path.
  std::string dir;
};

TEST_F(AssetDirTest, MergesTheFilesAndAppliesExtendsAfterAllAreDefined) {
  // "a-floor" sorts before "b-shell", so its extends name a symbol defined in a later file.
  write("a-floor.json", R"({
    "symbols": {"Counter": {"frames": 2}},
    "extends": {"Root": {"placements": [{"name": "counter", "symbol": "Counter", "frames": "game"}],
                         "textFields": [{"name": "coins", "text": "0"}]}}
  })");
  write("b-shell.json", R"({
    "symbols": {"Root": {"frames": 10, "labels": {"title": 1, "game": 5},
                         "placements": [{"name": "logo", "symbol": "Logo", "frames": "title"}]},
                "Logo": {}}
  })");
  // Its text is not JSON, so loadDir would throw if it picked up files by anything wider than
  // their extension.
  write("notes.txt", "not an asset file");
  const AssetLibrary library = AssetLibrary::loadDir(dir);
  // Counter, Root and Logo. Extending Root adds to the existing symbol and does not count as a new
  // one.
  EXPECT_EQ(library.size(), 3u);
  const Symbol& root = library.get("Root");
  ASSERT_EQ(root.placements.size(), 2u);
  EXPECT_EQ(root.placements[0].name, "logo");
  const Placement& counter = root.placements[1];
  EXPECT_EQ(counter.name, "counter");
  // "game" exists only in b-shell.json, so the frames of an extending placement can be resolved
  // only after the symbol it extends is known.
  EXPECT_EQ(counter.frames, FrameSet::range(5, 5));  // the container's label
  EXPECT_EQ(counter.depth, 1);                       // after the container's own placements
  // The placement remembers the file it was written in, not the one that defines Root, so a later
  // fault can point at the right file.
  EXPECT_EQ(counter.file, dir + "/a-floor.json");
  ASSERT_EQ(root.textFields.size(), 1u);
  EXPECT_EQ(root.textFields[0].name, "coins");
}

TEST_F(AssetDirTest, MessagesNameTheFileWhereTheFaultWasWritten) {
  // Each row is a set of files by name and the start of the expected message after the folder's
  // path. The index in "extends.placements[0]" counts within the extending list, even when Root
  // already has placements of its own, as in the second row. There the first "x" gives no frames
  // and so is on all of them, which is why it collides with the second "x" on frame 2.
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{{"a.json", R"({"symbols": {"Root": {"frames": 3}}})"},
        {"b.json", R"({"extends": {"Root": {"placements": [{"symbol": "Missing"}]}}})"}},
       "/b.json: symbol Root: extends.placements[0].symbol: unknown symbol \"Missing\""},
      {{{"a.json", R"({"symbols": {"Root": {"frames": 3, "placements": [{"name": "x", "symbol": "Root2"}]},
                                  "Root2": {}}})"},
        {"b.json",
         R"({"extends": {"Root": {"placements": [{"name": "x", "symbol": "Root2", "frames": 2}]}}})"}},
       "/b.json: symbol Root: extends.placements[0].name: \"x\" is already placed on one of these frames "
       "by "},
      {{{"a.json", R"({"symbols": {"Root": {}}})"}, {"b.json", R"({"symbols": {"Root": {}}})"}},
       "/b.json: symbol Root: defined again (first defined in "},
      {{{"a.json", R"({"symbols": {"Root": {"frames": 2}}})"},
        {"b.json", R"({"extends": {"Root": {"placements": [{"symbol": "Root", "frames": "title"}]}}})"}},
       "/b.json: symbol Root: extends.placements[0].frames: \"title\": not a frame number, a range or a "
       "label"},
      {{{"a.json",
         R"({"symbols": {"Root": {"placements": [{"symbol": "Root2", "y": 1e400}]}, "Root2": {}}})"}},
       "/a.json: symbol Root: placements.y: the number 1e400 is too large"},
      {{{"a.json", R"({"symbols": {"Root": {}}})"},
        {"b.json",
         R"({"extends": {"Root": {"placements": [{"symbol": "Root", "depth": 18446744073709551615}]}}})"}},
       "/b.json: symbol Root: extends.placements[0].depth: 18446744073709551615 is too large"},
  };
  for (const auto& [files, fragment] : cases) {
    // The folder is emptied for each row. Files left from the row before would be merged too and
    // could cause a different fault.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, text] : files) write(name, text);
    try {
      AssetLibrary::loadDir(dir);
      ADD_FAILURE() << "accepted: " << fragment;
    } catch (const AssetError& e) {
      // Checks the start of the message only, as some of the fragments stop before a part that
      // varies, such as the path of the first definition.
      EXPECT_EQ(std::string(e.what()).rfind(dir + fragment, 0), 0u) << e.what();
    }
  }
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_THROW(AssetLibrary::loadDir(dir), AssetError);  // an empty folder is no library
  EXPECT_THROW(AssetLibrary::loadDir(dir + "/missing"), AssetError);
  EXPECT_THROW(AssetLibrary::loadFile(dir + "/missing.json"), AssetError);
}

TEST(AssetLibraryTest, CheckCatchesFaultsInSymbolsBuiltByCode) {
  AssetLibrary library;
  Symbol root;
  root.name = "Root";
  root.frames = 4;
  Placement child;
  child.name = "child";
  child.symbol = "Child";
  child.frames = FrameSet::range(1, 4);
  root.placements.push_back(child);
  // Adding does not check anything across symbols: Child is unknown at this point and is reported
  // only by check(). That lets code add symbols in any order.
  library.add(root);
  try {
    library.check();
    ADD_FAILURE() << "an unknown placed symbol was accepted";
  } catch (const AssetError& e) {
    // A symbol built by code has no file name, and messages show "<memory>" in its place.
    EXPECT_NE(std::string(e.what()).find("<memory>: symbol Root: placements[0].symbol: unknown symbol"),
              std::string::npos)
        << e.what();
  }
  Symbol leaf;
  leaf.name = "Child";
  library.add(leaf);
  // Nothing but the missing symbol was wrong, so the same library passes now. check() can be run
  // again after each change.
  EXPECT_NO_THROW(library.check());
  // Root has 4 frames, so a label on frame 5 is out of range. Symbols built by code are held to
  // the same rule as those from files.
  root.labels["end"] = 5;
  library.add(root);  // replaces the first Root
  EXPECT_THROW(library.check(), AssetError);
}

}  // namespace
}  // namespace platform
