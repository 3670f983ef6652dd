// The regions a repaint draws again: what changed operations covered before and cover now.
#include "frontend/common/RepaintTracker.h"

#include <algorithm>

namespace frontend {

namespace {

long area(const SDL_Rect& r) {
  return static_cast<long>(r.w) * r.h;
}

// Rectangles merged where a merge costs no more pixels than drawing both (one much inside another,
// or two that overlap most of their size): two customers side by side stay two rectangles, not the
// box around them. Past kMostRegions, the pairs whose union adds the fewest pixels are merged; a
// change of far more (a screen changing everywhere) is drawn as the union of all.
std::vector<SDL_Rect> mergeRegions(std::vector<SDL_Rect> rects) {
  constexpr size_t kMostRegions = 32;
  if (rects.size() > 2 * kMostRegions) {
    SDL_Rect all = rects[0];
    for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
    rects.assign(1, all);
  }
  while (rects.size() > 1) {
    size_t bi = 0, bj = 0;
    long best = 0;
    bool found = false;
    for (size_t i = 0; i < rects.size() && !(found && best <= 0); ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        SDL_Rect u;
        SDL_UnionRect(&rects[i], &rects[j], &u);
        const long extra = area(u) - area(rects[i]) - area(rects[j]);
        if (found && extra >= best) continue;
        found = true;
        best = extra;
        bi = i;
        bj = j;
        if (best <= 0) break;
      }
    }
    if (best > 0 && rects.size() <= kMostRegions) break;
    SDL_UnionRect(&rects[bi], &rects[bj], &rects[bi]);
    rects.erase(rects.begin() + static_cast<ptrdiff_t>(bj));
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

size_t RepaintTracker::firstChange(const std::vector<platform::DrawOp>& ops, const PaintPlan& p) const {
  if (!kept_ || kept_->plan.first != p.first) return p.first;
  size_t i = p.first;
  while (i < ops.size() && i < kept_->ops.size() && ops[i] == kept_->ops[i]) ++i;
  return i;
}

void RepaintTracker::keep(const std::vector<platform::DrawOp>& ops, std::vector<SDL_Rect> extents, int width,
                          int height, const platform::ScreenFit& fit, const PaintPlan& plan) {
  kept_ = Kept{ops, std::move(extents), width, height, fit, plan};
}

}  // namespace frontend
