// What a target that keeps its pixels between frames (the window's own framebuffer) shows, and the
// regions a new list must be drawn again in to bring it up to date.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Render.h"

namespace frontend {

// What a paint of a list settles before drawing: the device screen's pixels, the colour beneath
// everything (the ground) and the first operation drawn over it.
struct PaintPlan {
  SDL_Rect screen{};
  bool whole = false;  // the screen fills the target
  platform::Color ground = 0;
  size_t groundOp = 0;  // the operation whose fill is the ground: ops.size() for none, +1 the stage
  size_t first = 0;
};

// Each operation is compared with the one at its place in the last list, and only the pixels a changed
// one covered or covers are drawn again. The extents are the target pixels each operation's marks
// touch (Ink::measure), from plan.first on.
class RepaintTracker {
 public:
  // The regions of the target to draw again (within the target, merged where that adds no pixels) to bring
  // what it shows to ops; nothing when it must be painted whole: nothing is kept, or the target's size, the
  // placement or what covers the whole screen changed.
  std::optional<std::vector<SDL_Rect>> regions(const std::vector<platform::DrawOp>& ops,
                                               const std::vector<SDL_Rect>& extents, int width, int height,
                                               const platform::ScreenFit& fit, const PaintPlan& plan) const;
  // The first operation from plan.first on that differs from the kept list at its place (the end of
  // the shorter list when none does); plan.first when nothing is kept or the ground changed there.
  size_t firstChange(const std::vector<platform::DrawOp>& ops, const PaintPlan& plan) const;
  // The target now shows ops.
  void keep(const std::vector<platform::DrawOp>& ops, std::vector<SDL_Rect> extents, int width, int height,
            const platform::ScreenFit& fit, const PaintPlan& plan);
  // The target was lost or drawn over.
  void forget() { kept_.reset(); }

 private:
  struct Kept {
    std::vector<platform::DrawOp> ops;
    std::vector<SDL_Rect> extents;
    int width = 0, height = 0;
    platform::ScreenFit fit;
    PaintPlan plan;
  };
  std::optional<Kept> kept_;
};

}  // namespace frontend
