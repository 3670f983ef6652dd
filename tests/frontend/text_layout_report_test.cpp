// `kitchencar --text-layout` over the game's own texts: every page and caption as its box sets it,
// held to the figures of the game's setting: breaks between words, no orphaned last lines, speech
// hanging under its bracket, the boys' names whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/common/FontSet.h"
#include "frontend/common/LineBreaker.h"
#include "platform/Utf8.h"

namespace {

constexpr std::string_view kIndent = "\u3000";
constexpr std::string_view kBreak = "⏎";

struct Row {
  std::string file, entry, speaker;
  std::vector<std::string> lines;  // as the report prints them, a hanging line with its indent
  int used = 0, room = 0;
  std::string where() const { return file + " " + entry; }
};

// Splits text at a separator.
std::vector<std::string> split(const std::string& text, std::string_view by) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// The report of the shipped data, read once; its exit code in `code`.
const std::vector<Row>& report(int& code) {
  static int exit = -1;
  static const std::vector<Row> rows = [] {
    std::vector<Row> out;
    FILE* pipe = popen((std::string(KC_BINARY) + " --text-layout").c_str(), "r");
    if (!pipe) return out;
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    const int status = pclose(pipe);
    exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> f = split(line, "\t");
      if (f.size() != 5) {
        ADD_FAILURE() << "not five fields: " << line;
        continue;
      }
      const std::vector<std::string> nm = split(f[4], "/");
      out.push_back({f[0], f[1], f[2], split(f[3], kBreak), std::stoi(nm.at(0)), std::stoi(nm.at(1))});
    }
    return out;
  }();
  code = exit;
  return rows;
}

// A line without its hanging indent.
std::string unindented(const std::string& line) {
  return line.starts_with(kIndent) ? line.substr(kIndent.size()) : line;
}

TEST(TextLayoutReport, PrintsEveryPageAndCaptionOnceWithTheLinesItUses) {
  int code = 0;
  const std::vector<Row>& rows = report(code);
  EXPECT_EQ(code, 0);
  int captions = 0, talkLines = 0, episodePages = 0;
  for (const Row& r : rows) {
    EXPECT_EQ(static_cast<size_t>(r.used), r.lines.size()) << r.where();
    if (r.speaker == "-") {
      ++captions;
      EXPECT_EQ(r.used, 1) << r.where() << ": a caption on one line";
    }
    if (r.file.starts_with("talks/") && r.speaker != "-") ++talkLines;
    if (r.file.starts_with("episodes/")) ++episodePages;
    // A spoken line keeps to the three lines under its label.
    if (r.speaker != "N" && r.speaker != "-") {
      EXPECT_LE(r.used, r.room) << r.where();
    }
  }
  EXPECT_EQ(captions, 32 * 9);
  EXPECT_EQ(talkLines, 182 + 215 + 127 + 128);
  EXPECT_GE(episodePages, 164);
}

// The figures over every page and caption: at most 1 % of them end on a last line of three
// characters or fewer; no line breaks inside a word (ICU's Japanese dictionary) or a boy's name,
// except inside a phrase too long for its line.
TEST(TextLayoutReport, BreaksFallBetweenWordsAndNoPageEndsOnAnOrphan) {
  int code = 0;
  const std::vector<Row>& rows = report(code);
  ASSERT_FALSE(rows.empty());
  frontend::FontSet fonts;
  const std::vector<std::string> names = {"遠野航", "九重樹", "一条律", "真壁岳"};
  int orphans = 0, insideWords = 0;
  for (const Row& r : rows) {
    if (r.lines.size() < 2) continue;
    if (platform::utf8::countCharacters(unindented(r.lines.back())) <= 3) {
      ++orphans;
      ADD_FAILURE() << "orphan: " << r.where();
    }
    // The text as one run, and where its lines end in it.
    std::string text;
    std::vector<size_t> ends;
    for (const std::string& line : r.lines) {
      text += unindented(line);
      ends.push_back(text.size());
    }
    ends.pop_back();
    const std::vector<size_t> words = frontend::LineBreaker::words(text);
    const std::vector<size_t> phrases = frontend::LineBreaker::phrases(text);
    // The box's room for a line: the request panels' box, or the text box (less the indent).
    const bool request = r.file == "text/requests.json";
    const double size = request ? 26 : 28, room = (request ? 510 : 580) - size;
    for (size_t at : ends) {
      bool inName = false;
      for (const std::string& name : names) {
        for (size_t p = text.find(name); p != std::string::npos; p = text.find(name, p + 1))
          inName = inName || (at > p && at < p + name.size());
      }
      const bool onWord = std::find(words.begin(), words.end(), at) != words.end();
      if (onWord && !inName) continue;
      // The phrase the break falls in: too long for a line, it may break inside.
      size_t from = 0, to = text.size();
      for (size_t b : phrases) {
        if (b < at) from = b;
        if (b > at) {
          to = b;
          break;
        }
      }
      if (!inName && fonts.measure(text.substr(from, to - from), size) > room) continue;
      ++insideWords;
      ADD_FAILURE() << "a break inside a " << (inName ? "name" : "word") << ": " << r.where() << ": "
                    << text.substr(0, at) << "⏎" << text.substr(at);
    }
  }
  std::printf("pages and captions %zu, orphaned %d, breaks inside a word %d\n", rows.size(), orphans,
              insideWords);
  EXPECT_LE(orphans * 100, static_cast<int>(rows.size()));
  EXPECT_EQ(insideWords, 0);
}

// Speech hangs one full-width character in under its bracket; narration and thoughts do not.
TEST(TextLayoutReport, SpeechHangsUnderItsBracketAndNothingElseDoes) {
  int code = 0;
  const std::vector<Row>& rows = report(code);
  int hung = 0;
  for (const Row& r : rows) {
    const bool speech = r.lines.front().starts_with("「");
    for (size_t i = 1; i < r.lines.size(); ++i) {
      EXPECT_EQ(r.lines[i].starts_with(kIndent), speech) << r.where() << " line " << i + 1;
      hung += speech;
    }
    EXPECT_FALSE(r.lines.front().starts_with(kIndent)) << r.where();
  }
  EXPECT_GT(hung, 100);
}

}  // namespace
