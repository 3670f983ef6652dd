// The opening scene: name entry, the naming page, the tutorial pages and the new game it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ShellRoads.h"
#include "game/Config.h"
#include "game/Game.h"
#include "game/GameData.h"
#include "game/shell/NameRules.h"
#include "game/shell/SaveKeys.h"
#include "game/shell/Utf16.h"
#include "support/GameHarness.h"

namespace {

using namespace shell_roads;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

// The name fields start out holding these defaults and the send refuses an empty field, so each
// needs at least one character for an untouched form to be accepted. The upper bound is the limit
// that typing obeys.
TEST(ShellOpening, TheDefaultNamesAreShortEnough) {
  EXPECT_GE(game::countChars(game::Config{}.defaultFamilyName), 1u);
  EXPECT_LE(game::countChars(game::Config{}.defaultFamilyName), game::kMaxNameChars);
  EXPECT_GE(game::countChars(game::Config{}.defaultGivenName), 1u);
  EXPECT_LE(game::countChars(game::Config{}.defaultGivenName), game::kMaxNameChars);
}

// What the player does to one field before the send.
struct FieldInput {
  // When this stays false the typed text is added after the name already shown, so the shown name
  // uses up part of the four-character limit.
  bool clear = false;  // empty it first
  std::string typed;   // then type this (pasted or composed text arrives the same way)
};

// The two stored names are read only when accepted is true. In refused rows they are just fillers,
// since the test then wants the keys to be absent, not empty.
struct NameCase {
  const char* what;
  FieldInput family, given;
  bool accepted;
  std::string fname, mname;  // stored when accepted
};

// Each row runs in a game of its own, because a name stored by one row would otherwise show up in
// the fields of the next. The rows cover both the filter applied while typing and the decision
// made on send: "a\tb\x01" loses its two control characters and is stored as "ab", while
// "\t\x7f\n" loses everything and is refused as an empty field.
TEST(ShellOpening, NameEntryTable) {
  const std::string f0 = game::Config{}.defaultFamilyName;
  const std::string m0 = game::Config{}.defaultGivenName;
  // The row that types on after the shown name expects two of five typed characters to fit, which
  // holds only while the default given name is two characters long. A longer or shorter default
  // needs a new expected value there.
  const NameCase cases[] = {
      {"the defaults as shown", {}, {}, true, f0, m0},
      {"family name emptied", {true, ""}, {}, false, "", ""},
      {"given name emptied", {}, {true, ""}, false, "", ""},
      {"both emptied", {true, ""}, {true, ""}, false, "", ""},
      {"spaces only count as filled", {true, "  "}, {true, " "}, true, "  ", " "},
      {"one character each", {true, "林"}, {true, "萌"}, true, "林", "萌"},
      {"four characters each", {true, "勅使河原"}, {true, "ひなたん"}, true, "勅使河原", "ひなたん"},
      {"a fifth character is refused", {true, "あいうえお"}, {true, "ABCDE"}, true, "あいうえ", "ABCD"},
      {"typing on after the shown name stops at four", {}, {false, "ちゃんです"}, true, f0, m0 + "ちゃ"},
      {"a line feed never enters", {true, "さ\nくら"}, {true, "\r\nゆい\n"}, true, "さくら", "ゆい"},
      {"other control characters never enter", {true, "a\tb\x01"}, {true, "c\x7f"}, true, "ab", "c"},
      {"a field of control characters only is empty", {}, {true, "\t\x7f\n"}, false, "", ""},
      {"a character outside the basic plane is one",
       {true, "𠮷田"},
       {true, "𠮷𠮷𠮷𠮷𠮷"},
       true,
       "𠮷田",
       "𠮷𠮷𠮷𠮷"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness game;
    toNameEntry(game);
    EXPECT_EQ(fieldText(game, "fnameText"), f0);
    EXPECT_EQ(fieldText(game, "mnameText"), m0);
    // The pairs point into the row instead of copying it, which is sound because the row outlives
    // the loop. An input with nothing to type skips the typing, so a row such as {true, ""}
    // empties the field and leaves it so.
    for (auto [field, input] : {std::pair{"fnameText", &c.family}, std::pair{"mnameText", &c.given}}) {
      if (input->clear) clearField(game, field);
      if (!input->typed.empty()) {
        ASSERT_TRUE(game.type(field, input->typed));
      }
    }
    ASSERT_TRUE(game.tap("sendBtn"));
    game.frames(1);
    platform::Store& store = game.store();
    if (c.accepted) {
      EXPECT_EQ(opening(game)->currentFrame(), openingFrame(game, game::OpeningScene::kNamingLabel));
      EXPECT_EQ(store.getText("fname").value_or("<absent>"), c.fname);
      EXPECT_EQ(store.getText("mname").value_or("<absent>"), c.mname);
    } else {
      // A refusal is all or nothing: with only one field emptied, the other name is good, yet
      // neither key may be stored. The scene must also still be on the name entry page, so that
      // the player can correct the field.
      EXPECT_EQ(opening(game)->currentFrame(), openingFrame(game, game::OpeningScene::kNameEntryLabel));
      EXPECT_FALSE(store.has("fname"));
      EXPECT_FALSE(store.has("mname"));
      platform::Clip* warning = game.find("arat");
      ASSERT_NE(warning, nullptr);
      EXPECT_EQ(warning->currentFrame(), 2);
      EXPECT_EQ(warning->textField("msg")->text, game::GameData::load({})->texts.warning.compose({}));
    }
    // The send always plays its press.
    ASSERT_FALSE(game.sound().effects().empty());
    EXPECT_EQ(game.sound().effects().back().name, "ClickSE");
  }
}

// The warning must not block the form. It is still on its second frame when the second send comes,
// and that send has to store the corrected name and move on as a first send would.
TEST(ShellOpening, AfterTheWarningACorrectedSendGoesOn) {
  GameHarness game;
  toNameEntry(game);
  clearField(game, "mnameText");
  ASSERT_TRUE(game.tap("sendBtn"));
  game.frames(10);
  ASSERT_EQ(game.find("arat")->currentFrame(), 2);
  ASSERT_TRUE(game.type("mnameText", "かえで"));
  ASSERT_TRUE(game.tap("sendBtn"));
  game.frames(1);
  EXPECT_EQ(opening(game)->currentFrame(), openingFrame(game, game::OpeningScene::kNamingLabel));
  EXPECT_EQ(game.store().getText("mname").value_or(""), "かえで");
}

// Both names are replaced, so the expected text owes nothing to the defaults. The search includes
// the brackets and both names in one piece, which also fails if anything is put between the family
// and the given name.
TEST(ShellOpening, TheNamingPageJoinsBothNamesInsideTheBrackets) {
  GameHarness game;
  toNameEntry(game);
  clearField(game, "fnameText");
  ASSERT_TRUE(game.type("fnameText", "佐藤"));
  clearField(game, "mnameText");
  ASSERT_TRUE(game.type("mnameText", "みく"));
  ASSERT_TRUE(game.tap("sendBtn"));
  game.frames(1);
  const std::string& page = opening(game)->myData;
  EXPECT_NE(page.find("『佐藤みく』"), std::string::npos) << page;
  EXPECT_EQ(page.find('\n'), std::string::npos);
  EXPECT_TRUE(box(game)->visible);
}

TEST(ShellOpening, ThePagesComeInOrderAndEndOnTheFloor) {
  GameHarness game;
  toNameEntry(game);
  ASSERT_TRUE(game.tap("sendBtn"));
  game.frames(1);
  handOver(game);  // the naming page
  std::vector<std::string> pages;
  const auto data = game::GameData::load({});
  for (const game::PageRecord& page : data->texts.tutorial) pages.push_back(page.compose({}));
  // The count is asserted before the loop because the loop relies on it: the hand-over after the
  // last page is the one that must reach the floor.
  ASSERT_EQ(pages.size(), 14u);
  for (size_t i = 0; i < pages.size(); ++i) {
    ASSERT_EQ(game.label(), "opening");
    // The tutorial takes one timeline frame per page from its label on: page index 0 sits on the
    // label's own frame and index 13 sits 13 frames later.
    EXPECT_EQ(opening(game)->currentFrame(),
              openingFrame(game, game::OpeningScene::kTutorialLabel) + static_cast<int>(i));
    EXPECT_EQ(opening(game)->myData, pages[i]);
    // The scene keeps the page as UTF-8 and the text box keeps it as UTF-16, so the expected page
    // has to be converted before the two can be compared.
    EXPECT_EQ(box(game)->myData, game::toUtf16(pages[i]));
    handOver(game);
  }
  EXPECT_EQ(game.label(), "game");
  // The launch interstitial is not due on the way to the floor.
  EXPECT_FALSE(app(game).opf);
}

TEST(ShellOpening, ThePagesOnScreenAreTheDataFoldersOwn) {
  namespace fs = std::filesystem;
  // A data folder with the shipped library and changed texts: the prologue, the naming page and the
  // first tutorial page differ from the shipped ones.
  const fs::path dir = fs::temp_directory_path() / ("opening_pages_" + std::to_string(::getpid()));
  // This comes first because neither copying a single file nor opening an output stream creates a
  // missing folder.
  fs::create_directories(dir / "text");
  fs::copy(fs::path(KC_DATA_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
  fs::copy(fs::path(KC_DATA_DIR) / "episodes", dir / "episodes", fs::copy_options::recursive);
  fs::copy(fs::path(KC_DATA_DIR) / "talks", dir / "talks", fs::copy_options::recursive);
  fs::copy(fs::path(KC_DATA_DIR) / "pictures", dir / "pictures", fs::copy_options::recursive);
  fs::copy_file(fs::path(KC_DATA_DIR) / "places.txt", dir / "places.txt");
  fs::copy_file(fs::path(KC_DATA_DIR) / "text" / "boys.json", dir / "text" / "boys.json");
  fs::copy_file(fs::path(KC_DATA_DIR) / "text" / "requests.json", dir / "text" / "requests.json");
  // The stream is a temporary, so the file is flushed and closed when the statement ends, well
  // before the game loads the folder. The same goes for the tutorial file below.
  std::ofstream(dir / "text" / "opening.json") << R"({
    "prologue": {"speaker": "N", "line": "試験の前置き"},
    "naming": {"speaker": "N", "line": "名は『{fname}{mname}』"},
    "warning": {"speaker": "N", "line": "試験の注意"}})";
  // The first record carries the text under test and the loop adds 13 more, for the same 14 pages
  // as the shipped tutorial. The closing brackets are added only as the file is written.
  std::string tutorial = R"({"pages": [{"speaker": "N", "line": "試験の一頁目"})";
  for (int page = 2; page <= 14; ++page) tutorial += R"(, {"speaker": "N", "line": "頁"})";
  std::ofstream(dir / "text" / "tutorial.json") << tutorial + "]}";

  {
    HarnessOptions options;
    options.dataDir = dir.string();
    GameHarness game(options);
    start(game);
    ASSERT_EQ(game.label(), "opening");
    // What the box shows once the page has typed.
    auto shown = [&game] {
      // The wait grows with the length of the page now in the box: a dataLen of 6 gives 50 * 7 =
      // 350 ms. The box is looked up afresh on each call, as the page has changed in between.
      game.wait(50LL * (box(game)->dataLen + 1));
      return box(game)->textField("myField")->shownText();
    };
    EXPECT_EQ(shown(), "試験の前置き");
    handOver(game);
    ASSERT_TRUE(game.tap("sendBtn"));
    game.frames(1);
    // The shown names come from filling {fname} and {mname} in the folder's own naming line, with
    // the defaults sent untouched.
    EXPECT_EQ(shown(), "名は『" + game::Config{}.defaultFamilyName + game::Config{}.defaultGivenName + "』");
    handOver(game);
    EXPECT_EQ(shown(), "試験の一頁目");
  }
  // The inner block has ended the game by now, so the folder is no longer in use when it is
  // removed.
  fs::remove_all(dir);
}

TEST(ShellOpening, TheStoreHoldsExactlyTheNewGameTheNamesAndTheMetrics) {
  // The shop floor writes keys of its own the moment it is entered, which would hide a stray key of
  // the new game among them: here the floor's art stays inert, so what is stored on arrival at
  // "game" is the opening's work alone.
  HarnessOptions options;
  options.game.bindClasses = [](platform::ClassRegistry& r, const frontend::GameConfig&) {
    game::registerShellClasses(r, game::GameData::load({}));
    // The talks' timelines belong to the library; their scenes never show here.
    game::registerTalkClasses(r, {});
  };
  GameHarness game(options);
  toNameEntry(game);
  sendAndPageThrough(game);
  ASSERT_EQ(game.label(), "game");
  using game::SaveType;
  // Two variants are equal only if they hold the same alternative, so the value checks the kind as
  // well as the number: ct stored as the integer 1800 would not equal 1800.0. The type beside it
  // is compared with the schema.
  struct Expected {
    SaveType type;
    platform::StoreValue value;
  };
  // The metrics are those of the harness's default screen of 640 x 960, where pad is 960 / 640 =
  // 1.5. A change to that default changes these rows too.
  const std::map<std::string, Expected> expected = {
      {"ft", {SaveType::Bool, true}},
      {"ct", {SaveType::Real, 1800.0}},
      {"ct2", {SaveType::Real, 1800.0}},
      {"car", {SaveType::Int, int64_t{1}}},
      {"kpkp", {SaveType::Int, int64_t{3}}},
      {"car1lev", {SaveType::Int, int64_t{1}}},
      {"cmc", {SaveType::Int, int64_t{3}}},
      {"fname", {SaveType::Text, game::Config{}.defaultFamilyName}},
      {"mname", {SaveType::Text, game::Config{}.defaultGivenName}},
      {"sw", {SaveType::Int, int64_t{640}}},
      {"sh", {SaveType::Int, int64_t{960}}},
      {"ssw", {SaveType::Real, 640.0}},
      {"ssh", {SaveType::Real, 960.0}},
      {"hhhh", {SaveType::Real, 0.0}},
      {"hhhhh", {SaveType::Real, 960.0}},
      {"pad", {SaveType::Real, 1.5}},
      {"ps", {SaveType::Real, 0.0}},
  };
  const auto entries = game.store().entries();
  // This pass finds stray keys and wrong values, and the shorter loop after it finds keys that are
  // missing; neither would notice the other's failures. A stray key is reported and skipped, so
  // one run names them all.
  for (const auto& [key, value] : entries) {
    auto it = expected.find(key);
    if (it == expected.end()) {
      ADD_FAILURE() << "unexpected key " << key;
      continue;
    }
    EXPECT_EQ(value, it->second.value) << key;
    // The schema agrees with the type written (readers convert by it).
    const game::SaveKey* schema = game::findSaveKey(key);
    ASSERT_NE(schema, nullptr) << key;
    EXPECT_EQ(schema->type, it->second.type) << key;
  }
  for (const auto& [key, want] : expected) EXPECT_TRUE(entries.count(key)) << "missing key " << key;
  // All of it flushed before the floor: a kill there relaunches into the game, not the opening.
  EXPECT_EQ(game.saved(), entries);
}

// Here the real floor is entered, so the keys it writes on arrival are checked along with the
// opening's. Only the kind of each value is compared, not the value itself.
TEST(ShellOpening, EveryKeyOfTheRealFloorsFirstEntryFollowsTheSchema) {
  GameHarness game;
  toNameEntry(game);
  sendAndPageThrough(game);
  ASSERT_EQ(game.label(), "game");
  for (const auto& [key, value] : game.store().entries()) {
    const game::SaveKey* schema = game::findSaveKey(key);
    ASSERT_NE(schema, nullptr) << key;
    using game::SaveType;
    // Whatever is not a bool, an int64_t or a double counts as text, so a new alternative in the
    // store's value type would need its own case here.
    SaveType stored = std::holds_alternative<bool>(value)      ? SaveType::Bool
                      : std::holds_alternative<int64_t>(value) ? SaveType::Int
                      : std::holds_alternative<double>(value)  ? SaveType::Real
                                                               : SaveType::Text;
    EXPECT_EQ(stored, schema->type) << key;
  }
}

TEST(ShellOpening, TheNewGameKeepsTheMetricsOfTheOpeningsOwnMeasure) {
  HarnessOptions options;
  options.screenWidth = 720;
  options.screenHeight = 960;
  GameHarness game(options);
  toNameEntry(game);
  // Metrics stored at "init" are overwritten by what the opening measured on its frame 1.
  game.store().setReal("pad", 99);
  sendAndPageThrough(game);
  ASSERT_EQ(game.label(), "game");
  // The planted 99 must be gone: 960 / 720 is about 1.33. On this wider screen ps is 40, where the
  // 640-wide screen of the new game test gives 0.
  EXPECT_DOUBLE_EQ(game.store().getReal("pad"), 960.0 / 720);
  EXPECT_DOUBLE_EQ(game.store().getReal("ps"), 40);
}

// The first two rows have pad at about 1.33 and at 1.6, on either side of 1.5, and expect 835 and
// 867. The last row sits exactly on 1.5 with a stage 900 high so that the branches give different
// answers: 930 - 125 = 805 against 900 - 125 = 775.
TEST(ShellOpening, TheTextBoxFollowsTheLayoutRule) {
  struct Case {
    const char* what;
    int w, h;
    double stageH;
    double y;
  } cases[] = {
      {"squarer screen: ssh - 125", 720, 960, 960, 960 - 125},
      {"taller screen: bottomEdgeY - 125", 600, 960, 960, 992 - 125},
      // pad exactly 1.5 takes the bottomEdgeY branch: with a 900-high stage bottomEdgeY is 930.
      {"pad exactly 1.5: bottomEdgeY - 125", 640, 960, 900, 930 - 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HarnessOptions options;
    options.screenWidth = c.w;
    options.screenHeight = c.h;
    GameHarness game(options);
    // The stage height has to be set before the start, because the box is already in place when
    // its position is read right after it.
    game.stage().services().screen.stageHeight = c.stageH;
    start(game);
    ASSERT_NE(box(game), nullptr);
    EXPECT_DOUBLE_EQ(box(game)->y, c.y);
  }
}

TEST(ShellOpening, QuittingDuringTheTutorialReplaysTheOpeningWithTheNamesSent) {
  GameHarness first;
  toNameEntry(first);
  clearField(first, "mnameText");
  ASSERT_TRUE(first.type("mnameText", "ひより"));
  ASSERT_TRUE(first.tap("sendBtn"));
  first.frames(1);
  // The first of these four hand-overs leaves the naming page and the other three turn tutorial
  // pages, so the game is quit in the middle of the tutorial.
  for (int page = 0; page < 4; ++page) handOver(first);
  first.quit();

  HarnessOptions options;
  options.savePath = first.savePath();
  GameHarness second(options);
  start(second);
  ASSERT_EQ(second.label(), "opening");
  EXPECT_EQ(opening(second)->currentFrame(), 1);
  handOver(second);
  EXPECT_EQ(fieldText(second, "fnameText"), game::Config{}.defaultFamilyName);
  EXPECT_EQ(fieldText(second, "mnameText"), "ひより");
  // The names are stored at the send but ft is not yet there, which is why the second run plays
  // the opening again and still shows the names sent.
  EXPECT_FALSE(second.store().has("ft"));
}

// The counterpart of quitting halfway: once the tutorial has been finished the save holds ft, and
// the same start that led to the opening now leads to the floor.
TEST(ShellOpening, ASecondLaunchGoesFromTheTitleStraightToTheFloor) {
  GameHarness first;
  toNameEntry(first);
  sendAndPageThrough(first);
  ASSERT_EQ(first.label(), "game");
  first.quit();

  HarnessOptions options;
  options.savePath = first.savePath();
  GameHarness second(options);
  start(second);
  EXPECT_EQ(second.label(), "game");
  // The launch interstitial was due on this run's first floor: it shows and takes the flag.
  EXPECT_FALSE(app(second).opf);
  EXPECT_EQ(second.root().child("launch")->currentFrame(), 3);
}

}  // namespace
