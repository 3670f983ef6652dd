// The shell's pages: the shipped files load, a broken file is refused naming the file, the entry and
// the field, and the opening's timeline is held to the tutorial's page list at start-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Config.h"
#include "game/Game.h"
#include "game/GameData.h"
#include "game/shell/ShellTexts.h"
#include "game/text/TextFile.h"
#include "platform/Assets.h"

namespace {

namespace fs = std::filesystem;

TEST(ShellTexts, TheShippedTablesHoldEveryPage) {
  const auto data = game::GameData::load({});
  const game::ShellTexts& t = data->texts;
  EXPECT_FALSE(t.prologue.compose({}).empty());
  EXPECT_FALSE(t.warning.compose({}).empty());
  ASSERT_EQ(t.tutorial.size(), 14u);
  for (const game::PageRecord& page : t.tutorial) EXPECT_EQ(page.speaker, game::Speaker::Narration);
  const std::string naming = t.naming.compose({"花子", "山田", ""});
  EXPECT_NE(naming.find("『山田花子』"), std::string::npos);
  // A name that looks like a slot is shown as it stands.
  EXPECT_NE(t.naming.compose({"x", "{mname}", ""}).find("『{mname}x』"), std::string::npos);
}

// A data folder of its own: text/ with the two files written by the test, assets/ (and the pictures
// it names) the shipped ones.
class ShellTextsBroken : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("shell_texts_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "text");
    fs::copy_file(fs::path(KC_DATA_DIR) / "text" / "boys.json", dir / "text" / "boys.json");
    fs::copy_file(fs::path(KC_DATA_DIR) / "text" / "requests.json", dir / "text" / "requests.json");
    fs::copy(fs::path(KC_DATA_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
    fs::copy(fs::path(KC_DATA_DIR) / "episodes", dir / "episodes", fs::copy_options::recursive);
    fs::copy(fs::path(KC_DATA_DIR) / "talks", dir / "talks", fs::copy_options::recursive);
    fs::copy(fs::path(KC_DATA_DIR) / "pictures", dir / "pictures", fs::copy_options::recursive);
    fs::copy_file(fs::path(KC_DATA_DIR) / "places.txt", dir / "places.txt");
  }
  // The library of a folder with the symbols the game generates from its data, as the start-up
  // makes it.
  platform::AssetLibrary library(const fs::path& assets) const {
    game::Config config;
    config.dataDir = dir.string();
    return platform::AssetLibrary::loadDir(assets.string(), [&](platform::AssetLibrary& library) {
      game::generateGameSymbols(library, config);
    });
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / "text" / name) << text; }
  // The loader's message for the two files, or "" when they load.
  std::string error(const std::string& opening, const std::string& tutorial) {
    write("opening.json", opening);
    write("tutorial.json", tutorial);
    try {
      game::ShellTexts::load(textDir());
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  std::string textDir() const { return (dir / "text").string(); }
  static std::string narration(const std::string& line) {
    return R"({"speaker": "N", "line": )" + line + "}";
  }
  static std::string pages(int n, const std::string& odd = "") {
    std::string list;
    for (int i = 1; i <= n; ++i)
      list += (i > 1 ? "," : "") + (i == 3 && !odd.empty() ? odd : narration("\"ページ\""));
    return "{\"pages\": [" + list + "]}";
  }
  static std::string opening(const std::string& naming = "\"『{fname}{mname}』です\"",
                             const std::string& prologue = "\"はじまり\"") {
    return "{\"prologue\": " + narration(prologue) + ", \"naming\": " + narration(naming) +
           ", \"warning\": " + narration("\"入力して\"") + "}";
  }
  fs::path dir;
};

TEST_F(ShellTextsBroken, EachFaultNamesItsFileAndEntry) {
  struct Case {
    const char* what;
    std::string opening, tutorial, message;  // message after the folder, "" when the files load
  } cases[] = {
      {"good", opening(), pages(14), ""},
      {"no prologue",
       R"({"naming": {"speaker": "N", "line": "『{fname}{mname}』"}, "warning": {"speaker": "N", "line": "w"}})",
       pages(14), "opening.json: prologue: missing"},
      {"a number for a line", opening(), pages(14, narration("7")),
       "tutorial.json: page 3: line: expected text, got a whole number"},
      {"an empty line", opening(), pages(14, narration("\"\"")), "tutorial.json: page 3: line: is empty"},
      {"a line feed in narration", opening(), pages(14, narration("\"二行\\nの頁\"")),
       "tutorial.json: page 3: line: holds a control character (U+000A)"},
      {"a speaker among the tutorial's narration", opening(),
       pages(14, R"({"speaker": "P", "line": "はい"})"),
       "tutorial.json: page 3: speaker: must be N: every page here is narration"},
      {"naming without its names", opening("\"名前は{fname}\""), pages(14),
       "opening.json: naming: line: must hold 『{fname}{mname}』 once, and no other slot"},
      {"naming with a name twice", opening("\"『{fname}{mname}』、{mname}\""), pages(14),
       "opening.json: naming: line: must hold 『{fname}{mname}』 once"},
      {"a name in the prologue, typed before any is known", opening("\"『{fname}{mname}』\"", "\"{mname}\""),
       pages(14), "opening.json: prologue: line: holds the slot {mname}, which this page does not fill"},
      {"not JSON", "{", pages(14), "opening.json: not valid JSON at line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message = error(c.opening, c.tutorial);
    if (c.message.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(message.rfind(textDir() + "/" + c.message, 0), 0u) << message;
    }
  }
}

TEST_F(ShellTextsBroken, AMissingFileIsNamed) {
  try {
    game::ShellTexts::load(textDir());
    ADD_FAILURE() << "loaded without files";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), textDir() + "/opening.json: no such file");
  }
}

// The tutorial's page list and the timelines of both scenes that show it (the opening and the
// tutorial replay) must agree; the start-up check of the bindings says which list disagrees with
// which frames, once for each scene.
TEST_F(ShellTextsBroken, APageListThatDisagreesWithTheOpeningsTimelineStopsTheStart) {
  const platform::AssetLibrary assets = library(dir / "assets");
  struct Case {
    int pages;
    std::vector<std::string> faults;  // none when the bindings hold
  } cases[] = {
      {14, {}},
      {13,
       {"class bound to シンボル187_8: " + textDir() +
            "/tutorial.json: pages: 13 pages, but symbol シンボル187_8 has 14 tutorial frames (label "
            "\"tutorial\" on frame 4 up to label \"newgame\" on frame 18)",
        "class bound to シンボル520_148: " + textDir() +
            "/tutorial.json: pages: 13 pages, but symbol シンボル520_148 has 15 frames (one a page and "
            "the end frame: 14)"}},
      {15,
       {"class bound to シンボル187_8: " + textDir() +
            "/tutorial.json: pages: 15 pages, but symbol シンボル187_8 has 14 tutorial frames",
        "class bound to シンボル520_148: " + textDir() +
            "/tutorial.json: pages: 15 pages, but symbol シンボル520_148 has 15 frames (one a page and "
            "the end frame: 16)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    write("opening.json", opening());
    write("tutorial.json", pages(c.pages));
    game::Config config;
    config.dataDir = dir.string();
    platform::ClassRegistry registry;
    game::registerGameClasses(registry, config);
    const platform::AssetLibrary assets = library(dir / "assets");
    const std::vector<std::string> faults = registry.check(assets);
    if (c.faults.empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    // Each scene names the list (with 15 pages the replay also misses its box on a fifteenth page).
    for (const std::string& fault : c.faults) {
      EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
        return f.find(fault) != std::string::npos;
      })) << fault;
    }
    EXPECT_EQ(faults.size(), c.faults.size() + (c.pages > 14 ? 1 : 0));
    EXPECT_THROW(registry.verify(assets), platform::AssetError);
  }
}

TEST_F(ShellTextsBroken, ATutorialFrameWithoutTheTextBoxStopsTheStart) {
  // The shipped library, but the box leaves the opening one frame early.
  const fs::path assets = dir / "short-box";
  fs::create_directories(assets);
  for (const auto& file : fs::directory_iterator(fs::path(KC_DATA_DIR) / "assets")) {
    std::ifstream in(file.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from =
        "\"name\": \"textBox\",\n     \"symbol\": \"シンボル526_9\",\n     \"frames\": \"1-17\"";
    if (const size_t at = text.find(from); at != std::string::npos)
      text.replace(at + from.size() - 5, 4, "1-16");
    std::ofstream(assets / file.path().filename()) << text;
  }
  write("opening.json", opening());
  write("tutorial.json", pages(14));
  game::Config config;
  config.dataDir = dir.string();
  platform::ClassRegistry registry;
  game::registerGameClasses(registry, config);
  const std::vector<std::string> faults = registry.check(library(assets));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0],
            "class bound to シンボル187_8: symbol シンボル187_8 places no instance \"textBox\" on tutorial "
            "frame 17");
}

}  // namespace
