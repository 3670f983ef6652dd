// Parsing and playing headless scripts.
#include "frontend/headless/ScriptPlayer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/Defect.h"
#include "platform/Stage.h"
#include "platform/Utf8.h"

namespace frontend {

namespace {

// True when text is a whole decimal number (an optional sign allowed when signed).
bool isInt(const std::string& text, bool allowSign, int64_t* out = nullptr) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') {
    if (!allowSign) return false;
    ++first;
    if (first != last && *first == '-') return false;  // one sign only
  } else if (*first == '-' && !allowSign) {
    return false;
  }
  int64_t v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last) return false;
  if (out) *out = v;
  return true;
}

// True when text is a finite decimal number (stage coordinates may have fractions and signs; "nan"
// and "inf" are no point on the stage).
bool isNumber(const std::string& text, double* out = nullptr) {
  if (text.empty()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  if (out) *out = v;
  return true;
}

// The number of a checked argument.
double toNumber(const std::string& text) {
  double v = 0;
  isNumber(text, &v);
  return v;
}

// The whole number of a checked argument.
int64_t toInt(const std::string& text) {
  int64_t v = 0;
  isInt(text, true, &v);
  return v;
}

// Splits a line into its first `words` words and, when rest is set, the remaining text as one more.
std::vector<std::string> split(const std::string& line, size_t words, bool rest) {
  std::vector<std::string> out;
  size_t pos = 0;
  auto skipSpace = [&] {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  };
  while (true) {
    skipSpace();
    if (pos >= line.size()) break;
    if (rest && out.size() == words) {
      std::string tail = line.substr(pos);
      while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t')) tail.pop_back();
      out.push_back(tail);
      break;
    }
    size_t end = line.find_first_of(" \t", pos);
    out.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end == std::string::npos ? line.size() : end;
  }
  return out;
}

// The text of one dump value.
std::string textOf(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "null";
  if (v.is_array()) {
    std::string joined;
    for (size_t i = 0; i < v.size(); ++i) joined += (i ? "," : "") + textOf(v[i]);
    return joined;
  }
  // Reals that hold whole numbers read as the store writes them as text ("1800", not "1800.0").
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
      return std::to_string(static_cast<int64_t>(d));
  }
  return v.dump();
}

// A value written in a script: surrounding double quotes are dropped ("" is the empty text).
std::string unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// The top-level names of a dump, and "text" (a field of a visible instance): the first part of
// every expect path.
const std::set<std::string>& dumpRoots() {
  static const std::set<std::string> roots = {"label", "flag",  "store",   "saved", "music",  "effects",
                                              "web",   "video", "browser", "frame", "wallMs", "text"};
  return roots;
}

// The keys a script can press.
// True when a shot's path stays inside the shots folder by its words: relative, without a ".."
// segment (links on the way are the writer's to refuse).
bool insideShots(const std::string& path) {
  if (path.front() == '/') return false;
  for (size_t from = 0; from <= path.size();) {
    const size_t slash = std::min(path.find('/', from), path.size());
    if (path.compare(from, slash - from, "..") == 0) return false;
    from = slash + 1;
  }
  return true;
}

bool isKey(const std::string& name) {
  return name == "backspace" || name == "enter";
}

// The text of a field on screen for an expect path "text.INSTANCE.FIELD" (INSTANCE may be dotted):
// the field of the topmost visible instance, or "null" when there is none.
std::string shownText(HeadlessApp& app, const std::string& path) {
  const size_t first = path.find('.');
  const size_t last = path.rfind('.');
  if (first == std::string::npos || last == first) return "null";
  const std::string instance = path.substr(first + 1, last - first - 1);
  platform::Clip* clip = app.stage().findVisible(instance);
  platform::TextField* field = clip ? clip->textField(path.substr(last + 1)) : nullptr;
  return field ? field->shownText() : "null";
}

// The value of one hexadecimal digit, or -1.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of the well-formed UTF-8 character starting at text[i] and its length in bytes;
// length 0 when no well-formed character starts there (a stray or overlong byte, a surrogate, a code
// point beyond U+10FFFF, a character cut short).
std::pair<uint32_t, size_t> utf8At(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  uint32_t cp = 0;
  uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (i + length > text.size()) return {0, 0};
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

// True for a character a reader cannot see or that reorders or hides its neighbours: C1 controls,
// the soft hyphen, bidirectional marks and controls, zero-width characters, the line and paragraph
// separators, the word joiner and invisible operators, the byte-order mark, the interlinear
// annotation controls, tag characters and noncharacters.
bool invisible(uint32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0xAD || cp == 0x61C || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F) ||
         (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

}  // namespace

bool ScriptPlayer::typedText(const std::string& written, std::string& text, std::string& problem) {
  text.clear();
  const bool quoted = written.size() >= 2 && written.front() == '"' && written.back() == '"';
  if (!quoted) {
    text = written;
  } else {
    const std::string_view inside = std::string_view(written).substr(1, written.size() - 2);
    for (size_t i = 0; i < inside.size(); ++i) {
      if (inside[i] != '\\') {
        text += inside[i];
        continue;
      }
      if (++i == inside.size()) {
        problem = "a backslash ends the text (\\\\ types one)";
        return false;
      }
      const char e = inside[i];
      if (e == '\\' || e == '"') {
        text += e;
      } else if (e == 'n') {
        text += '\n';
      } else if (e == 'r') {
        text += '\r';
      } else if (e == 't') {
        text += '\t';
      } else if (e == 'x') {
        const int high = i + 1 < inside.size() ? hexDigit(inside[i + 1]) : -1;
        const int low = i + 2 < inside.size() ? hexDigit(inside[i + 2]) : -1;
        if (high < 0 || low < 0) {
          problem = "\\x takes two hexadecimal digits";
          return false;
        }
        text += static_cast<char>(high * 16 + low);
        i += 2;
      } else if (e == 'u') {
        const size_t close = inside.find('}', i);
        uint32_t cp = 0;
        bool good = i + 1 < inside.size() && inside[i + 1] == '{' && close != std::string_view::npos &&
                    close > i + 2 && close - i - 2 <= 6;
        for (size_t k = i + 2; good && k < close; ++k) {
          const int digit = hexDigit(inside[k]);
          good = digit >= 0;
          cp = cp * 16 + static_cast<uint32_t>(digit);
        }
        if (!good || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
          problem = "\\u{H...} takes 1 to 6 hexadecimal digits of a code point up to 10FFFF, not a surrogate";
          return false;
        }
        platform::utf8::append(text, cp);
        i = close;
      } else {
        problem = "unknown escape \\" + quoteStart(std::string_view(&inside[i], 1)) +
                  " (escapes: \\\\ \\\" \\n \\r \\t \\xHH \\u{H...})";
        return false;
      }
    }
  }
  if (text.empty()) {
    problem = "an empty text";
    return false;
  }
  return true;
}

std::string ScriptPlayer::typeLiteral(std::string_view bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    const auto [cp, length] = utf8At(bytes, i);
    char escaped[16];
    if (length == 0) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(bytes[i]));
      out += escaped;
      ++i;
      continue;
    }
    if (cp == '\\' || cp == '"') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp < 0x20 || cp == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(cp));
      out += escaped;
    } else if (invisible(cp)) {
      std::snprintf(escaped, sizeof escaped, "\\u{%X}", static_cast<unsigned>(cp));
      out += escaped;
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  return out + '"';
}

std::string ScriptPlayer::quoteStart(std::string_view text, size_t chars) {
  std::string out;
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    if (count == chars) {
      out += "…";
      break;
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length of the character this byte starts (0: it starts none); overlong and out-of-range
    // leads start none.
    const size_t length = lead < 0x80                    ? 1
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                          : (lead & 0xF0) == 0xE0        ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    bool whole = length > 0 && i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!whole || (length == 1 && (lead < 0x20 || lead == 0x7F) && lead != '\t')) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", lead);
      out += escaped;
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string ScriptPlayer::check(const Command& c) {
  const auto& a = c.args;
  const std::string& n = c.name;
  const std::string maxMs = std::to_string(HeadlessApp::kMaxDurationMs);
  int64_t v = 0;
  if (n == "wait") {
    if (a.size() != 1 || !isInt(a[0], false, &v) || v > HeadlessApp::kMaxDurationMs)
      return "wait MS (a whole number of milliseconds, 0 to " + maxMs + ": at most 24 hours)";
  } else if (n == "tap") {
    if (a.size() == 1) return isNumber(a[0]) ? "tap NAME or tap X Y" : "";
    if (a.size() != 2 || !isNumber(a[0]) || !isNumber(a[1])) return "tap NAME or tap X Y";
  } else if (n == "swipe") {
    if (a.size() != 5 || !isNumber(a[0]) || !isNumber(a[1]) || !isNumber(a[2]) || !isNumber(a[3]) ||
        !isInt(a[4], false, &v) || v > HeadlessApp::kMaxDurationMs) {
      return "swipe X1 Y1 X2 Y2 MS (MS 0 to " + maxMs + ": at most 24 hours)";
    }
  } else if (n == "type") {
    std::string text, problem;
    if (a.size() != 2 || !typedText(a[1], text, problem)) {
      return "type FIELD TEXT (\"TEXT\" keeps its spaces and takes the escapes \\\\ \\\" \\n \\r \\t \\xHH "
             "\\u{H...})" +
             (a.size() == 2 ? ": " + problem : std::string());
    }
  } else if (n == "key") {
    if (a.size() != 1 || !isKey(a[0])) return "key backspace|enter";
  } else if (n == "clock") {
    if (a.size() != 1 || (a[0][0] != '+' && a[0][0] != '-') || !isInt(a[0], true, &v) ||
        v < -HeadlessApp::kMaxAwaySeconds || v > HeadlessApp::kMaxAwaySeconds) {
      return "clock +SECONDS or clock -SECONDS (at most " + std::to_string(HeadlessApp::kMaxAwaySeconds) +
             " seconds: 100 years)";
    }
  } else if (n == "deactivate" || n == "activate" || n == "dump") {
    if (!a.empty()) return n + " (no arguments)";
  } else if (n == "shot") {
    if (a.size() != 1 || a[0].size() < 5 || a[0].substr(a[0].size() - 4) != ".png" || !insideShots(a[0]))
      return "shot FILE.png (a path inside the shots folder: not absolute, no \"..\")";
  } else if (n == "expect") {
    if (a.size() != 2) return "expect PATH VALUE";
    std::string root = a[0].substr(0, a[0].find('.'));
    if (!dumpRoots().contains(root)) {
      return "expect PATH VALUE, PATH starting with label, flag, store, saved, music, effects, web, video, "
             "browser, frame, wallMs or text";
    }
    if (root == "text" && std::count(a[0].begin(), a[0].end(), '.') < 2)
      return "expect text.INSTANCE.FIELD VALUE";
  } else if (n == "link") {
    std::string url, problem;
    if (a.size() != 3 || !isNumber(a[0]) || !isNumber(a[1]) || !typedText(a[2], url, problem)) {
      return "link X Y URL (\"URL\" takes the escapes of type)" +
             (a.size() == 3 && !problem.empty() ? ": " + problem : std::string());
    }
  } else if (n == "video") {
    if (a.size() != 1 || (a[0] != "available" && a[0] != "none" && a[0] != "finish")) {
      return "video available|none|finish";
    }
  } else {
    return "a command: wait, tap, swipe, type, key, clock, deactivate, activate, shot, dump, expect, video "
           "or "
           "link";
  }
  return {};
}

bool ScriptPlayer::parse(std::istream& in, const std::string& scriptName, std::ostream& err) {
  name_ = scriptName;
  commands_.clear();
  // One byte more than a line may hold, and one for a carriage return before the line feed: a longer
  // line fills the buffer and stops the read.
  std::vector<char> buffer(kMaxLineBytes + 2);
  std::string line;
  int number = 0;
  int64_t bytes = 0;
  while (true) {
    in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0 && !in) break;  // the end (a read error shows on the stream)
    ++number;
    bytes += static_cast<int64_t>(got);
    // The line feed was read but not stored unless the read ended at the end or a full buffer.
    const size_t stored = in.eof() || in.fail() ? got : got - 1;
    line.assign(buffer.data(), stored);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = name_ + ":" + std::to_string(number) + ": ";
    if (number > kMaxLines) {
      err << where << "the script is longer than " << kMaxLines << " lines\n";
      return false;
    }
    if (bytes > kMaxScriptBytes) {
      err << where << "the script is longer than " << kMaxScriptBytes << " bytes (8 MiB)\n";
      return false;
    }
    if (line.size() > kMaxLineBytes) {
      err << where << "line longer than " << kMaxLineBytes << " bytes: \"" << quoteStart(line) << "\"\n";
      return false;
    }
    std::vector<std::string> head = split(line, 0, false);
    if (head.empty() || head[0][0] == '#') continue;
    Command c;
    c.line = number;
    c.name = head[0];
    // type and expect take the rest of the line after one word, link after two.
    const size_t fixedWords = c.name == "type" || c.name == "expect" ? 2 : c.name == "link" ? 3 : 0;
    std::vector<std::string> words = split(line, fixedWords, fixedWords > 0);
    c.args.assign(words.begin() + 1, words.end());
    std::string expected = check(c);
    if (!expected.empty()) {
      if (expected.rfind("a command:", 0) == 0) {
        err << name_ << ":" << number << ": unknown command \"" << quoteStart(c.name) << "\"; expected "
            << expected << "\n";
      } else {
        err << name_ << ":" << number << ": bad arguments to " << c.name << "; expected " << expected << "\n";
      }
      return false;
    }
    commands_.push_back(std::move(c));
  }
  return true;
}

std::string ScriptPlayer::valueAt(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* v = &dump;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '.')) {
    if (v->is_object()) {
      auto it = v->find(part);
      if (it == v->end()) return "null";
      v = &*it;
    } else if (v->is_array()) {
      if (part == "length") return std::to_string(v->size());
      int64_t index = 0;
      if (!isInt(part, false, &index) || index >= static_cast<int64_t>(v->size())) return "null";
      v = &(*v)[static_cast<size_t>(index)];
    } else {
      return "null";
    }
  }
  return textOf(*v);
}

int ScriptPlayer::play(HeadlessApp& app, std::ostream& out, std::ostream& err) {
  // A defect of game code stops the script at the command that caused it, as it fails a test; the
  // handler in force before comes back however the script ends.
  std::vector<std::string> defects;
  struct Restore {
    platform::DefectHandler previous;
    ~Restore() { platform::setDefectHandler(std::move(previous)); }
  } restore{platform::setDefectHandler([&defects](const std::string& m) { defects.push_back(m); })};

  for (const Command& c : commands_) {
    const std::string where = name_ + ":" + std::to_string(c.line) + ": ";
    const int code = run(app, c, where, out, err);
    if (!defects.empty()) {
      err << where << "defect: " << defects.front() << "\n";
      return kExpectFailed;
    }
    if (code != kOk) return code;
  }
  return kOk;
}

int ScriptPlayer::run(HeadlessApp& app, const Command& c, const std::string& where, std::ostream& out,
                      std::ostream& err) {
  const auto& a = c.args;
  try {
    if (c.name == "wait") {
      app.wait(toInt(a[0]));
    } else if (c.name == "tap" && a.size() == 1) {
      if (!app.tap(a[0])) {
        err << where << "tap: no visible instance \"" << quoteStart(a[0]) << "\"\n";
        return kExpectFailed;
      }
    } else if (c.name == "tap") {
      app.tapAt(toNumber(a[0]), toNumber(a[1]));
    } else if (c.name == "swipe") {
      app.swipe(toNumber(a[0]), toNumber(a[1]), toNumber(a[2]), toNumber(a[3]), toInt(a[4]));
    } else if (c.name == "type") {
      std::string text, problem;
      typedText(a[1], text, problem);
      if (!app.type(a[0], text)) {
        err << where << "type: no visible input field \"" << quoteStart(a[0]) << "\"\n";
        return kExpectFailed;
      }
    } else if (c.name == "key") {
      if (!app.key(a[0])) {
        err << where << "key " << a[0] << ": no input field has the focus\n";
        return kExpectFailed;
      }
    } else if (c.name == "clock") {
      app.away(toInt(a[0]));
    } else if (c.name == "deactivate") {
      app.deactivate();
    } else if (c.name == "activate") {
      app.activate();
    } else if (c.name == "shot") {
      app.shot(a[0]);
    } else if (c.name == "dump") {
      out << app.dump().dump() << "\n" << std::flush;
    } else if (c.name == "expect") {
      const std::string expected = unquote(a[1]);
      // "saved." reads the save file on disk, as the next launch would find it; "store." the values
      // the game holds, flushed or not.
      const std::string actual = a[0].rfind("text.", 0) == 0    ? shownText(app, a[0])
                                 : a[0].rfind("saved.", 0) == 0 ? valueAt({{"saved", app.savedJson()}}, a[0])
                                                                : valueAt(app.dump(), a[0]);
      if (actual != expected) {
        err << where << "expect " << quoteStart(a[0]) << ": expected \"" << quoteStart(expected)
            << "\", got \"" << quoteStart(actual) << "\"\n";
        return kExpectFailed;
      }
    } else if (c.name == "link") {
      std::string url, problem;
      typedText(a[2], url, problem);
      if (!app.link(toNumber(a[0]), toNumber(a[1]), url)) {
        err << where << "link: no web view at " << a[0] << " " << a[1] << "\n";
        return kExpectFailed;
      }
    } else if (c.name == "video") {
      if (a[0] == "finish") {
        app.video().finish();
      } else {
        app.video().setMode(a[0] == "available" ? VideoMode::Available : VideoMode::None);
      }
    }
  } catch (const std::exception& e) {
    err << where << c.name << ": " << quoteStart(e.what(), 4 * kQuoteChars) << "\n";
    return kBadScript;
  }
  return kOk;
}

}  // namespace frontend
