// The regions a repaint draws again: what changed operations covered before and cover now.
#include "frontend/common/RepaintTracker.h"

#include <algorithm>

namespace frontend {

namespace {

// Rectangles merged until none overlaps or touches another; many small ones become their union.
std::vector<SDL_Rect> mergeRegions(std::vector<SDL_Rect> rects) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const SDL_Rect a{rects[i].x - 1, rects[i].y - 1, rects[i].w + 2, rects[i].h + 2};
        if (!SDL_HasIntersection(&a, &rects[j])) continue;
        SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
        rects.erase(rects.begin() + static_cast<ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
  // Each region is a pass over the list; past a handful one pass over their union is cheaper.
  if (rects.size() > 12) {
    SDL_Rect all = rects[0];
    for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
    rects.assign(1, all);
  }
  return rects;
}

}  // namespace

std::optional<std::vector<SDL_Rect>> RepaintTracker::regions(const std::vector<platform::DrawOp>& ops,
                                                             const std::vector<SDL_Rect>& extents, int width,
                                                             int height, const platform::ScreenFit& fit,
                                                             const PaintPlan& p) const {
  const bool samePlace =
      kept_ && kept_->width == width && kept_->height == height && kept_->fit.screen.x == fit.screen.x &&
      kept_->fit.screen.y == fit.screen.y && kept_->fit.screen.w == fit.screen.w &&
      kept_->fit.screen.h == fit.screen.h && kept_->fit.stage.scale == fit.stage.scale &&
      kept_->fit.stage.offsetX == fit.stage.offsetX && kept_->fit.stage.offsetY == fit.stage.offsetY;
  // How the ground was chosen: -1 by nothing, -2 by the stage backdrop, else by that operation.
  const auto groundBy = [](const PaintPlan& q, size_t n) {
    return q.groundOp >= n ? -1 - static_cast<std::ptrdiff_t>(q.groundOp - n)
                           : static_cast<std::ptrdiff_t>(q.groundOp);
  };
  const bool sameGround = samePlace && kept_->plan.ground == p.ground && kept_->plan.first == p.first &&
                          groundBy(kept_->plan, kept_->ops.size()) == groundBy(p, ops.size()) &&
                          (p.groundOp >= ops.size() || kept_->ops[p.groundOp] == ops[p.groundOp]);
  if (!sameGround) return std::nullopt;
  // Operation i of the old list and of the new are compared in place: a pixel no changed operation
  // covers, before or now, is drawn over by the same operations in the same order.
  const SDL_Rect target{0, 0, width, height};
  std::vector<SDL_Rect> changed;
  const auto add = [&](const SDL_Rect& r) {
    SDL_Rect in;
    if (SDL_IntersectRect(&r, &target, &in)) changed.push_back(in);
  };
  const std::vector<platform::DrawOp>& old = kept_->ops;
  for (size_t i = p.first; i < std::max(ops.size(), old.size()); ++i) {
    if (i < ops.size() && i < old.size() && ops[i] == old[i]) continue;
    if (i < old.size()) add(kept_->extents[i - p.first]);
    if (i < ops.size()) add(extents[i - p.first]);
  }
  return mergeRegions(std::move(changed));
}

void RepaintTracker::keep(const std::vector<platform::DrawOp>& ops, std::vector<SDL_Rect> extents, int width,
                          int height, const platform::ScreenFit& fit, const PaintPlan& plan) {
  kept_ = Kept{ops, std::move(extents), width, height, fit, plan};
}

}  // namespace frontend
