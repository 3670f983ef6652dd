// The headless script player: one command a line over a HeadlessApp.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/headless/HeadlessApp.h"

namespace frontend {

// Owns the parsed commands of one script and plays them on an app. The whole script is checked
// before anything runs, so a typo near the end stops it at once. Exit codes: 0 played through,
// 1 the game did not do what the script expected (an expect differs, nothing visible to tap or type
// into, a defect of game code reported), 2 the script is malformed (unknown command, bad argument) or a
// command could not be done. Messages go to err as "NAME:LINE: what", quoting at most the first
// kQuoteChars characters of what the script wrote. A script is bounded: a line at most kMaxLineBytes,
// at most kMaxLines lines and kMaxScriptBytes in all; a longer one is malformed at the line that
// passes the bound, and reading stops there.
class ScriptPlayer {
 public:
  static constexpr int kOk = 0;
  static constexpr int kExpectFailed = 1;
  static constexpr int kBadScript = 2;

  // The longest line, its line end not counted: 64 KiB, room for a long text to type.
  static constexpr size_t kMaxLineBytes = 65'536;
  // The most lines a script may have, comments and blank lines counted.
  static constexpr int kMaxLines = 100'000;
  // The most bytes a script may have, line ends counted: 8 MiB.
  static constexpr int64_t kMaxScriptBytes = 8 * 1024 * 1024;
  // The most characters of a line or word a message quotes.
  static constexpr size_t kQuoteChars = 80;

  // One command: its words as written, the rest of the line for commands that take free text (type,
  // expect: a text in double quotes keeps its leading and trailing spaces).
  struct Command {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
  };

  // Parses a whole script; on the first bad line writes its message to err and returns false.
  bool parse(std::istream& in, const std::string& scriptName, std::ostream& err);
  // Plays the parsed commands; dumps go to out, messages to err. Returns the exit code.
  int play(HeadlessApp& app, std::ostream& out, std::ostream& err);

  // The commands parsed.
  const std::vector<Command>& commands() const { return commands_; }

  // The text of a dump value at a dotted path ("label", "flag.opf", "store.coin", "music.playing",
  // "web.views.0.url", "web.views.length"): strings as they are, lists joined by commas, a missing
  // entry "null".
  static std::string valueAt(const nlohmann::json& dump, const std::string& path);

  // The start of a text as a message quotes it: at most `chars` characters, cut at a whole UTF-8
  // character and ending in "…" when cut; a control byte or a byte that starts no character shows as
  // \xNN, so the quote is always readable text.
  static std::string quoteStart(std::string_view text, size_t chars = kQuoteChars);

  // The text a `type` line types, from its TEXT as written: in double quotes the text keeps its
  // spaces and takes backslash escapes (\\ \" \n \r \t, \xHH for one byte, \u{H...} for a code point
  // U+0000 to U+10FFFF other than a surrogate, in UTF-8); without quotes it is the text as it stands.
  // False (with what is wrong in problem) for a bad escape or an empty text.
  static bool typedText(const std::string& written, std::string& text, std::string& problem);
  // The TEXT to write in a `type` line so that it types exactly these bytes: in double quotes, with
  // backslash, every control byte, every byte that starts no UTF-8 character and every invisible
  // formatting character (bidirectional controls, byte-order mark, noncharacters) escaped.
  static std::string typeLiteral(std::string_view bytes);

 private:
  // Checks one line's arguments; returns an empty string when they are good, else what was expected.
  static std::string check(const Command& c);
  // Plays one command; returns its exit code (kOk to go on), with its message written to err.
  static int run(HeadlessApp& app, const Command& c, const std::string& where, std::ostream& out,
                 std::ostream& err);

  std::string name_ = "script";
  std::vector<Command> commands_;
};

}  // namespace frontend
