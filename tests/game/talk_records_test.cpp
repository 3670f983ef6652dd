// Talk records and the talk book: every record's timeline against the scene tables, the rules a
// record must keep (a broken one named by file, scene and frame), the texts held to their records,
// and Boy1's written scenes.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/talk/TalkBook.h"
#include "game/text/TextFile.h"
#include "support/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using game::TalkBook;
using game::TalkFrame;
using game::TalkRecord;

const TalkBook& shippedBook() {
  static const TalkBook book = TalkBook::load(std::string(KC_DATA_DIR) + "/talks");
  return book;
}

// The frames of each scene as the scene tables give them: the three choice frames, the first frames
// of the blocks n, b and g of each question, and the end frame (which is the frame count).
struct LabelRow {
  const char* scene;
  std::array<int, 3> choices;
  std::array<std::array<int, 3>, 3> blocks;  // per question: nK, bK, gK
  int end;
};

const LabelRow kLabelRows[] = {
    {"B1 tk1", {3, 13, 21}, {{{4, 6, 9}, {14, 16, 18}, {22, 24, 26}}}, 33},
    {"B1 tk2", {3, 10, 19}, {{{4, 6, 8}, {11, 13, 16}, {20, 22, 24}}}, 30},
    {"B1 tk3", {4, 14, 21}, {{{5, 9, 11}, {15, 17, 19}, {22, 25, 27}}}, 31},
    {"B1 tk4", {3, 11, 18}, {{{4, 6, 8}, {12, 14, 16}, {19, 21, 23}}}, 28},
    {"B1 tk5", {5, 13, 23}, {{{6, 8, 10}, {14, 18, 20}, {24, 27, 29}}}, 36},
    {"B1 tk6", {4, 15, 26}, {{{5, 8, 11}, {16, 20, 22}, {27, 30, 32}}}, 38},
    {"B1 tk7", {3, 13, 24}, {{{4, 6, 8}, {14, 18, 20}, {25, 27, 29}}}, 34},
    {"B1 tk8", {4, 12, 21}, {{{5, 7, 9}, {13, 15, 17}, {22, 24, 26}}}, 32},
    {"B2 tk1", {3, 13, 24}, {{{4, 6, 9}, {14, 17, 19}, {25, 28, 30}}}, 37},
    {"B2 tk2", {3, 12, 21}, {{{4, 6, 8}, {13, 15, 17}, {22, 24, 26}}}, 29},
    {"B2 tk3", {3, 12, 23}, {{{4, 6, 8}, {13, 16, 18}, {24, 28, 30}}}, 36},
    {"B2 tk4", {3, 11, 19}, {{{4, 6, 8}, {12, 14, 16}, {20, 22, 24}}}, 27},
    {"B2 tk5", {5, 14, 23}, {{{6, 8, 10}, {15, 18, 20}, {24, 26, 28}}}, 35},
    {"B2 tk6", {5, 18, 30}, {{{6, 10, 13}, {19, 21, 23}, {31, 34, 36}}}, 42},
    {"B2 tk7", {4, 18, 37}, {{{5, 9, 15}, {19, 25, 32}, {38, 40, 43}}}, 48},
    {"B2 tk8", {3, 11, 26}, {{{4, 6, 8}, {12, 18, 22}, {27, 31, 34}}}, 41},
    {"B3 tk1", {3, 9, 15}, {{{4, 6, 8}, {10, 12, 14}, {16, 18, 20}}}, 23},
    {"B3 tk2", {3, 9, 15}, {{{4, 6, 8}, {10, 12, 14}, {16, 18, 20}}}, 25},
    {"B3 tk3", {4, 12, 18}, {{{5, 7, 9}, {13, 15, 17}, {19, 21, 23}}}, 26},
    {"B3 tk4", {4, 13, 21}, {{{5, 7, 9}, {14, 16, 18}, {22, 24, 26}}}, 29},
    {"B3 tk5", {3, 10, 17}, {{{4, 6, 8}, {11, 13, 15}, {18, 20, 22}}}, 27},
    {"B3 tk6", {4, 10, 16}, {{{5, 7, 9}, {11, 13, 15}, {17, 19, 21}}}, 25},
    {"B3 tk7", {2, 8, 15}, {{{3, 5, 7}, {9, 11, 13}, {16, 18, 20}}}, 25},
    {"B3 tk8", {3, 9, 16}, {{{4, 6, 8}, {10, 12, 14}, {17, 19, 21}}}, 27},
    {"B4 tk1", {3, 9, 15}, {{{4, 6, 8}, {10, 12, 14}, {16, 18, 20}}}, 26},
    {"B4 tk2", {3, 9, 15}, {{{4, 6, 8}, {10, 12, 14}, {16, 18, 20}}}, 25},
    {"B4 tk3", {3, 9, 15}, {{{4, 6, 8}, {10, 12, 14}, {16, 18, 20}}}, 23},
    {"B4 tk4", {5, 11, 17}, {{{6, 8, 10}, {12, 14, 16}, {18, 20, 22}}}, 27},
    {"B4 tk5", {5, 11, 17}, {{{6, 8, 10}, {12, 14, 16}, {18, 20, 22}}}, 28},
    {"B4 tk6", {5, 11, 18}, {{{6, 8, 10}, {12, 14, 16}, {19, 21, 23}}}, 28},
    {"B4 tk7", {3, 9, 15}, {{{4, 6, 8}, {10, 12, 14}, {16, 18, 20}}}, 24},
    {"B4 tk8", {6, 12, 18}, {{{7, 9, 11}, {13, 15, 17}, {19, 21, 23}}}, 27},
};

// Every record's generated timeline has the tables' frames: its labels, its choice frames with
// their buttons only there, the bar, the busts and the box on every frame, the tint reset on the
// second closing line, and the rain where the scene has it.
TEST(TalkRecords, EveryTimelineHasTheTablesFrames) {
  const TalkBook& book = shippedBook();
  ASSERT_EQ(book.scenes().size(), std::size(kLabelRows));
  for (size_t i = 0; i < std::size(kLabelRows); ++i) {
    const LabelRow& row = kLabelRows[i];
    const TalkRecord& r = book.scenes()[i].record;
    SCOPED_TRACE(row.scene);
    ASSERT_EQ(r.key(), row.scene);
    const platform::Symbol s = r.timeline({"bar", "box", "button", "rain", nullptr, {}});
    EXPECT_EQ(s.name, r.symbol);
    EXPECT_EQ(s.frames, row.end);
    EXPECT_EQ(s.frameOf("end"), row.end);
    EXPECT_EQ(static_cast<int>(r.lineFrames().size()) + 10, row.end);
    for (int k = 1; k <= 3; ++k) {
      const std::string q = std::to_string(k);
      const auto& blocks = row.blocks[static_cast<size_t>(k - 1)];
      EXPECT_EQ(s.frameOf("n" + q), blocks[0]);
      EXPECT_EQ(s.frameOf("b" + q), blocks[1]);
      EXPECT_EQ(s.frameOf("g" + q), blocks[2]);
      const int choice = row.choices[static_cast<size_t>(k - 1)];
      EXPECT_EQ(r.choiceFrame(k), choice);
      for (int b = 3 * k - 2; b <= 3 * k; ++b) {
        const std::string name = "serect" + std::to_string(b) + "Btn";
        bool placed = false;
        for (const platform::Placement& p : s.placements) {
          if (p.name != name) continue;
          placed = true;
          EXPECT_EQ(p.frames, platform::FrameSet::range(choice, choice)) << name;
        }
        EXPECT_TRUE(placed) << name;
      }
    }
    int tint = 0;
    for (const TalkFrame& f : r.frames) tint = f.tintReset ? f.number : tint;
    EXPECT_EQ(tint, row.blocks[2][2] + 1) << "the tint resets on the second closing line";
    int spanningAll = 0;
    for (const platform::Placement& p : s.placements)
      spanningAll += p.frames == platform::FrameSet::range(1, row.end) ? 1 : 0;
    const bool rain = r.key() == "B2 tk5" || r.key() == "B3 tk1";
    EXPECT_EQ(r.rain, rain);
    EXPECT_EQ(spanningAll, rain ? 5 : 4);  // bar1, the two busts, textBox (and ame)
  }
  // Boy2's rain stops early on the last closing line, and only there.
  const TalkRecord& rain = book.scene(2, 5).record;
  for (const TalkFrame& f : rain.frames) EXPECT_EQ(f.stopsRain, f.number == 34) << f.number;
}

// What the answers of each kind do.
TEST(TalkRecords, AnAnswersEffectsComeFromItsLabelsKind) {
  struct Case {
    const char* label;
    std::optional<int> award;
    const char* sound;
    game::Answer::Tint tint;
  };
  using T = game::Answer::Tint;
  const Case cases[] = {
      {"g1", std::nullopt, "ClickSE", T::Unchanged},
      {"g2", std::nullopt, "ClickSE", T::Unchanged},
      {"g3", 15, "loveSE", T::Pink},
      {"n1", 2, "ClickSE", T::Unchanged},
      {"n2", 4, "ClickSE", T::Unchanged},
      {"n3", 6, "ClickSE", T::Unchanged},
      {"b1", 0, "dameSE", T::Blue},
      {"b2", 0, "dameSE", T::Blue},
      {"b3", 0, "dameSE", T::Blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<game::Answer> a = game::Answer::of(c.label);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->award, c.award);
    EXPECT_EQ(a->replaysBar(), c.award.has_value());
    EXPECT_STREQ(a->sound, c.sound);
    EXPECT_EQ(a->tint, c.tint);
  }
  EXPECT_FALSE(game::Answer::of("g4"));
  EXPECT_FALSE(game::Answer::of("end"));
}

// A record that breaks a rule of the notation is refused with the file, the scene and the frame.
TEST(TalkRecords, ABrokenRecordIsNamedByFileSceneAndFrame) {
  const std::string good =
      "B3 tk1 S loop: 1–2 open (P B) · 3 Q1 [n1 g1 b1] · 4 \"n1\" (B) · 5 →end · 6 \"b1\" (B) · 7 →end · "
      "8 \"g1\" (B) · 9 Q2 [g2 b2 n2] · 10 \"n2\" (B) · 11 →end · 12 \"b2\" (B) · 13 →end · 14 \"g2\" (B) · "
      "15 Q3 [b3 n3 g3] · 16 \"n3\" (B) · 17 →end · 18 \"b3\" (B) · 19 →end · 20–22 \"g3\" (B P* B) · 23 end";
  ASSERT_NO_THROW(TalkRecord::parse(good, "scenes.txt", 7));
  struct Case {
    const char* what;
    std::string from, to;  // the change made to the good record
    std::string message;
  };
  const Case cases[] = {
      {"a question not after the good block", "8 \"g1\" (B) · 9 Q2", "8 \"g1\" (B) · 9 Q3",
       "scenes.txt: B3 tk1: frame 9: question 3 must follow the good block \"g1\""},
      {"a neutral block without its jump", "10 \"n2\" (B) · 11 →end · 12 \"b2\"",
       "10–11 \"n2\" (B B) · 12 \"b2\"",
       "scenes.txt: B3 tk1: frame 12: the block \"n2\" ends with one jump →end, expected here"},
      {"two jumps", "5 →end · 6 \"b1\" (B)", "5 →end · 6 →end",
       "scenes.txt: B3 tk1: frame 6: a jump follows each neutral and bad block, once"},
      {"a label twice", "[n1 g1 b1]", "[n1 g1 g1]",
       "scenes.txt: B3 tk1: frame 3: the buttons of question 1 lead to n1, b1 and g1 once each"},
      {"a label of another question", "[g2 b2 n2]", "[g2 b2 n3]",
       "scenes.txt: B3 tk1: frame 9: the buttons of question 2 lead to n2, b2 and g2 once each"},
      {"a tint reset on the first closing line", "(B P* B)", "(B* P B)",
       "scenes.txt: B3 tk1: frame 20: the tint resets only on the second line of the closing \"g3\""},
      {"no tint reset", "(B P* B)", "(B P B)", "scenes.txt: B3 tk1: frame 23: exactly one tint reset"},
      {"a gap in the frames", "6 \"b1\" (B) · 7 →end", "6 \"b1\" (B) · 8 →end",
       "scenes.txt: B3 tk1: frame 7: item \"8 →end\" starts on frame 8, expected 7"},
      {"speakers and frames disagree", "20–22 \"g3\" (B P* B)", "20–22 \"g3\" (B P*)",
       "scenes.txt: B3 tk1: frame 20: 2 speakers for 3 frames"},
      {"an unknown speaker", "1–2 open (P B)", "1–2 open (P Q)",
       "scenes.txt: B3 tk1: frame 2: \"Q\": not a speaker code"},
      {"the good block before the bad", "6 \"b1\" (B) · 7 →end · 8 \"g1\" (B)",
       "6 \"g1\" (B) · 7 \"b1\" (B) · 8 →end",
       "scenes.txt: B3 tk1: frame 6: the good block \"g1\" comes after the blocks n1 and b1"},
      {"something after the end", "23 end", "23 end · 24 end",
       "scenes.txt: B3 tk1: frame 24: nothing follows the end frame"},
      {"no end", " · 23 end", "", "scenes.txt: B3 tk1: frame 22: the map ends with \"end\""},
      {"a rain stop on a jump",
       "loop:", "loop@17:", "scenes.txt: B3 tk1: frame 17: the rain stops on a line frame"},
      {"a boy out of range", "B3 tk1", "B5 tk1", "scenes.txt: line 7: boy B5: not B1 to B4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    try {
      TalkRecord::parse(text, "scenes.txt", 7);
      ADD_FAILURE() << "accepted";
    } catch (const game::TextError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
    }
  }
}

// The book of files in memory: the shipped scene table and boy files, one boy's file replaced.
std::string bookError(const std::string& boy1, const std::string& scenes = "") {
  const std::string dir = std::string(KC_DATA_DIR) + "/talks/";
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  std::array<std::string, 4> texts{boy1, read(dir + "boy2.json"), read(dir + "boy3.json"),
                                   read(dir + "boy4.json")};
  try {
    TalkBook::parse(scenes.empty() ? read(dir + "scenes.txt") : scenes, "scenes.txt", texts,
                    {"boy1.json", "boy2.json", "boy3.json", "boy4.json"});
  } catch (const game::TextError& e) {
    return e.what();
  }
  return "";
}

// A written scene holds a text for every line frame and nothing else, captions for its nine labels,
// and marks the heroine's name exactly where its record does.
TEST(TalkBookTexts, AWrittenSceneIsHeldToItsRecord) {
  const std::string answers =
      R"("answers": {"n1": "a", "b1": "a", "g1": "a", "n2": "a", "b2": "a", "g2": "a", "n3": "a", "b3": "a", "g3": "a"})";
  // Boy1's topic 1 has line frames 1, 2, 4, 6, 7, 9-12, 14, 16, 18-20, 22, 24, 26-32.
  auto lines = [](const std::string& extra, int skip) {
    std::string text;
    for (int f : {1, 2, 4, 6, 7, 9, 10, 11, 12, 14, 16, 18, 19, 20, 22, 24, 26, 27, 28, 29, 30, 31, 32}) {
      if (f == skip) continue;
      text += "\"" + std::to_string(f) + "\": \"はい\", ";
    }
    if (extra.empty()) text.resize(text.size() - 2);  // no ", " after the last text
    return "\"lines\": {" + text + extra + "}";
  };
  auto scene = [&](const std::string& body) { return "{\"tk1\": {" + body + "}}"; };
  EXPECT_EQ(bookError(scene(lines("\"32\": \"はい\"", 32) + ", " + answers)), "");
  struct Case {
    const char* what;
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"a line frame without text", scene(lines("", 27) + ", " + answers),
       "boy1.json: tk1: lines.27: missing: frame 27 is a line of B1 tk1"},
      {"a text on a choice frame", scene(lines("\"3\": \"x\"", 0) + ", " + answers),
       "boy1.json: tk1: lines.3: frame 3 of B1 tk1 is no line frame"},
      // A frame is named by its number as written plainly: "02" would be a second text for frame 2.
      {"a frame with a leading zero", scene(lines("\"02\": \"x\"", 0) + ", " + answers),
       "boy1.json: tk1: lines.02: frame 02 of B1 tk1 is no line frame"},
      {"a frame with a space", scene(lines("\" 2\": \"x\"", 0) + ", " + answers),
       "boy1.json: tk1: lines. 2: frame  2 of B1 tk1 is no line frame"},
      {"a frame with a sign", scene(lines("\"+2\": \"x\"", 0) + ", " + answers),
       "boy1.json: tk1: lines.+2: frame +2 of B1 tk1 is no line frame"},
      {"a caption missing", scene(lines("\"1\": \"x\"", 1) + R"(, "answers": {"n1": "a"})"),
       "boy1.json: tk1: answers."},
      {"a name where the record marks none", scene(lines("\"2\": \"{mname}さん\"", 2) + ", " + answers),
       "boy1.json: tk1: lines.2: holds {mname}, but the record's code has no \"m\""},
      {"brackets written in", scene(lines("\"2\": \"「はい」\"", 2) + ", " + answers),
       "boy1.json: tk1: lines.2: is written without its 「」"},
      {"a character beyond the plane", scene(lines("\"2\": \"\U0001F600\"", 2) + ", " + answers),
       "boy1.json: tk1: lines.2: holds a character outside the Basic Multilingual Plane"},
      {"a line feed", scene(lines("\"2\": \"a\\nb\"", 2) + ", " + answers),
       "boy1.json: tk1: lines.2: holds a control character"},
      {"an unknown topic", "{\"tk9\": {}}", "boy1.json: tk9: not a topic frame"},
      // A key given twice would keep the last text and drop the first without a word.
      {"a line given twice", scene(lines("\"2\": \"いいえ\"", 0) + ", " + answers),
       "boy1.json: tk1: lines.2: is given twice"},
      {"a scene given twice", "{\"tk1\": {}, \"tk1\": {}}", "boy1.json: tk1: is given twice"},
      {"an X line's field given twice",
       "{\"tk1\": {\"lines\": {\"1\": {\"label\": \"a\", \"label\": \"b\"}}}}",
       "boy1.json: tk1: lines.1.label: is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = bookError(c.file);
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
  }
  // The scene table holds every scene once, on the symbol its visit screen shows.
  std::ifstream in(std::string(KC_DATA_DIR) + "/talks/scenes.txt");
  std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t last = table.rfind("B4 tk8");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(bookError("{}", table.substr(0, last)), "scenes.txt: B4 tk8: missing");
  EXPECT_EQ(bookError("{}", table + table.substr(last)), "scenes.txt: line 44: B4 tk8 is given twice");
  const std::string wrongSymbol = bookError(
      "{}",
      "B1 tk2 シンボル454_162 none: 1–2 open (P B) · 3 Q1 [b1 n1 g1] · 4 \"n1\" (B) · 5 →end · 6 \"b1\" (B) "
      "· 7 "
      "→end · 8 \"g1\" (B) · 9 Q2 [g2 b2 n2] · 10 \"n2\" (B) · 11 →end · 12 \"b2\" (B) · 13 →end · 14 "
      "\"g2\" (B) · 15 Q3 [n3 g3 b3] · 16 \"n3\" (B) · 17 →end · 18 \"b3\" (B) · 19 →end · 20–21 \"g3\" "
      "(B P*) · 22 end\n");
  EXPECT_EQ(wrongSymbol,
            "scenes.txt: B1 tk2: symbol シンボル454_162, but the visit screen shows シンボル842_163 on tk2");
}

// A broken record stops the game at start, named like the asset loader names a broken symbol.
TEST(TalkBookTexts, ABrokenRecordStopsTheStart) {
  const fs::path dir = fs::temp_directory_path() / ("talk_broken_" + std::to_string(::getpid()));
  fs::create_directories(dir / "talks");
  for (const char* sub : {"assets", "text", "music", "episodes", "pictures", "places.txt"}) {
    if (fs::exists(fs::path(KC_DATA_DIR) / sub))
      fs::copy(fs::path(KC_DATA_DIR) / sub, dir / sub, fs::copy_options::recursive);
  }
  for (const auto& file : fs::directory_iterator(fs::path(KC_DATA_DIR) / "talks")) {
    std::ifstream in(file.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.path().filename() == "scenes.txt") {
      const std::string from = "27 \"b3\" (B) · 28 →end";  // Boy1's topic 5: its bad block loses its jump
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, from.size(), "27–28 \"b3\" (B B)");
    }
    std::ofstream(dir / "talks" / file.path().filename()) << text;
  }
  testing_support::HarnessOptions options;
  options.dataDir = dir.string();
  try {
    testing_support::GameHarness game(options);
    ADD_FAILURE() << "the game started";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              (dir / "talks" / "scenes.txt").string() +
                  ": B1 tk5: frame 29: the block \"b3\" ends with one jump →end, expected here")
        << e.what();
  }
  fs::remove_all(dir);
}

// Every boy's eight scenes are written, with the line counts of his topics and nine captions each;
// the heroine and the boy speak under their labels, and only Boy2's topic 7 has narration.
TEST(TalkBookTexts, EveryBoysScenesAreWrittenWithTheirLineCounts) {
  const TalkBook& book = shippedBook();
  const int lines[4][8] = {{23, 20, 21, 18, 26, 28, 24, 22},
                           {27, 19, 26, 17, 25, 32, 38, 31},
                           {13, 15, 16, 19, 17, 15, 15, 17},
                           {16, 15, 13, 17, 18, 18, 14, 17}};
  for (int boy = 1; boy <= 4; ++boy) {
    for (int topic = 1; topic <= 8; ++topic) {
      const game::TalkScript& s = book.scene(boy, topic);
      SCOPED_TRACE(s.record.key());
      EXPECT_TRUE(s.written);
      EXPECT_EQ(static_cast<int>(s.pages.size()), lines[boy - 1][topic - 1]);
      for (const std::string& caption : s.captions) EXPECT_NE(caption, TalkBook::kUnwritten);
      int narration = 0;
      for (const auto& [frame, page] : s.pages) {
        if (page.speaker == game::Speaker::Narration) ++narration;
        EXPECT_NE(page.speaker, game::Speaker::Other) << frame;
      }
      EXPECT_EQ(narration, boy == 2 && topic == 7 ? 4 : 0);
    }
  }
  EXPECT_EQ(book.unwrittenScenes(), 0);
  EXPECT_EQ(book.unwrittenLines(), 0);
}

// A line of the heroine or the boy may give its bust a mood: its text then stands in an object with
// the mood beside it. Absent, the line is neutral; any other value, a mood for narration or another
// character, and a stray field are refused naming the file, the scene, the frame and the field.
TEST(TalkBookTexts, ALinesMoodIsOneOfTheFiveForItsSpeakersBust) {
  const std::string dir = std::string(KC_DATA_DIR) + "/talks/";
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, true, true);
  };
  // The shipped book with line `frame` of Boy2's topic 7 replaced (frame 9 is hers, 11 his, 10
  // narration), or with x the first line of Boy1's topic 1, made another character's.
  auto book = [&](int frame, const std::string& value, bool x = false) {
    nlohmann::json boy2 = read(dir + "boy2.json");
    if (!x) boy2["tk7"]["lines"][std::to_string(frame)] = nlohmann::json::parse(value);
    nlohmann::json boy1 = read(dir + "boy1.json");
    std::ifstream in(dir + "scenes.txt");
    std::string scenes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (x) {
      const size_t at = scenes.find("1–2 open (P B)");
      scenes.replace(at, std::string("1–2 open (P B)").size(), "1–2 open (X B)");
      boy1["tk1"]["lines"]["1"] = nlohmann::json::parse(value);
    }
    std::ifstream three(dir + "boy3.json"), four(dir + "boy4.json");
    return TalkBook::parse(
        scenes, "scenes.txt",
        {boy1.dump(), boy2.dump(),
         std::string((std::istreambuf_iterator<char>(three)), std::istreambuf_iterator<char>()),
         std::string((std::istreambuf_iterator<char>(four)), std::istreambuf_iterator<char>())},
        {"boy1.json", "boy2.json", "boy3.json", "boy4.json"});
  };
  struct Case {
    int frame;
    std::string value;  // the line as the file gives it
    game::Mood loaded;  // when it loads
    std::string fault;  // when it is refused: the message after "boy2.json: tk7: "
  } cases[] = {
      {9, R"("きゃあ！")", game::Mood::Neutral, ""},
      {9, R"({"line": "きゃあ！"})", game::Mood::Neutral, ""},
      {9, R"({"line": "きゃあ！", "mood": "surprised"})", game::Mood::Surprised, ""},
      {11, R"({"mood": "sad", "line": "お姉さん！？"})", game::Mood::Sad, ""},
      {11, R"({"line": "お姉さん！？", "mood": "neutral"})", game::Mood::Neutral, ""},
      {9,
       R"({"line": "きゃあ！", "mood": "scared"})",
       {},
       "lines.9.mood: \"scared\" is not one of neutral, smile, shy, sad, surprised"},
      {11, R"({"line": "お姉さん！？", "mood": 4})", {}, "lines.11.mood: expected text"},
      {10, R"({"line": "バタンッ", "mood": "surprised"})", {}, "lines.10.mood: narration shows no bust"},
      {11,
       R"({"line": "お姉さん！？", "moods": "sad"})",
       {},
       "lines.11.moods: unknown field (a line has line, label, mood)"},
      {11, R"({"mood": "sad"})", {}, "lines.11.line: missing"},
      {11,
       R"({"label": "樹", "line": "お姉さん！？"})",
       {},
       "lines.11.label: only an X line has a label of its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    try {
      const TalkBook loaded = book(c.frame, c.value);
      EXPECT_EQ(c.fault, "") << "loaded";
      EXPECT_EQ(loaded.scene(2, 7).page(c.frame).mood, c.loaded);
      EXPECT_EQ(loaded.scene(2, 7).page(c.frame).line.source(), c.frame == 9 ? "きゃあ！" : "お姉さん！？");
    } catch (const game::TextError& e) {
      EXPECT_EQ(std::string(e.what()), "boy2.json: tk7: " + c.fault);
    }
  }
  // Another character's line keeps its own label and shows no bust.
  EXPECT_EQ(book(1, R"({"label": "店長", "line": "どうぞ"})", true).scene(1, 1).page(1).label, "店長");
  try {
    book(1, R"({"label": "店長", "line": "どうぞ", "mood": "smile"})", true);
    ADD_FAILURE() << "loaded";
  } catch (const game::TextError& e) {
    EXPECT_EQ(std::string(e.what()), "boy1.json: tk1: lines.1.mood: speaker X shows no bust");
  }
}

// A boy whose file holds no scene yet plays them with placeholder lines, and the book counts them.
TEST(TalkBookTexts, ABoyWithoutHisFileWaitsForHisText) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("talk_unwritten_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(fs::path(KC_DATA_DIR) / "talks", dir);
  std::ofstream(dir / "boy3.json") << "{}";  // his file holds no scene yet
  const TalkBook book = TalkBook::load(dir.string());
  EXPECT_EQ(book.unwrittenScenes(), 8);
  int waiting = 0;
  for (const game::TalkScript& s : book.scenes()) {
    EXPECT_EQ(s.written, s.record.boy != 3) << s.record.key();
    if (s.written) continue;
    for (const std::string& caption : s.captions) EXPECT_EQ(caption, TalkBook::kUnwritten);
    for (const auto& [frame, page] : s.pages) {
      EXPECT_EQ(page.line.source(), TalkBook::kUnwritten);
      ++waiting;
    }
  }
  EXPECT_EQ(waiting, 127);
  EXPECT_EQ(book.unwrittenLines(), waiting);
  fs::remove_all(dir);
}

}  // namespace
