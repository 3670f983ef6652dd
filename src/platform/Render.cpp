// Flattens the visible clip tree into draw operations in stage units, and places the stage in a
// window "show all".
#include "platform/Render.h"

#include <algorithm>
#include <cmath>

#include "platform/Stage.h"

namespace platform {

namespace {

using Place = StagePlace;

// One channel through a multiplier and an offset (offsets in 0..255 units), clamped.
uint32_t channel(uint32_t value, double mult, double offset) {
  double v = value * mult + offset;
  return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
}

// A colour drawn with a colour transform.
Color tint(Color c, const ColorTransform& t) {
  uint32_t a = channel((c >> 24) & 0xFF, t.a, 0);
  uint32_t r = channel((c >> 16) & 0xFF, t.r, t.rOffset);
  uint32_t g = channel((c >> 8) & 0xFF, t.g, t.gOffset);
  uint32_t b = channel(c & 0xFF, t.b, t.bOffset);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A rectangle of a clip's own units in stage units (flips make the size positive).
Rect toStage(const Place& at, double x, double y, double w, double h) {
  double x0 = at.x + x * at.sx, x1 = at.x + (x + w) * at.sx;
  double y0 = at.y + y * at.sy, y1 = at.y + (y + h) * at.sy;
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// The picture op of a look at a place (look has a box and a picture).
DrawOp pictureOp(const AssetLibrary& assets, const Look& look, const Place& at, Color fill) {
  DrawOp op;
  op.kind = DrawOp::Kind::Picture;
  op.rect = toStage(at, look.x, look.y, look.w, look.h);
  op.fill = fill;
  op.picture = assets.picturePath(look.picture);
  op.flipX = at.sx < 0;
  op.flipY = at.sy < 0;
  return op;
}

// The colour transform of a child, given its container's as drawn.
ColorTransform combine(const Clip& clip, const ColorTransform& outer) {
  ColorTransform t = clip.colorTransform;
  t.a *= clip.alpha;
  t.rOffset = t.rOffset * outer.r + outer.rOffset;
  t.gOffset = t.gOffset * outer.g + outer.gOffset;
  t.bOffset = t.bOffset * outer.b + outer.bOffset;
  t.r *= outer.r;
  t.g *= outer.g;
  t.b *= outer.b;
  t.a *= outer.a;
  return t;
}

// Appends a clip's own look, its text fields and then its children, back to front.
void emit(const Clip& clip, const Place& outer, const ColorTransform& outerColor, const TextField* focused,
          std::vector<DrawOp>& out) {
  if (!clip.visible) return;
  const Place at = outer.within(clip.x, clip.y, clip.scaleX, clip.scaleY);
  const ColorTransform color = combine(clip, outerColor);
  if (color.a <= 0) return;  // fully transparent: nothing of it or its children shows
  const double textScale = std::fabs(at.sy);

  const Look& look = clip.symbol().lookAt(clip.currentFrame());
  if (look.hasBox && !look.picture.empty()) {
    // The picture fills the box in place of its shape, mirrored where the scale on the way is.
    out.push_back(pictureOp(clip.stage().assets(), look, at, tint(0xFFFFFFFF, color)));
  } else if (look.hasBox && ((look.fill >> 24) != 0 || (look.stroke >> 24) != 0)) {
    DrawOp op;
    op.kind = look.shape == "ellipse" ? DrawOp::Kind::Ellipse : DrawOp::Kind::Box;
    op.rect = toStage(at, look.x, look.y, look.w, look.h);
    op.fill = tint(look.fill, color);
    op.stroke = tint(look.stroke, color);
    out.push_back(std::move(op));
  }
  if (!look.caption.empty()) {
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.rect = toStage(at, look.x, look.y, look.w, look.h);
    op.fill = tint(look.captionColor, color);
    op.text = look.caption;
    op.size = look.captionSize * textScale;
    op.align = "center";
    op.middle = true;
    out.push_back(std::move(op));
  }
  for (const TextField& field : clip.textFields()) {
    if (!field.visible) continue;
    const TextFieldDef& d = field.def();
    if (field.isInput()) {
      // Input fields carry a background so the player sees where to type; the focused one is marked.
      DrawOp box;
      box.rect = toStage(at, d.x, d.y, d.w, d.h);
      box.fill = tint(0xFFFFFFFF, color);
      box.stroke = tint(&field == focused ? 0xFF2060E0 : 0xFF808080, color);
      out.push_back(std::move(box));
    }
    // The focused field draws even when empty: its caret shows where the typing goes.
    const bool caret = field.isInput() && &field == focused;
    if ((field.text.empty() || field.shown == 0) && !caret) continue;
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.rect = toStage(at, d.x, d.y, d.w, d.h);
    op.fill = tint(d.color, color);
    op.text = field.text;
    op.size = d.size * textScale;
    op.align = d.align;
    op.middle = !d.multiline;  // a one-line field holds its line in the middle of its box
    op.caret = caret;
    if (field.shown < field.text.size()) op.shown = field.shown;
    out.push_back(std::move(op));
  }
  for (int i = 0; i < clip.numChildren(); ++i) emit(*clip.childAt(i), at, color, focused, out);
}

}  // namespace

StagePlace stagePlace(const Clip& clip) {
  std::vector<const Clip*> chain;
  for (const Clip* c = &clip; c != nullptr; c = c->parent()) chain.push_back(c);
  Place at;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    at = at.within((*it)->x, (*it)->y, (*it)->scaleX, (*it)->scaleY);
  return at;
}

void framePictures(const AssetLibrary& assets, const Symbol& symbol, int frame, const StagePlace& at,
                   std::vector<DrawOp>& out) {
  const Look& look = symbol.lookAt(frame);
  if (look.hasBox && !look.picture.empty()) out.push_back(pictureOp(assets, look, at, 0xFFFFFFFF));
  for (const Placement& p : symbol.placements) {
    if (!p.frames.contains(frame) || !p.visible || p.alpha <= 0) continue;
    const Symbol* child = assets.find(p.symbol);
    if (child != nullptr) framePictures(assets, *child, 1, at.within(p.x, p.y, p.scaleX, p.scaleY), out);
  }
}

void buildDisplayList(const Clip& root, std::vector<DrawOp>& out) {
  const TextField* focused = nullptr;
  if (!root.discarded()) focused = root.stage().focusedField();
  emit(root, Place{}, ColorTransform{}, focused, out);
}

Rect ScreenFit::visibleStage() const {
  const Point a = stage.toStage(screen.x, screen.y);
  const Point b = stage.toStage(screen.x + screen.w, screen.y + screen.h);
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

ScreenFit fitScreen(double windowW, double windowH, double screenW, double screenH) {
  ScreenFit fit;
  const Viewport s = showAll(windowW, windowH, screenW, screenH);
  fit.screen = {s.offsetX, s.offsetY, screenW * s.scale, screenH * s.scale};
  fit.stage = showAll(fit.screen.w, fit.screen.h);
  fit.stage.offsetX += fit.screen.x;
  fit.stage.offsetY += fit.screen.y;
  return fit;
}

Viewport showAll(double windowW, double windowH, double stageW, double stageH) {
  Viewport v;
  if (windowW <= 0 || windowH <= 0 || stageW <= 0 || stageH <= 0) return v;
  v.scale = std::min(windowW / stageW, windowH / stageH);
  v.offsetX = (windowW - stageW * v.scale) / 2;
  v.offsetY = (windowH - stageH * v.scale) / 2;
  return v;
}

}  // namespace platform
