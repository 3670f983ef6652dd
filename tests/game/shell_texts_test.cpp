// The shell's text tables: the shipped files load, and a broken file is refused naming the entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/Config.h"
#include "game/GameData.h"
#include "game/shell/TextTables.h"
#include "game/shell/Utf16.h"

namespace {

namespace fs = std::filesystem;

TEST(ShellTexts, TheShippedTablesHoldEveryPage) {
  const game::TextTables t = game::GameData::load({})->texts;
  EXPECT_FALSE(t.prologue.empty());
  EXPECT_FALSE(t.warning.empty());
  ASSERT_EQ(t.tutorialPages.size(), 14u);
  const std::string naming = t.naming("山田", "花子");
  EXPECT_NE(naming.find("『山田花子』"), std::string::npos);
  // A name that looks like a placeholder is shown as it stands.
  EXPECT_NE(t.naming("{mname}", "x").find("『{mname}x』"), std::string::npos);
}

// A text folder of its own, with the two files written by the test.
class ShellTextsBroken : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("shell_texts_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // The loader's message for the two files, or "" when they load.
  std::string error(const std::string& opening, const std::string& tutorial) {
    write("opening.json", opening);
    write("tutorial.json", tutorial);
    try {
      game::TextTables::loadDir(dir.string());
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  static std::string pages(int n, const std::string& odd = "") {
    std::string list;
    for (int i = 1; i <= n; ++i) list += (i > 1 ? "," : "") + (i == 3 && !odd.empty() ? odd : "\"ページ\"");
    return "{\"pages\": [" + list + "]}";
  }
  fs::path dir;
};

TEST_F(ShellTextsBroken, EachFaultNamesItsFileAndEntry) {
  const std::string good =
      R"({"prologue": "はじまり", "naming": "『{fname}{mname}』です", "warning": "入力して"})";
  struct Case {
    const char* what;
    std::string opening, tutorial, message;
  } cases[] = {
      {"good", good, pages(14), ""},
      {"no prologue", R"({"naming": "『{fname}{mname}』", "warning": "w"})", pages(14),
       "opening.json: entry prologue: missing"},
      {"a number for a page", good, pages(14, "7"), "tutorial.json: entry 3: must be a string"},
      {"an empty page", good, pages(14, "\"\""), "tutorial.json: entry 3: is empty"},
      {"a line feed in narration", good, pages(14, "\"二行\\nの頁\""),
       "tutorial.json: entry 3: holds a control"},
      {"thirteen pages", good, pages(13), "tutorial.json: entry pages: must hold 14 pages, not 13"},
      {"naming without its names", R"({"prologue": "p", "naming": "名前は{fname}", "warning": "w"})",
       pages(14), "opening.json: entry naming: must hold 『{fname}{mname}』"},
      {"not JSON", "{", pages(14), "opening.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message = error(c.opening, c.tutorial);
    if (c.message.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    }
  }
}

TEST_F(ShellTextsBroken, AMissingFileIsNamed) {
  EXPECT_THROW(
      {
        try {
          game::TextTables::loadDir(dir.string());
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("opening.json"), std::string::npos);
          throw;
        }
      },
      std::runtime_error);
}

}  // namespace
