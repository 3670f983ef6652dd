// The page model and the text loader: what a page record composes to, and every fault of a text
// file refused with a message naming the file, the entry and the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/text/BoyLabels.h"
#include "game/text/PageRecord.h"
#include "game/text/TextFile.h"
#include "support/CpuTime.h"

namespace {

using game::NameSlot;
using game::TextEntry;
using game::TextFile;

// Only a name for messages: the tests that use it parse text held in memory and open no file. The
// expected messages below spell the same path out in full, so changing it here means changing them
// too.
constexpr const char* kFile = "data/text/tutorial.json";

// A file of one page list ("pages") and one page ("notice"), every slot allowed.
const std::vector<TextEntry>& entries() {
  // A function-local static is built on the first call and then kept, so the returned reference
  // stays good for every caller. "notice" lists no slots, which the row "a slot the page does not
  // fill" depends on, and the order of the two keys is the order in which the unknown-entry
  // message names them.
  static const std::vector<TextEntry> specs = {
      {.key = "pages", .list = true, .slots = {NameSlot::GivenName, NameSlot::FamilyName}},
      {.key = "notice"},
  };
  return specs;
}

// A file whose second page is `page`.
std::string withPage(const std::string& page) {
  // The page under test comes second, after one plain narration page, so it is index 1 in the code
  // and "page 2" in messages. The notice is valid, which leaves the spliced page as the one
  // possible source of a fault. The text is inserted raw, so it may be any JSON value, such as a
  // bare number or a string, and not just an object.
  return R"({"pages": [{"speaker": "N", "line": "一"}, )" + page +
         R"(], "notice": {"speaker": "N", "line": "n"}})";
}

// Each row goes through the parser and then through compose, so it checks the two together: how
// the speaker code picks the first line, where the brackets go and how slots are filled.
TEST(TextPages, CompositionOfEachKindOfPage) {
  // The order is given name, family name, boy's name: {mname} yields 花子, {fname} yields 山田 and
  // speaker B is labelled 湊.
  const game::PageNames names{"花子", "山田", "湊"};
  struct Case {
    const char* what;
    std::string page;  // the record as the file gives it
    std::string text;  // what myData shows
    // True where the page's text holds a slot for her name. Speaking under her name does not
    // count: the speaker P row with いらっしゃいませ composes to 花子 on its first line and still expects
    // false.
    bool namesHeroine;
  } cases[] = {
      {"narration", R"({"speaker": "N", "line": "朝の公園。"})", "朝の公園。", false},
      {"narration naming her", R"({"speaker": "N", "line": "{mname}は店を開けた。"})", "花子は店を開けた。",
       true},
      {"her speech under her given name", R"({"speaker": "P", "line": "いらっしゃいませ"})",
       "花子\n「いらっしゃいませ」", false},
      {"the boy calling her by name", R"({"speaker": "B", "line": "{mname}さん、おはよう"})",
       "湊\n「花子さん、おはよう」", true},
      {"her full name in a line", R"({"speaker": "B", "line": "{fname}{mname}さん？"})",
       "湊\n「山田花子さん？」", true},
      {"the boy not yet named", R"({"speaker": "B0", "line": "これ、ください"})", "少年\n「これ、ください」",
       false},
      {"another character's own label", R"({"speaker": "X", "label": "店長", "line": "よろしく"})",
       "店長\n「よろしく」", false},
      {"speech and thought", R"({"speaker": "P", "line": "はい", "thought": "本当かな"})",
       "花子\n「はい」（本当かな）", false},
      {"a thought alone", R"({"speaker": "P", "thought": "{mname}、がんばれ"})", "花子\n（花子、がんばれ）",
       true},
      {"a bare sound word", R"({"speaker": "B", "line": "ふう……", "brackets": false})", "湊\nふう……", false},
      // The no-break mark becomes a word joiner, beside a slot too.
      {"a name held together", R"({"speaker": "N", "line": "名前は真壁{~}岳。"})", "名前は真壁\u2060岳。",
       false},
      {"a mark after a slot", R"({"speaker": "B", "line": "{mname}{~}さん"})", "湊\n「花子\u2060さん」",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is held in a local for the whole round because page, just below, is a reference and
    // not a copy.
    const TextFile file = TextFile::parse(withPage(c.page), kFile, entries());
    const game::PageRecord& page = file.pages("pages").at(1);
    EXPECT_EQ(page.compose(names), c.text);
    EXPECT_EQ(page.namesHeroine(), c.namesHeroine);
  }
  // Names are joined in as they stand: a name that looks like a slot is not filled again.
  const TextFile file =
      TextFile::parse(withPage(R"({"speaker": "P", "line": "{mname}です"})"), kFile, entries());
  // The given name here is itself the text {fname}. A second pass of filling would turn both the
  // label and the line into 山田; one pass leaves {fname} standing in both places. The boy's name
  // may be empty because a page spoken by P does not show it.
  EXPECT_EQ(file.pages("pages").at(1).compose({"{fname}", "山田", ""}), "{fname}\n「{fname}です」");
  // pageName takes an index from zero and answers with a number from one, so index 1 gives "page
  // 2".
  EXPECT_EQ(file.pageName("pages", 1), "page 2");
  // The mark reads back as written.
  const TextFile marked =
      TextFile::parse(withPage(R"({"speaker": "N", "line": "九重{~}樹"})"), kFile, entries());
  // source() gives back {~} as the file spells it, while compose turns the same mark into U+2060,
  // so the two must not be compared with each other.
  EXPECT_EQ(marked.pages("pages").at(1).line.source(), "九重{~}樹");
  // An entry that is a single page has no number to show and goes by its key instead.
  EXPECT_EQ(file.pageName("notice", 0), "notice");
}

// Nesting as deep as depth, opened and closed, in place of a value.
std::string nested(int depth) {
  // nested(2) gives [[]]. The brackets balance, so the text is well-formed JSON and its depth is
  // what gets it refused. The depth must not be negative: the cast to size_t would turn it into an
  // enormous length.
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// The three levels a text file may use are the object of entries, the list of pages and the page
// itself, so any list or object given as a field of a listed page is already a fourth. The rows a
// million levels deep must end in the same ordinary message, which a reader recursing all the way
// down might not live to give.
TEST(TextPages, EachFaultNamesTheFileTheEntryAndTheField) {
  struct Case {
    const char* what;
    std::string json;
    // Compared in full, so wording, order of the parts and punctuation all count. Numbers are
    // described by how they are read: 18446744073709551616 is 2^64, one more than an unsigned
    // 64-bit integer can hold, and is therefore reported as a number with a fraction and not as a
    // whole one.
    std::string message;  // the whole message
  } cases[] = {
      {"missing field", withPage(R"({"speaker": "N"})"), "data/text/tutorial.json: page 2: line: missing"},
      {"missing speaker", withPage(R"({"line": "x"})"), "data/text/tutorial.json: page 2: speaker: missing"},
      {"wrong type", withPage(R"({"speaker": "N", "line": 7})"),
       "data/text/tutorial.json: page 2: line: expected text, got a whole number"},
      {"wrong type of a flag", withPage(R"({"speaker": "P", "line": "x", "brackets": "no"})"),
       "data/text/tutorial.json: page 2: brackets: expected true or false, got text"},
      {"unknown speaker", withPage(R"({"speaker": "Q", "line": "x"})"),
       "data/text/tutorial.json: page 2: speaker: \"Q\" is not one of N, P, B, B0, X"},
      {"control character", withPage(R"({"speaker": "N", "line": "一\n二"})"),
       "data/text/tutorial.json: page 2: line: holds a control character (U+000A)"},
      {"a tab in a thought", withPage(R"({"speaker": "P", "thought": "a\tb"})"),
       "data/text/tutorial.json: page 2: thought: holds a control character (U+0009)"},
      {"a C1 control", withPage(R"({"speaker": "N", "line": "a\u0085b"})"),
       "data/text/tutorial.json: page 2: line: holds a control character (U+0085)"},
      {"an unknown slot", withPage(R"({"speaker": "N", "line": "{name}さん"})"),
       "data/text/tutorial.json: page 2: line: holds the unknown slot {name} (slots: {mname}, {fname})"},
      {"a lone brace", withPage(R"({"speaker": "N", "line": "{mname"})"),
       "data/text/tutorial.json: page 2: line: holds a \"{\" that opens no slot"},
      {"a slot the page does not fill",
       R"({"pages": [{"speaker": "N", "line": "x"}], "notice": {"speaker": "N", "line": "{fname}"}})",
       "data/text/tutorial.json: notice: line: holds the slot {fname}, which this page does not fill"},
      {"a label of a speaker who has his own", withPage(R"({"speaker": "B", "label": "湊", "line": "x"})"),
       "data/text/tutorial.json: page 2: label: only speaker X has a label of its own"},
      {"another character without a label", withPage(R"({"speaker": "X", "line": "x"})"),
       "data/text/tutorial.json: page 2: label: missing (speaker X speaks under a label of its own)"},
      {"a spoken page with nothing to say", withPage(R"({"speaker": "P"})"),
       "data/text/tutorial.json: page 2: line: missing (a spoken page has a line, a thought or both)"},
      {"narration with a thought", withPage(R"({"speaker": "N", "line": "x", "thought": "y"})"),
       "data/text/tutorial.json: page 2: thought: narration has no thought"},
      {"unknown field", withPage(R"({"speaker": "N", "line": "x", "speeker": "P"})"),
       "data/text/tutorial.json: page 2: speeker: unknown field (a page has speaker, label, line, thought, "
       "brackets)"},
      {"a field given twice", withPage(R"({"speaker": "N", "line": "x", "line": "y"})"),
       "data/text/tutorial.json: page 2: line: is given twice"},
      {"unknown entry",
       R"({"pages": [{"speaker": "N", "line": "x"}], "notice": {"speaker": "N", "line": "n"}, "page": []})",
       "data/text/tutorial.json: page: unknown entry (the file holds pages, notice)"},
      {"missing entry", R"({"pages": [{"speaker": "N", "line": "x"}]})",
       "data/text/tutorial.json: notice: missing"},
      {"a page where a list belongs",
       R"({"pages": {"speaker": "N", "line": "x"}, "notice": {"speaker": "N", "line": "n"}})",
       "data/text/tutorial.json: pages: expected a list of pages, got an object"},
      {"an empty list", R"({"pages": [], "notice": {"speaker": "N", "line": "n"}})",
       "data/text/tutorial.json: pages: holds no page"},
      {"text where a page belongs", withPage(R"("一頁")"),
       "data/text/tutorial.json: page 2: expected a page (an object), got text"},
      {"too deep inside a page", withPage(R"({"speaker": "N", "line": )" + nested(10000) + "}"),
       "data/text/tutorial.json: page 2: line: nests deeper than a text file's 3 levels"},
      {"too deep from the top", nested(10000),
       "data/text/tutorial.json: nests deeper than a text file's 3 levels"},
      {"a million levels deep", nested(1000000),
       "data/text/tutorial.json: nests deeper than a text file's 3 levels"},
      {"a million levels deep inside a page",
       withPage(R"({"speaker": "N", "line": )" + nested(1000000) + "}"),
       "data/text/tutorial.json: page 2: line: nests deeper than a text file's 3 levels"},
      {"a whole number beyond 64 bits", withPage(R"({"speaker": "N", "line": 18446744073709551616})"),
       "data/text/tutorial.json: page 2: line: expected text, got a number with a fraction"},
      {"a number too large for a double", withPage(R"({"speaker": "N", "line": 1e400})"),
       "data/text/tutorial.json: page 2: line: the number 1e400 is too large"},
      {"a number too large as a page", withPage("-1e400"),
       "data/text/tutorial.json: page 2: the number -1e400 is too large"},
      {"a syntax error", "{\"pages\": [\n  {\"speaker\": \"N\" \"line\": \"x\"}]}",
       "data/text/tutorial.json: not valid JSON at line 2, column 24 (near \"\"line\"\")"},
      {"a list for a file", "[]", "data/text/tutorial.json: expected an object of entries, got a list"},
      {"a no-break mark that starts a line", withPage(R"({"speaker": "N", "line": "{~}岳"})"),
       "data/text/tutorial.json: page 2: line: holds a no-break mark {~} that joins no two characters (it "
       "goes "
       "between two, inside the text)"},
      {"a no-break mark that ends a thought", withPage(R"({"speaker": "P", "thought": "岳{~}"})"),
       "data/text/tutorial.json: page 2: thought: holds a no-break mark {~} that joins no two characters (it "
       "goes between two, inside the text)"},
      {"two no-break marks in a row", withPage(R"({"speaker": "N", "line": "真壁{~}{~}岳"})"),
       "data/text/tutorial.json: page 2: line: holds a no-break mark {~} that joins no two characters (it "
       "goes "
       "between two, inside the text)"},
      {"a no-break mark beside a space", withPage(R"({"speaker": "N", "line": "He{~} plays"})"),
       "data/text/tutorial.json: page 2: line: holds a no-break mark {~} that joins no two characters (it "
       "goes "
       "between two, inside the text)"},
      {"a word joiner as it stands", withPage("{\"speaker\": \"N\", \"line\": \"真壁\u2060岳\"}"),
       "data/text/tutorial.json: page 2: line: holds a word joiner (U+2060): write the no-break mark {~}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The result is dropped because a throw is what is wanted. If parse returns, the next line
      // records a failure without leaving the test, so the remaining rows still run.
      TextFile::parse(c.json, kFile, entries());
      ADD_FAILURE() << "loaded";
    } catch (const game::TextError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A page that shows its speaker's bust may give it one of the five moods, neutral when it gives
// none; anything else, and a mood where no bust shows, is refused naming the page and the field.
TEST(TextPages, AMoodIsOneOfTheFiveWhereABustShows) {
  // The moods flag is what makes "mood" a known field for this entry. The shared entries() leave
  // it unset, which the last check of this test relies on.
  const std::vector<TextEntry> busts = {{.key = "pages", .list = true, .moods = true}};
  // The mood is inserted as raw JSON, so the rows carry their own quotes and can also give a bare
  // number: speaker P with 2 ends the page in "mood": 2. Speaker X gets a label because a page of
  // X without one is refused for that reason, and the mood would not be the fault reported.
  auto page = [](const std::string& speaker, const std::string& mood) {
    return R"({"pages": [{"speaker": "N", "line": "一"}, {"speaker": ")" + speaker + R"(", )" +
           (speaker == "X" ? R"("label": "店長", )" : "") + R"("line": "はい")" +
           (mood.empty() ? "" : ", \"mood\": " + mood) + "}]}";
  };
  // Shared by the rows whose mood is text but not one of the five names. The match is exact:
  // "Smile" with a capital and the empty text are refused like "happy".
  const std::string five = " is not one of neutral, smile, shy, sad, surprised";
  struct Case {
    const char* speaker;
    std::string mood;   // as the file gives it; empty: no mood field
    // Rows that expect a refusal leave this as {}; it is not read for them, since the throw skips
    // the comparison.
    game::Mood loaded;  // when it loads
    std::string fault;  // when it is refused: the message after "FILE: page 2: mood: "
  } cases[] = {
      {"P", "", game::Mood::Neutral, ""},
      {"B", R"("neutral")", game::Mood::Neutral, ""},
      {"P", R"("smile")", game::Mood::Smile, ""},
      {"B0", R"("shy")", game::Mood::Shy, ""},
      {"B", R"("sad")", game::Mood::Sad, ""},
      {"P", R"("surprised")", game::Mood::Surprised, ""},
      {"P", R"("happy")", {}, "\"happy\"" + five},
      {"B", R"("Smile")", {}, "\"Smile\"" + five},
      {"B", R"("")", {}, "\"\"" + five},
      {"P", "2", {}, "expected text, got a whole number"},
      {"N", R"("sad")", {}, "narration shows no bust"},
      {"X", R"("smile")", {}, "speaker X shows no bust"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.speaker) + " " + c.mood);
    try {
      const TextFile file = TextFile::parse(page(c.speaker, c.mood), "data/episodes/boy1.json", busts);
      // A row that expects a refusal has a non-empty fault, so reaching this line with one fails
      // the test. The rows that should load compare empty with empty and pass.
      EXPECT_EQ(c.fault, "") << "loaded";
      EXPECT_EQ(file.pages("pages").at(1).mood, c.loaded);
      // The narration page before it gives no mood and must stay neutral, so a mood set on page 2
      // has not spread to its neighbour.
      EXPECT_EQ(file.pages("pages").at(0).mood, game::Mood::Neutral);
    } catch (const game::TextError& e) {
      // This also catches a row that should have loaded: its fault is empty, so the expected text
      // stops after "mood: " and cannot match a real message.
      EXPECT_EQ(std::string(e.what()), "data/episodes/boy1.json: page 2: mood: " + c.fault);
    }
  }
  // Where no bust shows (the opening, the tutorial, the request panels) a mood is no field at all.
  try {
    // "smile" is a valid mood name, so the refusal comes from the field itself, and the list of
    // fields in the message leaves mood out.
    TextFile::parse(withPage(R"({"speaker": "N", "line": "x", "mood": "smile"})"), kFile, entries());
    ADD_FAILURE() << "loaded";
  } catch (const game::TextError& e) {
    EXPECT_EQ(std::string(e.what()),
              "data/text/tutorial.json: page 2: mood: unknown field (a page has speaker, label, line, "
              "thought, brackets)");
  }
}

// The reader checks every object's keys for one given twice, and the file's entries against those it
// must hold: an object of many keys is read in linear time all the same, before its unknown keys are
// refused, and so is a file holding many entries.
TEST(TextPages, AnObjectOfManyKeysIsReadInLinearTime) {
  // manyKeys(2) gives {"k0": 1, "k1": 1}. All keys differ, so the check for repeated keys finds
  // nothing and has to go through the whole object.
  const auto manyKeys = [](int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1";
    return text + "}";
  };
  // Times one refused parse, the throw and the message check included. The text has neither
  // "pages" nor "notice", yet the expected fault is the unknown k0: unknown entries are reported
  // ahead of missing ones, and the first in the file is the one named.
  const auto seconds = [](const std::string& text) {
    const double start = test_support::threadCpuSeconds();
    try {
      TextFile::parse(text, kFile, entries());
      ADD_FAILURE() << "loaded";
    } catch (const game::TextError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string(kFile) + ": k0: unknown entry (the file holds pages, notice)");
    }
    return test_support::threadCpuSeconds() - start;
  };
  // Eight times the keys: about eight times the time when linear, sixty-four when quadratic (the best
  // of interleaved runs in the thread's processor time, so a busy machine does not decide it).
  const std::string fewKeys = manyKeys(5000), moreKeys = manyKeys(40000);
  // Starting values far above any real run, so the first measurement replaces them.
  double few = 1e9, more = 1e9;
  for (int run = 0; run < 5; ++run) {
    few = std::min(few, seconds(fewKeys));
    more = std::min(more, seconds(moreKeys));
  }
  // The limit of 32 lies between the two growth rates: if 5,000 keys take 1 ms, linear reading
  // takes about 8 ms, quadratic about 64 ms, and the test fails from 32 ms on. That leaves a
  // factor of four for noise on the linear side and two on the other.
  EXPECT_LT(more, 32 * few) << "5,000 keys took " << few << " s, 40,000 took " << more << " s";

  // A file that holds the many entries it must hold (the episodes' page files hold one a page).
  const auto wantedEntries = [](int count) {
    // The first half is the file's text, the second the entries it must hold. Both are filled in
    // the same loop with the same keys, so the file matches its specification exactly and loads
    // without a fault.
    std::pair<std::string, std::vector<TextEntry>> file{"{", {}};
    for (int i = 0; i < count; ++i) {
      file.first += (i ? ", \"k" : "\"k") + std::to_string(i) + R"(": {"speaker": "N", "line": "一"})";
      file.second.push_back({.key = "k" + std::to_string(i)});
    }
    file.first += "}";
    return file;
  };
  const auto loads = [](const std::pair<std::string, std::vector<TextEntry>>& file) {
    const double start = test_support::threadCpuSeconds();
    // Reading k0 back shows that the file really loaded, so the time is that of a complete parse.
    // There is no try here: a TextError would escape and fail the test.
    EXPECT_EQ(TextFile::parse(file.first, kFile, file.second).page("k0").line.source(), "一");
    return test_support::threadCpuSeconds() - start;
  };
  const auto fewEntries = wantedEntries(5000), moreEntries = wantedEntries(40000);
  // The minima must be reset, or the times of the first half would stay in place wherever they
  // were smaller.
  few = more = 1e9;
  for (int run = 0; run < 5; ++run) {
    few = std::min(few, loads(fewEntries));
    more = std::min(more, loads(moreEntries));
  }
  EXPECT_LT(more, 32 * few) << "5,000 entries took " << few << " s, 40,000 took " << more << " s";
}

// A file read from its folder is named by its whole path in every message, the reader's own faults
// (a number too large for a double, bad syntax) as much as the checks of its pages.
TEST(TextPages, AFileReadFromDiskIsNamedWithItsFolder) {
  // The process id keeps test runs going on at the same time out of each other's folder. The extra
  // "text" level gives the file a folder of its own to be named with.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kc-text-" + std::to_string(::getpid())) / "text";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "tutorial.json").string();
  const std::pair<std::string, std::string> cases[] = {
      {withPage(R"({"speaker": "N", "line": 1e400})"),
       path + ": page 2: line: the number 1e400 is too large"},
      {withPage("[1e400]"), path + ": page 2: the number 1e400 is too large"},
      {"{\"pages\": [}", path + ": not valid JSON at line 1, column 12 (near \"\"pages\": [}\")"},
      {withPage(R"({"speaker": "N"})"), path + ": page 2: line: missing"},
  };
  for (const auto& [json, message] : cases) {
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before load opens it. Truncating matters because every row writes to the
    // same path and a longer earlier text would leave its tail behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << json;
    try {
      TextFile::load(path, entries());
      ADD_FAILURE() << "loaded " << json;
    } catch (const game::TextError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  try {
    // The folder exists and the file does not, so the fault is the missing file alone.
    TextFile::load((dir / "missing.json").string(), entries());
    ADD_FAILURE() << "loaded a missing file";
  } catch (const game::TextError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "missing.json").string() + ": no such file");
  }
  // Removes the parent, the folder with the process id in its name, and "text" along with it.
  std::filesystem::remove_all(dir.parent_path());
}

}  // namespace

namespace {

// The boys' labels file: what loads, and each fault named with file, entry and field.
TEST(BoyLabels, LoadsFourLabelsAndNamesEachFault) {
  namespace fs = std::filesystem;
  // One file serves all the rows, rewritten by each call of load below and removed once at the
  // end.
  const fs::path file = fs::temp_directory_path() / ("boys_" + std::to_string(::getpid()) + ".json");
  // Turns both outcomes into one string, so that loading and refusal are checked the same way:
  // "ok:" and three labels, or the message without its path. Cutting by the path's length relies
  // on the message starting with that path.
  auto load = [&](const std::string& text) -> std::string {
    std::ofstream(file) << text;
    try {
      game::BoyLabels labels = game::BoyLabels::load(file.string());
      // Boys are counted from one, so 1 and 4 are the first and last labels. 5 lies past the end
      // and is expected to give an empty text, which is why the good file reads "ok:航,d," with
      // nothing after the last comma.
      return "ok:" + labels.of(1) + "," + labels.of(4) + "," + labels.of(5);
    } catch (const game::TextError& e) {
      return std::string(e.what()).substr(file.string().size());
    }
  };
  const std::string four = R"({"boys": [{"label": "航"}, {"label": "b"}, {"label": "c"}, {"label": "d"}]})";
  EXPECT_EQ(load(four), "ok:航,d,");
  // Each message is what remains after the path, hence the leading colon. Labels that are sound
  // are filled in around each faulty one, so the boy number in the message must come from the
  // fault's place in the list. The nesting row opens six levels where the file's object, its list
  // and a boy make three.
  const std::pair<std::string, std::string> faults[] = {
      {R"({"boys": [{"label": "a"}]})", ": boys: must be a list of 4 boys"},
      {R"({"boys": [{"label": "a"}, {"label": ""}, {"label": "c"}, {"label": "d"}]})",
       ": boy 2: label: is empty"},
      {R"({"boys": [{"label": "a"}, {"label": "b"}, {"label": 3}, {"label": "d"}]})",
       ": boy 3: label: must be a text"},
      {R"({"boys": [{"label": "a\n"}, {"label": "b"}, {"label": "c"}, {"label": "d"}]})",
       ": boy 1: label: holds a control character"},
      {R"({"boys": [{"name": "a"}, {"label": "b"}, {"label": "c"}, {"label": "d"}]})",
       ": boy 1: must be an object holding only \"label\""},
      {R"({"boys": [{"label": "a", "label": "x"}, {"label": "b"}, {"label": "c"}, {"label": "d"}]})",
       ": boy 1: label: is given twice"},
      {R"({"boys": [{"label": "a"}, {"label": "b"}, {"label": "c"}, {"label": "d"}], "boys": []})",
       ": boys: is given twice"},
      {R"({"boys": [[[[[]]]]]})", ": nests deeper than 3 levels"},
      {R"({"boys": )", ": not valid JSON"},
  };
  // The file's text is added to the failure output because these rows have no description of their
  // own.
  for (const auto& [text, message] : faults) EXPECT_EQ(load(text), message) << text;
  fs::remove(file);
}

}  // namespace
