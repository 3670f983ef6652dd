// Frame sets: the "1-4,7,game" notation of placements and looks, parsed into sorted, merged ranges.
#include <algorithm>
#include <charconv>

#include "platform/AssetFormat.h"
#include "platform/Assets.h"

namespace platform {

namespace {

using assets::kMaxFrame;

// The text without the spaces and tabs around it.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One end of a range: a frame number from 1, or a label; 0 when it is neither, -1 when it is
// a number below 1. Text longer than a label may be is neither, and is not even scanned: an item is
// cut at each of its dashes in turn, so scanning long ends would make its reading quadratic.
int frameOfItem(std::string_view item, const std::function<int(std::string_view)>& labelFrame) {
  if (item.empty() || item.size() > assets::kMaxLabelBytes) return 0;
  if (std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (ec != std::errc() || end != item.data() + item.size() || value > kMaxFrame) return 0;
    return value < 1 ? -1 : value;
  }
  return labelFrame ? std::max(0, labelFrame(item)) : 0;
}

}  // namespace

// Parses a comma list of frames, ranges and labels into sorted, merged ranges.
FrameSet FrameSet::parse(std::string_view text, const std::function<int(std::string_view)>& labelFrame) {
  FrameSet set;
  if (trim(text).empty()) throw std::invalid_argument("no frames given");
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = trim(text.substr(start, comma - start));
    start = comma + 1;
    std::string quoted(1, '"');
    quoted.append(item).push_back('"');
    if (item.empty()) throw std::invalid_argument("an empty item in the list");
    // A whole label first (labels may hold '-'), then a single frame, then each '-' as a range.
    int single = labelFrame && item.size() <= assets::kMaxLabelBytes ? labelFrame(item) : 0;
    if (single <= 0) single = frameOfItem(item, nullptr);
    if (single == -1) throw std::invalid_argument(quoted + ": frames count from 1");
    if (single > 0) {
      set.ranges_.emplace_back(single, single);
      continue;
    }
    bool found = false;
    for (size_t dash = item.find('-'); dash != std::string_view::npos; dash = item.find('-', dash + 1)) {
      const int from = frameOfItem(trim(item.substr(0, dash)), labelFrame);
      const int to = frameOfItem(trim(item.substr(dash + 1)), labelFrame);
      if (from == -1 || to == -1) throw std::invalid_argument(quoted + ": frames count from 1");
      if (from == 0 || to == 0) continue;
      if (to < from) throw std::invalid_argument(quoted + ": the range runs backwards");
      set.ranges_.emplace_back(from, to);
      found = true;
      break;
    }
    if (!found) {
      if (!item.empty() && item.front() == '-') throw std::invalid_argument(quoted + ": frames count from 1");
      throw std::invalid_argument(quoted + (labelFrame
                                                ? ": not a frame number, a range or a label of the clip"
                                                : ": not a frame number or a range"));
    }
  }
  std::sort(set.ranges_.begin(), set.ranges_.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& range : set.ranges_) {
    if (!merged.empty() && range.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  set.ranges_ = std::move(merged);
  return set;
}

// The frames first to last; empty when last < first.
FrameSet FrameSet::range(int first, int last) {
  FrameSet set;
  if (first <= last) set.ranges_.emplace_back(first, last);
  return set;
}

// True when frame lies in one of the ranges.
bool FrameSet::contains(int frame) const {
  for (const auto& [from, to] : ranges_) {
    if (frame < from) return false;
    if (frame <= to) return true;
  }
  return false;
}

// True when some frame lies in both sets.
bool FrameSet::intersects(const FrameSet& other) const {
  auto a = ranges_.begin();
  auto b = other.ranges_.begin();
  while (a != ranges_.end() && b != other.ranges_.end()) {
    if (a->second < b->first) {
      ++a;
    } else if (b->second < a->first) {
      ++b;
    } else {
      return true;
    }
  }
  return false;
}

// The highest frame, 0 when empty.
int FrameSet::last() const {
  return ranges_.empty() ? 0 : ranges_.back().second;
}

// The lowest frame, 0 when empty.
int FrameSet::first() const {
  return ranges_.empty() ? 0 : ranges_.front().first;
}

// Writes the ranges back in the file's notation.
std::string FrameSet::toString() const {
  std::string text;
  for (const auto& [from, to] : ranges_) {
    if (!text.empty()) text += ',';
    text += std::to_string(from);
    if (to != from) text += '-' + std::to_string(to);
  }
  return text;
}

}  // namespace platform
