// Fills, outlines, batched quads and raster copies, each reporting the pixels it touches.
#include "frontend/common/Ink.h"

#include <cmath>

namespace frontend {

void Ink::begin() {
  counts_ = {};
  ++paints_;
  blend_ = SDL_BLENDMODE_INVALID;  // whoever drew last may have changed it
}

void Ink::touch(const SDL_FRect& r) {
  const int x0 = static_cast<int>(std::floor(r.x)) - 1, y0 = static_cast<int>(std::floor(r.y)) - 1;
  const int x1 = static_cast<int>(std::ceil(r.x + r.w)) + 1, y1 = static_cast<int>(std::ceil(r.y + r.h)) + 1;
  const SDL_Rect more{x0, y0, x1 - x0, y1 - y0};
  if (SDL_RectEmpty(&touched_)) {
    touched_ = more;
  } else {
    SDL_UnionRect(&touched_, &more, &touched_);
  }
}

void Ink::setBlend(SDL_BlendMode mode) {
  flush();  // every plain fill and outline comes after the quads queued before it
  if (mode == blend_) return;
  SDL_SetRenderDrawBlendMode(renderer_, mode);
  blend_ = mode;
}

bool Ink::plain(const SDL_FRect& r, platform::Color c) {
  if (alphaOf(c) == 0) return false;
  touch(r);
  if (measuring_) return false;
  setBlend(alphaOf(c) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), alphaOf(c));
  ++counts_.fills;
  return true;
}

void Ink::fill(const SDL_FRect& r, platform::Color c) {
  if (plain(r, c)) SDL_RenderFillRectF(renderer_, &r);
}

void Ink::fill(const SDL_Rect& r, platform::Color c) {
  const SDL_FRect at{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                     static_cast<float>(r.h)};
  if (plain(at, c)) SDL_RenderFillRect(renderer_, &r);
}

void Ink::stroke(const SDL_FRect& r, platform::Color c) {
  if (plain(r, c)) SDL_RenderDrawRectF(renderer_, &r);
}

void Ink::quad(const Picture& picture, const SDL_FRect& dst, platform::Color tint) {
  touch(dst);
  if (measuring_) return;
  if (picture.texture != batchTexture_) flush();
  batchTexture_ = picture.texture;
  const float tw = static_cast<float>(picture.textureW), th = static_cast<float>(picture.textureH);
  const float u0 = static_cast<float>(picture.src.x) / tw;
  const float v0 = static_cast<float>(picture.src.y) / th;
  const float u1 = static_cast<float>(picture.src.x + picture.src.w) / tw;
  const float v1 = static_cast<float>(picture.src.y + picture.src.h) / th;
  const SDL_Color c{redOf(tint), greenOf(tint), blueOf(tint), alphaOf(tint)};
  const int base = static_cast<int>(vertices_.size());
  vertices_.push_back({{dst.x, dst.y}, c, {u0, v0}});
  vertices_.push_back({{dst.x + dst.w, dst.y}, c, {u1, v0}});
  vertices_.push_back({{dst.x + dst.w, dst.y + dst.h}, c, {u1, v1}});
  vertices_.push_back({{dst.x, dst.y + dst.h}, c, {u0, v1}});
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
  ++counts_.quads;
}

void Ink::copyTexture(SDL_Texture* texture, bool opaque, const SDL_Rect& dst, platform::Color tint,
                      int flip) {
  if (!texture) return;
  flush();
  SDL_SetTextureBlendMode(texture, opaque && alphaOf(tint) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, redOf(tint), greenOf(tint), blueOf(tint));
  SDL_SetTextureAlphaMod(texture, alphaOf(tint));
  if (flip == 0) {
    SDL_RenderCopy(renderer_, texture, nullptr, &dst);
  } else {
    SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  ++counts_.quads;
  ++counts_.batches;
}

void Ink::copyPart(SDL_Texture* texture, const SDL_Rect& r) {
  flush();
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, texture, &r, &r);
  ++counts_.fromBackdrop;
}

void Ink::flush() {
  if (!vertices_.empty() && batchTexture_) {
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++counts_.batches;
  }
  vertices_.clear();
  indices_.clear();
  batchTexture_ = nullptr;
}

void Ink::clip(const SDL_Rect* r) {
  SDL_RenderSetClipRect(renderer_, r);
}

void Ink::clear(platform::Color c) {
  SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), 255);
  SDL_RenderClear(renderer_);
}

void Ink::ground(const SDL_Rect& r, platform::Color c) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  blend_ = SDL_BLENDMODE_NONE;
  SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), 255);
  SDL_RenderFillRect(renderer_, &r);
}

}  // namespace frontend
