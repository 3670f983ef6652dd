// SDL drawing of display lists: boxes, ellipses and wrapped, aligned Japanese text.
#include "frontend/common/Painter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "frontend/common/FontLocator.h"
#include "platform/Utf8.h"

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

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer), fontPath_(FontLocator::japaneseFont()) {
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
  for (auto& [key, cached] : textCache_) SDL_DestroyTexture(cached.texture);
  for (auto& [px, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* Painter::font(int px) {
  px = std::clamp(px, 4, 400);
  auto it = fonts_.find(px);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), px);
  if (!f) throw std::runtime_error("cannot open font " + fontPath_ + ": " + TTF_GetError());
  fonts_[px] = f;
  return f;
}

void Painter::trimCache() {
  if (textCache_.size() < 512) return;
  for (auto& [key, cached] : textCache_) SDL_DestroyTexture(cached.texture);
  textCache_.clear();
}

SDL_Texture* Painter::line(const std::string& text, int px, int& w, int& h) {
  auto key = std::make_pair(text, px);
  auto it = textCache_.find(key);
  if (it == textCache_.end()) {
    trimCache();
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font(px), text.c_str(), SDL_Color{255, 255, 255, 255});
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

std::vector<std::string> Painter::wrap(const std::string& text, TTF_Font* f, double maxWidth) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    // Break between characters (Japanese has no spaces): the longest prefix that fits, at least one.
    std::string current;
    for (char32_t cp : platform::utf8::decode(paragraph)) {
      std::string tried = current;
      platform::utf8::append(tried, cp);
      int w = 0;
      TTF_SizeUTF8(f, tried.c_str(), &w, nullptr);
      if (maxWidth > 0 && w > maxWidth && !current.empty()) {
        lines.push_back(current);
        current.clear();
        platform::utf8::append(current, cp);
      } else {
        current = std::move(tried);
      }
    }
    lines.push_back(current);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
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
  if (alphaOf(op.fill) == 0 || op.text.empty()) return;
  const int px = static_cast<int>(std::lround(op.size * viewport_.scale));
  if (px < 2) return;
  TTF_Font* f = font(px);
  std::vector<std::string> lines = wrap(op.text, f, r.w);
  const int skip = TTF_FontLineSkip(f);
  double y = r.y;
  if (op.middle) y = r.y + (r.h - skip * static_cast<double>(lines.size())) / 2;
  for (const std::string& l : lines) {
    if (!l.empty()) {
      int w = 0, h = 0;
      SDL_Texture* texture = line(l, px, w, h);
      if (texture) {
        double x = r.x;
        if (op.align == "center") x = r.x + (r.w - w) / 2;
        if (op.align == "right") x = r.x + r.w - w;
        SDL_SetTextureColorMod(texture, redOf(op.fill), greenOf(op.fill), blueOf(op.fill));
        SDL_SetTextureAlphaMod(texture, alphaOf(op.fill));
        SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                      static_cast<float>(h)};
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
      }
    }
    y += skip;
  }
}

void Painter::draw(const platform::DrawOp& op) {
  const platform::Viewport& v = viewport_;
  SDL_FRect r{static_cast<float>(v.offsetX + op.rect.x * v.scale),
              static_cast<float>(v.offsetY + op.rect.y * v.scale), static_cast<float>(op.rect.w * v.scale),
              static_cast<float>(op.rect.h * v.scale)};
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
  viewport_ = platform::showAll(width, height);
  SDL_SetRenderDrawColor(renderer_, redOf(kMargin), greenOf(kMargin), blueOf(kMargin), 255);
  SDL_RenderClear(renderer_);
  platform::DrawOp stage;
  stage.rect = {0, 0, 640, 960};
  stage.fill = kStage;
  draw(stage);
  for (const platform::DrawOp& op : ops) draw(op);
}

}  // namespace frontend
