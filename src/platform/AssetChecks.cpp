// The asset library's cross checks, run once every file is merged (or after symbols built by code):
// frames inside the timeline, one label a frame, placed symbols that exist, unique instance and
// text-field names, and no symbol that places itself.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/AssetFormat.h"
#include "platform/Assets.h"

namespace platform {

using assets::message;
using assets::quote;

void AssetLibrary::check() const {
  for (const auto& [name, symbol] : symbols_) {
    const std::string& file = symbol.file.empty() ? source_ : symbol.file;
    const auto fail = [&](const std::string& where, const std::string& field, const std::string& what) {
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
    for (size_t i = 0; i < symbol.placements.size(); ++i) {
      const Placement& p = symbol.placements[i];
      const std::string& where = p.file.empty() ? file : p.file;
      const std::string field = p.field.empty() ? "placements[" + std::to_string(i) + "]" : p.field;
      if (!find(p.symbol)) fail(where, field + ".symbol", "unknown symbol " + quote(p.symbol));
      if (p.frames.empty()) fail(where, field + ".frames", "no frames");
      if (p.frames.last() > symbol.frames) {
        fail(where, field + ".frames", "frame " + std::to_string(p.frames.last()) + lastFrame);
      }
      if (p.name.empty()) continue;
      for (size_t j = 0; j < i; ++j) {
        const Placement& earlier = symbol.placements[j];
        if (earlier.name == p.name && earlier.frames.intersects(p.frames)) {
          const std::string earlierField =
              earlier.field.empty() ? "placements[" + std::to_string(j) + "]" : earlier.field;
          fail(where, field + ".name",
               quote(p.name) + " is already placed on one of these frames by " +
                   (earlier.file.empty() || earlier.file == where ? "" : earlier.file + " ") + earlierField);
        }
      }
    }
  }
  // A symbol placing itself, however deep, would build an endless tree.
  std::map<std::string_view, int> state;  // 1 = on the path being walked, 2 = done
  std::vector<std::string_view> path;
  const std::function<void(const Symbol&)> walk = [&](const Symbol& symbol) {
    state[symbol.name] = 1;
    path.push_back(symbol.name);
    for (size_t i = 0; i < symbol.placements.size(); ++i) {
      const Placement& p = symbol.placements[i];
      const Symbol& child = *find(p.symbol);
      const int seen = state[child.name];
      if (seen == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), child.name); it != path.end(); ++it) {
          cycle += std::string(*it) + " > ";
        }
        const std::string& file = p.file.empty() ? (symbol.file.empty() ? source_ : symbol.file) : p.file;
        const std::string field = p.field.empty() ? "placements[" + std::to_string(i) + "]" : p.field;
        throw AssetError(
            message(file, symbol.name, field + ".symbol", "places itself (" + cycle + child.name + ")"));
      }
      if (seen == 0) walk(child);
    }
    path.pop_back();
    state[symbol.name] = 2;
  };
  for (const auto& [name, symbol] : symbols_) {
    if (state[name] == 0) walk(symbol);
  }
}

}  // namespace platform
