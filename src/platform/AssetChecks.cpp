// The asset library's cross checks, run once every file is merged (or after symbols built by code):
// frames inside the timeline, one label a frame, placed symbols that exist, unique instance and
// text-field names, no symbol that places itself and no symbol whose instance makes too many clips.
// The pictures' checks are in AssetPictures.cpp.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/AssetFormat.h"
#include "platform/Assets.h"

namespace platform {

using assets::message;
using assets::quote;

void AssetLibrary::check() const {
  for (const auto& [name, symbol] : symbols_) {
    const std::string& file = symbol.file.empty() ? source_ : symbol.file;
    // name is captured by an init-capture: clang 14 (the fuzz build) cannot capture a structured binding.
    const auto fail = [&, &name = name](const std::string& where, const std::string& field,
                                        const std::string& what) {
      throw AssetError(message(where, name, field, what));
    };
    const std::string lastFrame = " is beyond the last frame (" + std::to_string(symbol.frames) + ")";
    if (symbol.frames < 1) fail(file, "frames", "a symbol has at least one frame");

    std::map<int, std::string> labelOfFrame;
    for (const auto& [label, frame] : symbol.labels) {
      if (frame < 1 || frame > symbol.frames)
        fail(file, "labels." + label, "frame " + std::to_string(frame) + lastFrame);
      const auto [it, fresh] = labelOfFrame.emplace(frame, label);
      if (!fresh) {
        fail(file, "labels." + label,
             "frame " + std::to_string(frame) + " already has the label " + quote(it->second));
      }
    }
    for (size_t i = 0; i < symbol.frameLooks.size(); ++i) {
      const FrameSet& frames = symbol.frameLooks[i].first;
      if (frames.empty()) fail(file, "looks[" + std::to_string(i) + "].frames", "no frames");
      if (frames.last() > symbol.frames) {
        fail(file, "looks[" + std::to_string(i) + "].frames",
             "frame " + std::to_string(frames.last()) + lastFrame);
      }
    }
    std::set<std::string> fieldNames;
    for (size_t i = 0; i < symbol.textFields.size(); ++i) {
      if (!fieldNames.insert(symbol.textFields[i].name).second) {
        fail(file, "textFields[" + std::to_string(i) + "].name",
             quote(symbol.textFields[i].name) + " is already a text field of this symbol");
      }
    }
    // Named placements by name and first frame of each range: a range that starts before the
    // furthest end seen so far for its name overlaps that earlier range (one sort, one sweep).
    struct NamedRange {
      std::string_view name;
      int first, last;
      size_t index;
      bool operator<(const NamedRange& other) const {
        return std::tie(name, first, index) < std::tie(other.name, other.first, other.index);
      }
    };
    std::vector<NamedRange> named;
    const auto fieldOf = [](const Placement& p, size_t i) {
      return p.field.empty() ? "placements[" + std::to_string(i) + "]" : p.field;
    };
    for (size_t i = 0; i < symbol.placements.size(); ++i) {
      const Placement& p = symbol.placements[i];
      const std::string& where = p.file.empty() ? file : p.file;
      const std::string field = fieldOf(p, i);
      if (!find(p.symbol)) fail(where, field + ".symbol", "unknown symbol " + quote(p.symbol));
      if (p.frames.empty()) fail(where, field + ".frames", "no frames");
      if (p.frames.last() > symbol.frames) {
        fail(where, field + ".frames", "frame " + std::to_string(p.frames.last()) + lastFrame);
      }
      if (p.name.empty()) continue;
      for (const auto& [first, last] : p.frames.ranges()) named.push_back({p.name, first, last, i});
    }
    std::sort(named.begin(), named.end());
    for (size_t k = 0, furthest = 0; k < named.size(); ++k) {
      const bool sameName = k > 0 && named[k].name == named[furthest].name;
      if (sameName && named[k].first <= named[furthest].last && named[k].index != named[furthest].index) {
        const Placement& later = symbol.placements[std::max(named[k].index, named[furthest].index)];
        const size_t laterIndex = std::max(named[k].index, named[furthest].index);
        const size_t earlierIndex = std::min(named[k].index, named[furthest].index);
        const Placement& earlier = symbol.placements[earlierIndex];
        const std::string& where = later.file.empty() ? file : later.file;
        fail(where, fieldOf(later, laterIndex) + ".name",
             quote(later.name) + " is already placed on one of these frames by " +
                 (earlier.file.empty() || earlier.file == where ? "" : earlier.file + " ") +
                 fieldOf(earlier, earlierIndex));
      }
      if (!sameName || named[k].last > named[furthest].last) furthest = k;
    }
  }
  checkTrees();
  checkPictures();
}

// Walks every symbol's placements depth first with a stack of its own (a chain of any length costs
// no call depth): a symbol met again while it is on the path places itself, however deep, which would
// build an endless tree; and each symbol's count of clips (itself and all its placements make) is
// summed once, from the leaves up, and must stay within kMaxClipsPerSymbol.
void AssetLibrary::checkTrees() const {
  struct Walk {
    int state = 0;       // 0 = not met, 1 = on the path being walked, 2 = done
    size_t onPath = 0;   // its place on the path, while it is on it
    uint64_t clips = 1;  // itself, then the clips of each placement once walked
  };
  struct Step {
    const Symbol* symbol;
    size_t next = 0;  // the placement to walk next
  };
  std::map<std::string_view, Walk> walks;
  for (const auto& [name, symbol] : symbols_) walks.emplace_hint(walks.end(), name, Walk{});
  std::vector<Step> path;
  const auto fileOf = [this](const Symbol& symbol, const Placement* p) -> const std::string& {
    if (p && !p->file.empty()) return p->file;
    return symbol.file.empty() ? source_ : symbol.file;
  };
  const auto enter = [&](const Symbol& symbol, Walk& walk) {
    walk.state = 1;
    walk.onPath = path.size();
    path.push_back({&symbol});
  };
  for (const auto& [rootName, rootSymbol] : symbols_) {
    if (walks[rootName].state != 0) continue;
    enter(rootSymbol, walks[rootName]);
    while (!path.empty()) {
      Step& step = path.back();
      const Symbol& symbol = *step.symbol;
      Walk& walk = walks[symbol.name];
      if (step.next == symbol.placements.size()) {
        walk.state = 2;
        if (walk.clips > assets::kMaxClipsPerSymbol) {
          throw AssetError(message(fileOf(symbol, nullptr), symbol.name, "",
                                   "an instance would make " + std::to_string(walk.clips) +
                                       " clips, more than the " + std::to_string(assets::kMaxClipsPerSymbol) +
                                       " one symbol may make"));
        }
        path.pop_back();
        if (!path.empty()) {
          Walk& parent = walks[path.back().symbol->name];
          parent.clips += walk.clips;
        }
        continue;
      }
      const size_t i = step.next++;
      const Placement& p = symbol.placements[i];
      const Symbol& child = *find(p.symbol);
      Walk& childWalk = walks[child.name];
      if (childWalk.state == 1) {
        // The names on the cycle, shortened in the middle when it is long.
        constexpr size_t kShown = 4;
        std::string cycle;
        const size_t from = childWalk.onPath, count = path.size() - from;
        for (size_t k = from; k < path.size(); ++k) {
          if (count > 2 * kShown && k == from + kShown) {
            cycle += "... (" + std::to_string(count - 2 * kShown) + " more) > ";
            k = path.size() - kShown - 1;
            continue;
          }
          cycle += path[k].symbol->name + " > ";
        }
        const std::string field = p.field.empty() ? "placements[" + std::to_string(i) + "]" : p.field;
        throw AssetError(message(fileOf(symbol, &p), symbol.name, field + ".symbol",
                                 "places itself (" + cycle + child.name + ")"));
      }
      if (childWalk.state == 2) {
        // Each child's count is within the cap, so no count of the placements memory can hold
        // overflows the sum.
        walk.clips += childWalk.clips;
        continue;
      }
      enter(child, childWalk);
    }
  }
}

}  // namespace platform
