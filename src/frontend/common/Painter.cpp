// SDL drawing of display lists: boxes, ellipses and laid-out, aligned Japanese text.
#include "frontend/common/Painter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace frontend {

namespace {

// The channels of an ARGB colour.
uint8_t alphaOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 24);
}
uint8_t redOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 16);
}
uint8_t greenOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 8);
}
uint8_t blueOf(platform::Color c) {
  return static_cast<uint8_t>(c);
}

// A pixel rectangle as SDL's float rectangle.
SDL_FRect frect(const platform::Rect& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
  for (auto& [key, cached] : textCache_) SDL_DestroyTexture(cached.texture);
}

void Painter::trimCaches() {
  if (textCache_.size() >= 512) {
    for (auto& [key, cached] : textCache_) SDL_DestroyTexture(cached.texture);
    textCache_.clear();
  }
  if (layouts_.size() >= 512) layouts_.clear();
}

SDL_Texture* Painter::texture(const FontSet::Run& run, int px, int& w, int& h) {
  auto key = std::make_tuple(run.text, run.face, px);
  auto it = textCache_.find(key);
  if (it == textCache_.end()) {
    TTF_Font* f = fonts_.font(run.face, px);
    if (!f) return nullptr;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, run.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    Cached cached{texture, surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    it = textCache_.emplace(key, cached).first;
  }
  w = it->second.w;
  h = it->second.h;
  return it->second.texture;
}

const TextLayout& Painter::layout(const std::string& text, const platform::DrawOp& op) {
  auto key = std::make_tuple(text, op.size, op.rect.w, op.rect.h, op.middle);
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    Measure measure = [this](std::string_view t, double size) { return fonts_.measure(t, size); };
    it = layouts_.emplace(key, layoutText(text, op.size, op.rect.w, op.rect.h, op.middle, measure)).first;
  }
  return it->second;
}

void Painter::fillRect(const SDL_FRect& r, platform::Color c) {
  if (alphaOf(c) == 0) return;
  SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), alphaOf(c));
  SDL_RenderFillRectF(renderer_, &r);
}

void Painter::strokeRect(const SDL_FRect& r, platform::Color c) {
  if (alphaOf(c) == 0) return;
  SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), alphaOf(c));
  SDL_RenderDrawRectF(renderer_, &r);
}

void Painter::fillEllipse(const SDL_FRect& r, platform::Color c) {
  if (alphaOf(c) == 0 || r.w <= 0 || r.h <= 0) return;
  SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), alphaOf(c));
  // One span per pixel row, the width of the ellipse at that row's centre.
  const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, rx = r.w / 2, ry = r.h / 2;
  for (double y = std::floor(r.y); y < r.y + r.h; y += 1) {
    double dy = (y + 0.5 - cy) / ry;
    if (dy * dy > 1) continue;
    double half = rx * std::sqrt(1 - dy * dy);
    SDL_FRect span{static_cast<float>(cx - half), static_cast<float>(y), static_cast<float>(2 * half), 1};
    SDL_RenderFillRectF(renderer_, &span);
  }
}

void Painter::text(const platform::DrawOp& op, const SDL_FRect& r) {
  if (alphaOf(op.fill) == 0 || (op.text.empty() && op.composition.empty() && !op.caret)) return;
  const std::string full = op.text + op.composition;
  const TextLayout& laid = layout(full, op);
  std::vector<std::string>& record = lines_.emplace_back();
  for (const TextLine& l : laid.lines) record.push_back(full.substr(l.begin, l.end - l.begin));

  const double scale = fit_.stage.scale;
  const int px = static_cast<int>(std::lround(op.size * scale));
  if (px < 2) return;
  TTF_Font* primary = fonts_.font(0, px);
  if (!primary) return;
  const double lineHeight = laid.lineHeight * scale;
  const int fontHeight = TTF_FontHeight(primary);
  Measure measure = [this](std::string_view t, double size) { return fonts_.measure(t, size); };
  const size_t composing = op.text.size();  // where the composition begins
  for (size_t i = 0; i < laid.lines.size(); ++i) {
    const TextLine& l = laid.lines[i];
    const double top = r.y + (laid.top + static_cast<double>(i) * laid.lineHeight) * scale;
    // Half the leading above the glyphs, half below; every face sits on the primary face's baseline.
    const double glyphTop = top + (lineHeight - fontHeight) / 2;
    const double baseline = glyphTop + TTF_FontAscent(primary);
    // The runs of the line, rendered, then placed by their total width.
    struct Piece {
      SDL_Texture* texture;
      int w, h, ascent;
    };
    std::vector<Piece> pieces;
    int width = 0;
    for (const FontSet::Run& run : fonts_.runs(std::string_view(full).substr(l.begin, l.end - l.begin))) {
      int w = 0, h = 0;
      SDL_Texture* t = texture(run, px, w, h);
      if (!t) continue;
      pieces.push_back({t, w, h, TTF_FontAscent(fonts_.font(run.face, px))});
      width += w;
    }
    double x = r.x;
    if (op.align == "center") x = r.x + (r.w - width) / 2;
    if (op.align == "right") x = r.x + r.w - width;
    const double lineX = x;
    for (const Piece& p : pieces) {
      SDL_SetTextureColorMod(p.texture, redOf(op.fill), greenOf(op.fill), blueOf(op.fill));
      SDL_SetTextureAlphaMod(p.texture, alphaOf(op.fill));
      SDL_FRect dst{static_cast<float>(x), static_cast<float>(baseline - p.ascent), static_cast<float>(p.w),
                    static_cast<float>(p.h)};
      SDL_RenderCopyF(renderer_, p.texture, nullptr, &dst);
      x += p.w;
    }
    // The text being composed is underlined, as input methods show it.
    if (!op.composition.empty() && l.end > composing) {
      const double from = lineX + offsetX(full, l, std::max(composing, l.begin), op.size, measure) * scale;
      const double to = lineX + offsetX(full, l, l.end, op.size, measure) * scale;
      const float thick = static_cast<float>(std::max(1.0, std::round(px / 16.0)));
      fillRect({static_cast<float>(from), static_cast<float>(glyphTop + fontHeight) - thick,
                static_cast<float>(to - from), thick},
               op.fill);
    }
    // The caret after the last character, on the last line.
    if (op.caret && i + 1 == laid.lines.size()) {
      // A small gap keeps it clear of the last glyph.
      const double at =
          lineX + offsetX(full, l, l.end, op.size, measure) * scale + (l.end > l.begin ? px / 16.0 : 0);
      SDL_Rect caret{static_cast<int>(std::lround(at)), static_cast<int>(std::lround(glyphTop)),
                     std::max(1, static_cast<int>(std::lround(px / 14.0))), fontHeight};
      SDL_SetRenderDrawColor(renderer_, redOf(op.fill), greenOf(op.fill), blueOf(op.fill), alphaOf(op.fill));
      SDL_RenderFillRect(renderer_, &caret);
      caret_ = caret;
    }
  }
}

void Painter::draw(const platform::DrawOp& op) {
  const SDL_FRect r = frect(fit_.stage.toPixels(op.rect));
  switch (op.kind) {
    case platform::DrawOp::Kind::Box:
      fillRect(r, op.fill);
      strokeRect(r, op.stroke);
      break;
    case platform::DrawOp::Kind::Ellipse:
      fillEllipse(r, op.fill);
      break;
    case platform::DrawOp::Kind::Text:
      text(op, r);
      break;
  }
}

void Painter::paint(const std::vector<platform::DrawOp>& ops, int width, int height) {
  paint(ops, width, height, platform::fitScreen(width, height, width, height));
}

void Painter::paint(const std::vector<platform::DrawOp>& ops, int width, int height,
                    const platform::ScreenFit& fit) {
  fit_ = fit;
  lines_.clear();
  caret_.reset();
  trimCaches();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, redOf(kLetterbox), greenOf(kLetterbox), blueOf(kLetterbox), 255);
  SDL_RenderClear(renderer_);
  // Nothing is drawn outside the device screen, as on the device.
  const int x0 = std::clamp(static_cast<int>(std::lround(fit.screen.x)), 0, width);
  const int y0 = std::clamp(static_cast<int>(std::lround(fit.screen.y)), 0, height);
  const int x1 = std::clamp(static_cast<int>(std::lround(fit.screen.x + fit.screen.w)), x0, width);
  const int y1 = std::clamp(static_cast<int>(std::lround(fit.screen.y + fit.screen.h)), y0, height);
  const SDL_Rect screen{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderSetClipRect(renderer_, &screen);
  fillRect(SDL_FRect{static_cast<float>(screen.x), static_cast<float>(screen.y), static_cast<float>(screen.w),
                     static_cast<float>(screen.h)},
           kMargin);
  platform::DrawOp stage;
  stage.rect = {0, 0, 640, 960};
  stage.fill = kStage;
  draw(stage);
  for (const platform::DrawOp& op : ops) draw(op);
}

}  // namespace frontend
