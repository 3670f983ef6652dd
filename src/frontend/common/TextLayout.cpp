// Japanese line setting in stage units: breaks between phrases, runs kept whole, no orphaned last
// line, speech hanging under its bracket.
#include "frontend/common/TextLayout.h"

#include <algorithm>
#include <limits>
#include <string>

#include "frontend/common/LineBreaker.h"

namespace frontend {

namespace {

constexpr std::string_view kJoiner = "\u2060";      // WORD JOINER: no break either side, never drawn
constexpr std::string_view kFullWidth = "\u3000";   // the width of the hanging indent
constexpr std::string_view kSpeechOpen = "\u300C";  // 「
constexpr size_t kShortestLastLine = 4;             // a last line of fewer characters is an orphan
constexpr size_t kRebalancedLines = 4;              // the most lines broken again to avoid one

// A measured width fits when it exceeds the box by no more than rounding (a caption exactly as wide
// as its box stays on one line).
bool fits(double width, double boxWidth, double size) {
  return boxWidth <= 0 || width <= boxWidth + size * 1e-3;
}

// True for the bytes a line may end with unseen: spaces and tabs.
bool blank(char c) {
  return c == ' ' || c == '\t';
}

// The end of a byte range with its trailing blanks left out.
size_t trimmed(std::string_view text, size_t begin, size_t end) {
  while (end > begin && blank(text[end - 1])) --end;
  return end;
}

// True for ASCII letters and digits.
bool latinLetter(char32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
}

// The code point at text[i] and its length in bytes (a malformed byte reads as U+FFFD, one byte).
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return {0xFFFD, 1};
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, length};
}

// Where a paragraph's lines may break: between phrases; between words (a page too long for its box
// between phrases); wherever the strict rules allow (a page too long even so).
enum class Breaks { Phrases, Words, Strict };

// One paragraph (no line feed in it) being set.
class Paragraph {
 public:
  Paragraph(std::string_view text, size_t begin, size_t end, double size, double boxWidth,
            const Measure& measure, Breaks breaks)
      : text_(text),
        begin_(begin),
        end_(end),
        size_(size),
        box_(boxWidth),
        measure_(measure),
        breaks_(breaks) {
    if (box_ > 0 && text.substr(begin, end - begin).starts_with(kSpeechOpen))
      indent_ = measure(kFullWidth, size);
  }

  void set(std::vector<TextLine>& out) {
    if (begin_ == end_) {
      out.push_back({begin_, begin_, 0, 0});
      return;
    }
    findOpportunities();
    std::vector<size_t> ends = greedy();
    if (ends.size() >= 2 && characters(startAfter(ends[ends.size() - 2]), ends.back()) < kShortestLastLine) {
      rebalance(ends);
    }
    size_t start = begin_;
    for (size_t i = 0; i < ends.size(); ++i) {
      const size_t shown = trimmed(text_, start, ends[i]);
      out.push_back({start, shown, width(start, shown), i == 0 ? 0 : indent_});
      start = startAfter(ends[i]);
    }
  }

 private:
  // The room of a paragraph's line: the first line the whole box, the rest less the hanging indent.
  double room(size_t line) const { return line == 0 ? box_ : box_ - indent_; }

  // The advance of text[from, to), word joiners left out.
  double width(size_t from, size_t to) const {
    std::string_view part = text_.substr(from, to - from);
    if (part.find(kJoiner) == std::string_view::npos) return measure_(part, size_);
    std::string visible(part);
    for (size_t at; (at = visible.find(kJoiner)) != std::string::npos;) visible.erase(at, kJoiner.size());
    return measure_(visible, size_);
  }
  double lineWidth(size_t from, size_t to) const { return width(from, trimmed(text_, from, to)); }

  // Where the line after a break at `at` starts: the spaces the break fell on do not start the next,
  // blanks and the full-width space written after ！ or ？ (a line too narrow for its stretch can be
  // cut just before that space).
  size_t startAfter(size_t at) const {
    while (at < end_) {
      if (blank(text_[at])) {
        ++at;
      } else if (text_.substr(at, kFullWidth.size()) == kFullWidth) {
        at += kFullWidth.size();
      } else {
        break;
      }
    }
    return at;
  }

  // The characters a reader counts in text[from, to): grapheme clusters, joiners and trailing blanks
  // left out.
  size_t characters(size_t from, size_t to) const {
    to = trimmed(text_, from, to);
    if (to <= from) return 0;
    size_t count = 0, prev = 0;
    const std::string_view part = text_.substr(from, to - from);
    for (size_t b : LineBreaker::characters(part)) {
      if (part.substr(prev, b - prev) != kJoiner) ++count;
      prev = b;
    }
    return count;
  }

  // The offsets a line may end at, ascending, the paragraph's end last: between phrases; inside a
  // phrase too long for a line, wherever the strict rules allow; never inside a 『…』 or （…） run or
  // a Latin phrase that fits on a line.
  void findOpportunities() {
    const std::string_view paragraph = text_.substr(begin_, end_ - begin_);
    std::vector<size_t> strict = LineBreaker::opportunities(paragraph);
    for (size_t& b : strict) b += begin_;
    if (breaks_ == Breaks::Strict) {
      opportunities_ = strict_ = strict;
      return;
    }
    std::vector<size_t> phrases =
        breaks_ == Breaks::Phrases ? LineBreaker::phrases(paragraph) : LineBreaker::words(paragraph);
    for (size_t& b : phrases) b += begin_;
    std::vector<size_t> words = LineBreaker::words(paragraph);
    for (size_t& b : words) b += begin_;
    // A phrase ends where a word does too and where the strict rules allow, and never where the
    // dictionary is known to cut a word (insideAWord).
    std::vector<size_t> some, both;
    std::set_intersection(strict.begin(), strict.end(), phrases.begin(), phrases.end(),
                          std::back_inserter(some));
    std::set_intersection(some.begin(), some.end(), words.begin(), words.end(), std::back_inserter(both));
    std::erase_if(both, [&](size_t at) { return insideAWord(at); });
    if (both.empty() || both.back() != end_) both.push_back(end_);
    const double narrowest = room(1);
    size_t from = begin_;
    for (size_t to : both) {
      opportunities_.push_back(to);
      if (!fits(lineWidth(from, to), narrowest, size_)) {
        for (auto it = std::upper_bound(strict.begin(), strict.end(), from); it != strict.end() && *it < to;
             ++it)
          opportunities_.push_back(*it);
      }
      from = to;
    }
    std::sort(opportunities_.begin(), opportunities_.end());
    // The insides of the runs kept whole, merged, taken out of the opportunities in one pass.
    std::vector<std::pair<size_t, size_t>> kept;
    for (auto [a, b] : keptRuns()) {
      // The run with what the strict rules hold to it (the 。 after a 』, the 「 before a 『).
      const auto before = std::upper_bound(strict.begin(), strict.end(), a);
      const auto after = std::lower_bound(strict.begin(), strict.end(), b);
      const size_t start = before == strict.begin() ? begin_ : *std::prev(before);
      const size_t stop = after == strict.end() ? end_ : *after;
      if (fits(lineWidth(start, stop), narrowest, size_)) kept.emplace_back(a, b);
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::pair<size_t, size_t>> merged;
    for (const auto& run : kept) {
      if (!merged.empty() && run.first < merged.back().second) {
        merged.back().second = std::max(merged.back().second, run.second);
      } else {
        merged.push_back(run);
      }
    }
    size_t k = 0;
    std::erase_if(opportunities_, [&](size_t at) {
      while (k < merged.size() && merged[k].second <= at) ++k;
      return k < merged.size() && merged[k].first < at;
    });
    strict_ = std::move(strict);
  }

  // True where the dictionary cuts what is one word to a reader: between a kanji and the hiragana
  // after it (okurigana and particles: 覚め|た, 岳|くん) or the kanji after it (学|期末, 何|時間), after a
  // small っ before hiragana (作っ|ちゃう), before what goes on from a verb (た, だ and で after ん, ちゃう,
  // ば, すぎ, そう), inside a polite or auxiliary ending (で|す, ま|せん, くだ|さい), after an honorific お
  // or ご that starts a word or comes before a kanji (お|店, 。お|うち), and before a verb's て (書い|て).
  bool insideAWord(size_t at) const {
    if (at <= begin_ || at >= end_) return false;
    size_t prev = at - 1;
    while (prev > begin_ && (static_cast<unsigned char>(text_[prev]) & 0xC0) == 0x80) --prev;
    const char32_t before = codePointAt(text_, prev).first, after = codePointAt(text_, at).first;
    auto kanji = [](char32_t cp) {
      return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || cp == U'々';
    };
    auto hiragana = [](char32_t cp) { return cp >= 0x3041 && cp <= 0x3096; };
    if (kanji(before) && (hiragana(after) || kanji(after))) return true;
    if ((before == U'っ' || before == U'ッ') && hiragana(after)) return true;
    // What follows the break, and whether the character before it is a particle (a phrase may end
    // after one).
    const std::string_view rest = text_.substr(at, end_ - at);
    const bool particle =
        std::u32string_view(U"はがをにでともへやのねよかなさ").find(before) != std::u32string_view::npos;
    // A verb's た or だ going on (覚め|たよ, 読んでい|たんだ, 包ん|だから), its ちゃう (負け|ちゃった),
    // its ば (引け|ばいい), its すぎ and そう (働き|すぎ, うま|そう).
    if (hiragana(before)) {
      const std::u32string_view after2 = U"よんのまらりっ。、ねか」けど";
      if (rest.starts_with("た") && rest.size() > 3 &&
          after2.find(codePointAt(text_, at + 3).first) != std::u32string_view::npos && !particle)
        return true;
      if (before == U'ん' && (rest.starts_with("だ") || rest.starts_with("で") || rest.starts_with("す")))
        return true;
      if (rest.starts_with("ちゃ") && !rest.starts_with("ちゃん") && !particle) return true;
      if (rest.starts_with("ば") &&
          std::u32string_view(U"えけせてねへめれげぜでべぺ").find(before) != std::u32string_view::npos)
        return true;
      if ((rest.starts_with("すぎ") || rest.starts_with("そう")) && !particle) return true;
      // 〜ておく said short (覚え|といて, やっ|とく).
      if ((rest.starts_with("といて") || rest.starts_with("とく") || rest.starts_with("とけ") ||
           rest.starts_with("とこ")) &&
          std::u32string_view(U"えけせてねべめれいきしちにみりっ").find(before) != std::u32string_view::npos)
        return true;
    }
    // An honorific お or ご that starts a word (。お|うち).
    if (at >= begin_ + 3 && (text_.substr(at - 3, 3) == "お" || text_.substr(at - 3, 3) == "ご") &&
        hiragana(after)) {
      if (at == begin_ + 3) return true;
      size_t p = at - 4;
      while (p > begin_ && (static_cast<unsigned char>(text_[p]) & 0xC0) == 0x80) --p;
      const char32_t first = codePointAt(text_, p).first;
      if (!hiragana(first) && !kanji(first) && !(first >= 0x30A1 && first <= 0x30FA)) return true;
    }
    for (std::string_view ending : {"です", "ます", "ません", "ました", "ましょ", "でしょ", "んす", "っす",
                                    "ください", "ござい", "しまい"}) {
      for (size_t cut = 3; cut < ending.size(); cut += 3) {
        if (at >= begin_ + cut && text_.substr(at - cut, ending.size()) == ending) return true;
      }
    }
    return honorificBefore(at) || teFormAt(at);
  }

  // True when an honorific prefix お or ご ends just before `at` and a kanji follows.
  bool honorificBefore(size_t at) const {
    if (at < begin_ + 3 || at >= end_) return false;
    const std::string_view before = text_.substr(at - 3, 3);
    if (before != "お" && before != "ご") return false;
    const char32_t next = codePointAt(text_, at).first;
    return (next >= 0x4E00 && next <= 0x9FFF) || (next >= 0x3400 && next <= 0x4DBF) || next == U'々';
  }

  // True when a verb's て goes on at `at` after a letter (書い|て, 連れ|て): the dictionary splits
  // some of these, and no phrase starts with it there.
  bool teFormAt(size_t at) const {
    if (at <= begin_ || at >= end_ || text_.substr(at, 3) != "て") return false;
    size_t prev = at - 1;
    while (prev > begin_ && (static_cast<unsigned char>(text_[prev]) & 0xC0) == 0x80) --prev;
    const char32_t before = codePointAt(text_, prev).first;
    return (before >= 0x3041 && before <= 0x3096) || (before >= 0x4E00 && before <= 0x9FFF);
  }

  // The runs set whole when they fit a line, as byte ranges: each outermost 『…』 or （…） (nested
  // brackets inside it included), and each Latin phrase of several words.
  std::vector<std::pair<size_t, size_t>> keptRuns() const {
    std::vector<std::pair<size_t, size_t>> runs;
    std::vector<std::pair<char32_t, size_t>> open;  // the closing bracket awaited, and where its run began
    size_t latinStart = std::string::npos, latinEnd = 0;
    bool latinSpace = false;
    auto endLatin = [&] {
      if (latinStart != std::string::npos && latinSpace) runs.emplace_back(latinStart, latinEnd);
      latinStart = std::string::npos;
      latinSpace = false;
    };
    for (size_t at = begin_, next = at; at < end_; at = next) {
      const auto [cp, length] = codePointAt(text_, at);
      next = at + length;
      if (cp == U'『' || cp == U'（') {
        open.emplace_back(cp == U'『' ? U'』' : U'）', at);
      } else if (!open.empty() && cp == open.back().first) {
        const size_t start = open.back().second;
        open.pop_back();
        if (open.empty()) runs.emplace_back(start, next);
      }
      if (latinLetter(cp)) {
        if (latinStart == std::string::npos) latinStart = at;
        latinEnd = next;
      } else if (cp >= 0x21 && cp < 0x7F && latinStart != std::string::npos) {
        latinEnd = next;  // punctuation inside or after the phrase
      } else if (cp == ' ' && latinStart != std::string::npos) {
        latinSpace = latinSpace || latinEnd + 1 == next;
      } else {
        endLatin();
      }
    }
    endLatin();
    return runs;
  }

  // The end of the longest line from start that fits the room of line `line`: the farthest
  // opportunity that fits; else the farthest strict break; else as many whole characters as fit, at
  // least one.
  size_t fill(size_t start, size_t line) const {
    size_t lineEnd = start;
    for (const std::vector<size_t>* breaks : {&opportunities_, &strict_}) {
      for (auto it = std::upper_bound(breaks->begin(), breaks->end(), start); it != breaks->end(); ++it) {
        if (!fits(lineWidth(start, *it), room(line), size_)) break;
        lineEnd = *it;
      }
      if (lineEnd > start) return lineEnd;
    }
    const auto after = std::upper_bound(strict_.begin(), strict_.end(), start);
    const size_t next = after == strict_.end() ? end_ : *after;
    const std::vector<size_t> chars = LineBreaker::characters(text_.substr(start, next - start));
    lineEnd = start + chars.front();
    for (size_t c : chars) {
      if (!fits(width(start, start + c), room(line), size_)) break;
      lineEnd = start + c;
    }
    return lineEnd;
  }

  // Every line filled as far as it goes: the ends of the lines.
  std::vector<size_t> greedy() const {
    std::vector<size_t> ends;
    for (size_t start = begin_; start < end_; start = startAfter(ends.back()))
      ends.push_back(fill(start, ends.size()));
    if (ends.empty()) ends.push_back(end_);
    return ends;
  }

  // An orphaned last line taken away, as browsers' `text-wrap: pretty` does: the fewest last lines
  // (up to kRebalancedLines) are broken again, in as many lines as before, so the last one holds at least
  // kShortestLastLine characters; of those breaks, the one whose lines (the last aside) leave the least room
  // unused. Nothing changes when no such breaks exist.
  void rebalance(std::vector<size_t>& ends) const {
    const size_t n = ends.size();
    // At most the last kRebalancedLines lines, so a long paragraph costs no more than a short one.
    for (size_t j = n - 1; j-- > 0 && j + kRebalancedLines >= n;) {
      const size_t from = j == 0 ? begin_ : startAfter(ends[j - 1]);
      std::vector<size_t> at;  // the candidate ends after from
      for (size_t b : opportunities_) {
        if (b > from) at.push_back(b);
      }
      const size_t lines = n - j, m = at.size();
      constexpr double kNone = std::numeric_limits<double>::infinity();
      // cost[k][i]: the least cost of k + 1 lines from `from` ending at at[i]; back[k][i] its line before.
      std::vector<std::vector<double>> cost(lines, std::vector<double>(m, kNone));
      std::vector<std::vector<size_t>> back(lines, std::vector<size_t>(m, 0));
      for (size_t k = 0; k < lines; ++k) {
        const bool last = k + 1 == lines;
        for (size_t i = 0; i < m; ++i) {
          if (last && at[i] != end_) continue;
          for (size_t p = 0; p <= i; ++p) {
            // The line from the previous end (or from) to at[i].
            double before = 0;
            size_t start = from;
            if (k > 0) {
              if (p == i || cost[k - 1][p] == kNone) continue;
              before = cost[k - 1][p];
              start = startAfter(at[p]);
            } else if (p > 0) {
              break;
            }
            if (start >= at[i]) continue;
            const double w = lineWidth(start, at[i]);
            if (!fits(w, room(j + k), size_)) continue;
            if (last && characters(start, at[i]) < kShortestLastLine) continue;
            const double slack = last ? 0 : (room(j + k) - w) / size_;
            if (before + slack * slack < cost[k][i]) {
              cost[k][i] = before + slack * slack;
              back[k][i] = p;
            }
          }
        }
      }
      if (m == 0 || cost[lines - 1][m - 1] == kNone) continue;
      size_t i = m - 1;
      for (size_t k = lines; k-- > 0;) {
        ends[j + k] = at[i];
        i = back[k][i];
      }
      return;
    }
  }

  std::string_view text_;
  size_t begin_, end_;
  double size_, box_;
  const Measure& measure_;
  Breaks breaks_;
  double indent_ = 0;
  std::vector<size_t> opportunities_;  // where a line may end
  std::vector<size_t> strict_;         // every break the strict rules allow
};

}  // namespace

namespace {

// The lines of every paragraph of a text.
std::vector<TextLine> setLines(std::string_view text, double size, double boxWidth, const Measure& measure,
                               Breaks breaks) {
  std::vector<TextLine> lines;
  size_t start = 0;
  for (;;) {
    size_t feed = text.find('\n', start);
    size_t end = feed == std::string_view::npos ? text.size() : feed;
    size_t shown = end > start && text[end - 1] == '\r' ? end - 1 : end;
    Paragraph(text, start, shown, size, boxWidth, measure, breaks).set(lines);
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

}  // namespace

TextLayout layoutText(std::string_view text, double size, double boxWidth, double boxHeight, bool middle,
                      const Measure& measure) {
  TextLayout layout;
  layout.lines = setLines(text, size, boxWidth, measure, Breaks::Phrases);
  // A page that breaking between phrases makes too long for its box breaks between words, and if
  // that is still too long, wherever the strict rules allow.
  const auto room = std::max<size_t>(static_cast<size_t>(boxHeight / (size * kLeading) + 1e-9), 1);
  for (Breaks looser : {Breaks::Words, Breaks::Strict}) {
    if (boxHeight <= 0 || layout.lines.size() <= room) break;
    std::vector<TextLine> lines = setLines(text, size, boxWidth, measure, looser);
    if (lines.size() < layout.lines.size()) layout.lines = std::move(lines);
  }
  const double n = static_cast<double>(layout.lines.size());
  layout.lineHeight = size * kLeading;
  if (n > 1 && boxHeight > 0 && n * layout.lineHeight > boxHeight) {
    layout.lineHeight = std::max(size * kTightLeading, boxHeight / n);
  }
  if (middle) layout.top = (boxHeight - n * layout.lineHeight) / 2;
  return layout;
}

double offsetX(std::string_view text, const TextLine& line, size_t offset, double size,
               const Measure& measure) {
  offset = std::clamp(offset, line.begin, line.end);
  return measure(text.substr(line.begin, offset - line.begin), size);
}

std::string visibleText(std::string_view text) {
  std::string out(text);
  for (size_t at; (at = out.find(kJoiner)) != std::string::npos;) out.erase(at, kJoiner.size());
  return out;
}

}  // namespace frontend
