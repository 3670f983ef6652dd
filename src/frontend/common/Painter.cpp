// SDL drawing of display lists: the plan of a paint, whole or in the regions that changed, over the
// painter's parts.
#include "frontend/common/Painter.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

// The stage backdrop: white over the 640 x 960 stage.
platform::DrawOp stageOp() {
  platform::DrawOp stage;
  stage.rect = {0, 0, 640, 960};
  stage.fill = Painter::kStage;
  return stage;
}

// A pixel rectangle as SDL's float rectangle.
SDL_FRect frect(const platform::Rect& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer)
    : ink_(renderer), atlas_(ink_), ellipses_(ink_, atlas_), text_(ink_, atlas_), pictures_(ink_) {}

void Painter::draw(const platform::DrawOp& op) {
  drawOp(op);
  ink_.flush();
}

void Painter::drawOp(const platform::DrawOp& op) {
  const SDL_FRect r = frect(fit_.stage.toPixels(op.rect));
  switch (op.kind) {
    case platform::DrawOp::Kind::Box:
      ink_.fill(r, op.fill);
      ink_.stroke(r, op.stroke);
      break;
    case platform::DrawOp::Kind::Ellipse:
      ellipses_.draw(r, op.fill);
      break;
    case platform::DrawOp::Kind::Text:
      text_.draw(op, r, fit_.stage.scale);
      break;
    case platform::DrawOp::Kind::Picture:
      pictures_.draw(op, r);
      break;
  }
}

void Painter::paint(const std::vector<platform::DrawOp>& ops, int width, int height) {
  paint(ops, width, height, platform::fitScreen(width, height, width, height));
}

void Painter::begin(const platform::ScreenFit& fit) {
  fit_ = fit;
  ink_.begin();
  text_.begin();
  ellipses_.trim();
}

PaintPlan Painter::plan(const std::vector<platform::DrawOp>& ops, int width, int height) const {
  PaintPlan p;
  // Nothing is drawn outside the device screen, as on the device.
  const int x0 = std::clamp(static_cast<int>(std::lround(fit_.screen.x)), 0, width);
  const int y0 = std::clamp(static_cast<int>(std::lround(fit_.screen.y)), 0, height);
  const int x1 = std::clamp(static_cast<int>(std::lround(fit_.screen.x + fit_.screen.w)), x0, width);
  const int y1 = std::clamp(static_cast<int>(std::lround(fit_.screen.y + fit_.screen.h)), y0, height);
  p.screen = {x0, y0, x1 - x0, y1 - y0};
  p.whole = x0 == 0 && y0 == 0 && p.screen.w == width && p.screen.h == height;

  // Under the screen's margin, the stage backdrop and the operations, whatever lies beneath the last
  // opaque box that covers the whole screen is hidden: it is not drawn, and that box's colour is the
  // screen's ground (a clear of the target when the screen fills it).
  const auto coversScreen = [&](const platform::DrawOp& op) {
    if (op.kind != platform::DrawOp::Kind::Box || alphaOf(op.fill) != 255) return false;
    const platform::Rect r = fit_.stage.toPixels(op.rect);
    return r.x <= p.screen.x && r.y <= p.screen.y && r.x + r.w >= p.screen.x + p.screen.w &&
           r.y + r.h >= p.screen.y + p.screen.h;
  };
  p.ground = kMargin;
  p.groundOp = ops.size();
  if (coversScreen(stageOp())) {
    p.ground = kStage;
    p.groundOp = ops.size() + 1;
  }
  for (size_t i = 0; i < ops.size(); ++i) {
    if (!coversScreen(ops[i])) continue;
    p.ground = ops[i].fill;
    p.groundOp = i;
    p.first = i + 1;
  }
  return p;
}

void Painter::drawPlanned(const std::vector<platform::DrawOp>& ops, size_t end, const PaintPlan& p,
                          const SDL_Rect* region, const std::vector<SDL_Rect>* extents) {
  SDL_Rect inScreen = p.screen;
  ink_.clip(region);
  // Under the backdrop's end, the region is as the backdrop holds it.
  const size_t from = region && !backdrop_.ops.empty() ? backdrop_.ops.size() : p.first;
  if (from > p.first) {
    if (backdrop_.runs.empty()) {
      ink_.put(*backdropTarget_, backdrop_.pixels, *region);
    } else {
      ink_.put(*backdropTarget_, backdrop_.runs, *region);
    }
    if (!SDL_IntersectRect(region, &p.screen, &inScreen)) return;
    ink_.clip(&inScreen);
    for (size_t i = from; i < end; ++i) {
      if (SDL_HasIntersection(region, &(*extents)[i - p.first])) drawOp(ops[i]);
    }
    ink_.flush();
    return;
  }
  // An empty clip would clip nothing: a region wholly outside the screen is only letterbox.
  if (region && !SDL_IntersectRect(region, &p.screen, &inScreen)) {
    ink_.ground(*region, kLetterbox);
    return;
  }
  const platform::Color under = p.whole ? p.ground : kLetterbox;
  if (region) {
    ink_.ground(*region, under);
  } else {
    ink_.clear(under);
  }
  ink_.clip(&inScreen);
  if (!p.whole) {
    ink_.fill(SDL_FRect{static_cast<float>(p.screen.x), static_cast<float>(p.screen.y),
                        static_cast<float>(p.screen.w), static_cast<float>(p.screen.h)},
              p.ground);
  }
  if (p.groundOp == ops.size()) {
    drawOp(stageOp());
  } else if (p.groundOp < ops.size()) {
    platform::DrawOp outline = ops[p.groundOp];  // the ground box's outline still shows over its fill
    outline.fill = 0;
    drawOp(outline);
  }
  for (size_t i = p.first; i < end; ++i) {
    if (region && !SDL_HasIntersection(region, &(*extents)[i - p.first])) continue;
    drawOp(ops[i]);
  }
  ink_.flush();
}

void Painter::paint(const std::vector<platform::DrawOp>& ops, int width, int height,
                    const platform::ScreenFit& fit) {
  begin(fit);
  const PaintPlan p = plan(ops, width, height);
  pictures_.setScreen(p.screen);
  pictures_.prepare(ops, p.first, fit_.stage);
  drawPlanned(ops, ops.size(), p, nullptr, nullptr);
  pictures_.trim();
}

bool Painter::backdropFor(const std::vector<platform::DrawOp>& ops, const PaintPlan& p, int width, int height,
                          const std::vector<SDL_Rect>& regions) {
  Backdrop& b = backdrop_;
  const size_t end = b.ops.size();
  if (end > p.first && end <= ops.size() &&
      std::equal(b.ops.begin() + static_cast<ptrdiff_t>(p.first), b.ops.end(),
                 ops.begin() + static_cast<ptrdiff_t>(p.first)))
    return true;
  // Made again only under a list that keeps changing from the same operation, so a screen that is
  // still changing all over (a fade, a screen sliding in) is not composed every frame; after a
  // backdrop that lasted less than a second, only after a second of that, so a layer under the
  // moving things that changes now and then costs at most one composition a second.
  constexpr int kSteadyAfterAShortOne = 30;
  if (!b.ops.empty())
    steadyNeeded_ = repaints_ - b.since < kSteadyAfterAShortOne ? kSteadyAfterAShortOne : kSteadyFrames;
  b.ops.clear();
  // Composing is a whole paint and a read back: only for a target of up to about a million pixels
  // (some 5 ms at 640 x 960; a larger window draws its regions as they are), and only on a frame that
  // draws a small part of the screen (not one where a screen comes in, which has its own work).
  constexpr int64_t kLargestBackdrop = 1 << 20;
  int64_t drawn = 0;
  for (const SDL_Rect& r : regions) drawn += static_cast<int64_t>(r.w) * r.h;
  const int64_t pixels = static_cast<int64_t>(width) * height;
  if (pixels > kLargestBackdrop || drawn * 4 > pixels) return false;
  SDL_Surface* const surface = backdropTarget_;
  if (!surface || surface->w != width || surface->h != height || surface->format->BytesPerPixel != 4 ||
      SDL_MUSTLOCK(surface) || changedThereFor_ < steadyNeeded_ || changeAt_ <= p.first ||
      changeAt_ >= ops.size())
    return false;
  // Composed on a texture of the surface's format, read back, and the texture let go.
  SDL_Texture* const canvas =
      SDL_CreateTexture(ink_.renderer(), surface->format->format, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!canvas) {
    backdropTarget_ = nullptr;  // the renderer cannot draw on one: no backdrop
    return false;
  }
  b.pixels.resize(static_cast<size_t>(width) * height);
  b.runs = {};
  SDL_Texture* const target = SDL_GetRenderTarget(ink_.renderer());
  bool read = SDL_SetRenderTarget(ink_.renderer(), canvas) == 0;
  if (read) {
    drawPlanned(ops, changeAt_, p, nullptr, nullptr);
    read = SDL_RenderReadPixels(ink_.renderer(), nullptr, surface->format->format, b.pixels.data(),
                                width * 4) == 0;
  }
  SDL_SetRenderTarget(ink_.renderer(), target);
  SDL_DestroyTexture(canvas);
  if (!read) return false;
  // Kept as runs when they take less than a quarter of the pixels (the flat art of a screen's
  // backdrop takes a few percent).
  b.runs = PixelRuns::ofFlat(b.pixels.data(), width * 4, width, height);
  if (!b.runs.empty()) std::vector<uint32_t>().swap(b.pixels);
  b.ops.assign(ops.begin(), ops.begin() + static_cast<ptrdiff_t>(changeAt_));
  b.since = repaints_;
  ++ink_.counts().backdrops;
  return true;
}

std::vector<SDL_Rect> Painter::repaint(const std::vector<platform::DrawOp>& ops, int width, int height,
                                       const platform::ScreenFit& fit) {
  begin(fit);
  const PaintPlan p = plan(ops, width, height);
  pictures_.setScreen(p.screen);
  // Each operation's extent: its drawing run with the ink only gathering where its marks go (its
  // text and caret are recorded as a drawing would).
  std::vector<SDL_Rect> extents;
  extents.reserve(ops.size() - p.first);
  for (size_t i = p.first; i < ops.size(); ++i) extents.push_back(ink_.measure([&] { drawOp(ops[i]); }));
  pictures_.prepare(ops, p.first, fit_.stage);
  // The measure recorded every text and the caret, as a whole paint would; the passes below redraw some.
  std::vector<std::vector<std::string>> texts = std::move(text_.lines());
  const std::optional<SDL_Rect> caret = text_.caret();
  std::optional<std::vector<SDL_Rect>> regions = repaint_.regions(ops, extents, width, height, fit, p);
  ++repaints_;
  const size_t change = regions ? repaint_.firstChange(ops, p) : p.first;
  changedThereFor_ = change == changeAt_ ? changedThereFor_ + 1 : 1;
  changeAt_ = change;
  if (!regions) {
    backdrop_.ops.clear();  // kept for another placement or ground
    steadyNeeded_ = kSteadyFrames;
    drawPlanned(ops, ops.size(), p, nullptr, nullptr);
    regions.emplace(1, SDL_Rect{0, 0, width, height});
  } else if (!regions->empty()) {
    backdropFor(ops, p, width, height, *regions);
    for (const SDL_Rect& r : *regions) drawPlanned(ops, ops.size(), p, &r, &extents);
  }
  text_.lines() = std::move(texts);
  text_.caret() = caret;
  repaint_.keep(ops, std::move(extents), width, height, fit, p);
  pictures_.trim();
  return std::move(*regions);
}

}  // namespace frontend
