// Greedy line filling over ICU's break opportunities, measured in stage units.
#include "frontend/common/TextLayout.h"

#include <algorithm>

#include "frontend/common/LineBreaker.h"

namespace frontend {

namespace {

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

// Appends the lines of one paragraph (text[begin, end), no line feed in it).
void layoutParagraph(std::string_view text, size_t begin, size_t end, double size, double boxWidth,
                     const Measure& measure, std::vector<TextLine>& out) {
  const std::string_view paragraph = text.substr(begin, end - begin);
  if (paragraph.empty()) {
    out.push_back({begin, begin, 0});
    return;
  }
  auto width = [&](size_t from, size_t to) { return measure(text.substr(from, to - from), size); };
  const std::vector<size_t> breaks = LineBreaker::opportunities(paragraph);
  size_t start = begin;  // the current line's first byte
  size_t i = 0;          // the next break opportunity to try
  while (start < end) {
    // The farthest opportunity whose line fits.
    size_t lineEnd = start;
    for (size_t j = i; j < breaks.size(); ++j) {
      const size_t at = begin + breaks[j];
      if (at <= start) continue;
      if (!fits(width(start, trimmed(text, start, at)), boxWidth, size)) break;
      lineEnd = at;
      i = j + 1;
    }
    if (lineEnd == start) {
      // Even the first stretch is too wide: the most whole characters of it that fit, at least one.
      size_t next = end;
      for (size_t b : breaks) {
        if (begin + b > start) {
          next = begin + b;
          break;
        }
      }
      const std::vector<size_t> chars = LineBreaker::characters(text.substr(start, next - start));
      lineEnd = start + chars.front();
      for (size_t c : chars) {
        if (!fits(width(start, start + c), boxWidth, size)) break;
        lineEnd = start + c;
      }
    }
    const size_t shown = trimmed(text, start, lineEnd);
    out.push_back({start, shown, width(start, shown)});
    start = lineEnd;
    // Blanks the line ended with at a forced break do not start the next line.
    while (start < end && blank(text[start])) ++start;
  }
}

}  // namespace

TextLayout layoutText(std::string_view text, double size, double boxWidth, double boxHeight, bool middle,
                      const Measure& measure) {
  TextLayout layout;
  size_t start = 0;
  for (;;) {
    size_t feed = text.find('\n', start);
    size_t end = feed == std::string_view::npos ? text.size() : feed;
    size_t shown = end > start && text[end - 1] == '\r' ? end - 1 : end;
    layoutParagraph(text, start, shown, size, boxWidth, measure, layout.lines);
    if (feed == std::string_view::npos) break;
    start = feed + 1;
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

}  // namespace frontend
