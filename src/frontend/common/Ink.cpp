// Fills, outlines, batched quads and raster copies, each reporting the pixels it touches.
#include "frontend/common/Ink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "frontend/common/SoftwareBlend.h"

namespace frontend {

namespace {

// Paints after which a mirrored texture no paint drew is let go.
constexpr uint64_t kMirrorsKeptFor = 300;
// The most pixels of a picture mirrored once (a walking figure at the largest screens): a larger one
// drawn mirrored is rare, and mirroring it would cost the frame that first shows it.
constexpr long kLargestMirrored = 256 * 256;

}  // namespace

void Ink::freeMirrors(const Mirrors& m) {
  for (SDL_Texture* t : m.by) {
    if (t) SDL_DestroyTexture(t);
  }
}

Ink::~Ink() {
  for (const auto& [texture, mirrors] : mirrors_) freeMirrors(*mirrors);
}

void Ink::begin() {
  counts_ = {};
  ++paints_;
  blend_ = SDL_BLENDMODE_INVALID;  // whoever drew last may have changed it
  if (paints_ % kMirrorsKeptFor == 0) {
    std::erase_if(mirrors_, [&](const auto& entry) {
      if (entry.second->usedIn + kMirrorsKeptFor > paints_) return false;
      freeMirrors(*entry.second);
      return true;
    });
  }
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
  const bool plainCopy = opaque && alphaOf(tint) == 255;
  // A blended copy of a mirrored picture is a copy of its mirrored texture (an unblended one is left
  // to SDL, which draws it by other steps).
  if (flip != 0 && !plainCopy) {
    if (SDL_Texture* m = mirrored(texture, flip, dst.w, dst.h)) {
      texture = m;
      flip = 0;
    }
  }
  SDL_SetTextureBlendMode(texture, plainCopy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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

bool Ink::writesRuns(Uint32 format) const {
  // Of the formats whose copy is known to be the one below.
  const auto known = [](Uint32 f) { return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_XRGB8888; };
  return surface_ && known(format) && known(surface_->format->format) && !SDL_MUSTLOCK(surface_);
}

bool Ink::write(const CopySource& from, const SDL_Rect& dst, const SDL_Rect& inked, platform::Color tint,
                int flip) {
  // Only a copy one pixel to one, whose blend SDL's is known for: an unblended one (an opaque raster
  // at full alpha), or a blended one of a raster with an alpha channel. SDL modulates a tinted copy
  // and blends a translucent one pixel by pixel (some three times slower than below), which on a
  // large window's backdrop or a walking crowd costs much of a frame, where runs take one colour a
  // run and blend only the pixels of their translucent edges; and SDL needs a texture.
  const bool plain = from.opaque && alphaOf(tint) == 255;
  const bool runs =
      from.runs && !from.runs->empty() && from.runs->width() == dst.w && from.runs->height() == dst.h;
  const bool whole = !runs && from.whole && from.whole->w == dst.w && from.whole->h == dst.h &&
                     from.whole->format->format == from.format && !SDL_MUSTLOCK(from.whole);
  if ((!runs && !whole) || !writesRuns(from.format) || (!plain && from.format != SDL_PIXELFORMAT_ARGB8888) ||
      SDL_GetRenderTarget(renderer_))
    return false;
  SDL_Rect viewport;
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetViewport(renderer_, &viewport);
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  if (viewport.x != 0 || viewport.y != 0 || viewport.w != surface_->w || viewport.h != surface_->h ||
      scaleX != 1 || scaleY != 1)
    return false;
  flush();
  SDL_RenderFlush(renderer_);  // what was drawn before comes first
  ++counts_.quads;
  ++counts_.written;
  // What shows of the inked part of dst: inside the surface and the renderer's clip.
  SDL_Rect shown{0, 0, surface_->w, surface_->h}, clip{};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&shown, &clip, &shown)) return true;
  }
  SDL_Rect at;
  if (!SDL_IntersectRect(&inked, &shown, &at) || !SDL_IntersectRect(&dst, &at, &at)) return true;
  // The part of the raster that lands there, counted from its far side where it is mirrored.
  const SDL_Rect part{flip & SDL_FLIP_HORIZONTAL ? dst.x + dst.w - at.x - at.w : at.x - dst.x,
                      flip & SDL_FLIP_VERTICAL ? dst.y + dst.h - at.y - at.h : at.y - dst.y, at.w, at.h};
  const bool tinted = tint != 0xFFFFFFFF;
  const uint32_t alpha = surface_->format->Amask;
  // A plain copy: untinted, each colour as it is, its alpha byte opaque where the target has one.
  std::optional<TintedCopy> copy;
  if (plain && tinted) copy.emplace(tint, alpha);
  const auto plainPixel = [&](uint32_t p) { return copy ? (*copy)(p) : (p & 0xFFFFFF) | alpha; };
  const TintedBlend tintedBlend(tint, alpha != 0);
  if (runs) {
    // Each run is one colour: what it makes of the target is worked out once a run.
    const auto lay = [&](auto&& span) {
      from.runs->spans(surface_->pixels, surface_->pitch, part, SDL_Point{at.x, at.y}, flip, span);
    };
    if (plain) {
      lay([&](uint32_t* to, int n, uint32_t p) { std::fill(to, to + n, plainPixel(p)); });
    } else if (!tinted) {
      lay(blendSpan);
    } else {
      lay([&](uint32_t* to, int n, uint32_t p) {
        const auto source = tintedBlend.source(p);
        for (uint32_t* end = to + n; to < end; ++to) *to = tintedBlend.over(source, *to);
      });
    }
    return true;
  }
  // From the pixels, row by row; a mirrored row is turned round first.
  std::vector<uint32_t> turned(flip & SDL_FLIP_HORIZONTAL ? static_cast<size_t>(at.w) : 0);
  for (int y = 0; y < at.h; ++y) {
    const int fromY = part.y + (flip & SDL_FLIP_VERTICAL ? at.h - 1 - y : y);
    const uint32_t* source =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.whole->pixels) +
                                          static_cast<ptrdiff_t>(fromY) * from.whole->pitch) +
        part.x;
    if (!turned.empty()) {
      std::reverse_copy(source, source + at.w, turned.begin());
      source = turned.data();
    }
    uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) +
                                               static_cast<ptrdiff_t>(at.y + y) * surface_->pitch) +
                   at.x;
    if (plain) {
      std::transform(source, source + at.w, to, plainPixel);
    } else if (!tinted) {
      blendRow(to, source, at.w);
    } else {
      for (int x = 0; x < at.w; ++x) to[x] = tintedBlend.over(tintedBlend.source(source[x]), to[x]);
    }
  }
  return true;
}

SDL_Texture* Ink::mirrored(SDL_Texture* texture, int flip, int dstW, int dstH) {
  auto at = mirrors_.find(texture);
  if (at != mirrors_.end() && SDL_GetTextureUserData(texture) != at->second.get()) {
    freeMirrors(*at->second);  // that texture went, and this one took its address
    mirrors_.erase(at);
    at = mirrors_.end();
  }
  if (at == mirrors_.end()) {
    at = mirrors_.emplace(texture, std::make_unique<Mirrors>()).first;
    SDL_SetTextureUserData(texture, at->second.get());
  }
  Mirrors& m = *at->second;
  m.usedIn = paints_;
  Uint32 format = 0;
  int w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0 || w != dstW || h != dstH ||
      SDL_BYTESPERPIXEL(format) != 4 || w <= 0 || h <= 0 || static_cast<long>(w) * h > kLargestMirrored)
    return nullptr;
  SDL_Texture*& made = m.by[flip & 3];
  if (made) return made;
  // The texture's pixels, copied unblended onto a target of its own and read back.
  SDL_Texture* scratch = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!scratch) return nullptr;
  std::vector<Uint32> pixels(static_cast<size_t>(w) * h);
  SDL_Texture* const target = SDL_GetRenderTarget(renderer_);
  bool read = SDL_SetRenderTarget(renderer_, scratch) == 0;
  if (read) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    read = SDL_RenderCopy(renderer_, texture, nullptr, nullptr) == 0 &&
           SDL_RenderReadPixels(renderer_, nullptr, format, pixels.data(), w * 4) == 0;
  }
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, clip_ ? &*clip_ : nullptr);  // a change of target drops the clip
  SDL_DestroyTexture(scratch);
  if (!read) return nullptr;
  for (int y = 0; y < h; ++y) {
    Uint32* row = pixels.data() + static_cast<size_t>(y) * w;
    if (flip & SDL_FLIP_HORIZONTAL) std::reverse(row, row + w);
  }
  if (flip & SDL_FLIP_VERTICAL) {
    for (int y = 0; y < h / 2; ++y) {
      std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(y) * w,
                       pixels.begin() + static_cast<ptrdiff_t>(y + 1) * w,
                       pixels.begin() + static_cast<ptrdiff_t>(h - 1 - y) * w);
    }
  }
  made = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
  if (made && SDL_UpdateTexture(made, nullptr, pixels.data(), w * 4) != 0) {
    SDL_DestroyTexture(made);
    made = nullptr;
  }
  return made;
}

void Ink::put(SDL_Surface& target, const std::vector<uint32_t>& pixels, const SDL_Rect& r) {
  flush();
  SDL_RenderFlush(renderer_);
  auto* rows = static_cast<uint8_t*>(target.pixels);
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::memcpy(rows + static_cast<ptrdiff_t>(y) * target.pitch + static_cast<ptrdiff_t>(r.x) * 4,
                pixels.data() + static_cast<size_t>(y) * target.w + r.x, static_cast<size_t>(r.w) * 4);
  }
  ++counts_.fromBackdrop;
}

void Ink::put(SDL_Surface& target, const PixelRuns& runs, const SDL_Rect& r) {
  flush();
  SDL_RenderFlush(renderer_);
  runs.put(target.pixels, target.pitch, r);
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
  clip_ = r ? std::optional<SDL_Rect>(*r) : std::nullopt;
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
