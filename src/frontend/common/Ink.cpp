// Fills, outlines, batched quads and raster copies, each reporting the pixels it touches.
#include "frontend/common/Ink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// How SDL's software renderer (2.26) copies a pixel p of a raster with an alpha channel onto a target
// pixel d, blended. Untinted: a transparent pixel leaves the target as it is and an opaque one
// replaces it (its alpha byte too); the rest take each byte s * a / 256 + d * (255 - a) / 256, each
// part rounded down, the alpha byte's s being 255. Two bytes are worked at once, each in sixteen
// bits of its own (a product of two bytes fits them).
inline uint32_t blended(uint32_t p, uint32_t d) {
  const uint32_t a = p >> 24;
  if (a == 0) return d;
  if (a == 255) return p;
  const uint32_t keep = 255 - a;
  const uint32_t source =
      ((((p & 0xFF00FF) * a) >> 8) & 0xFF00FF) | ((((p >> 8) & 0xFF) * a) & 0xFF00) | ((255 * a) >> 8) << 24;
  return source + ((((d & 0xFF00FF) * keep) >> 8) & 0xFF00FF) + (((d >> 8) & 0xFF00FF) * keep & 0xFF00FF00);
}

// The same over n pixels of a row, four at a time where the processor has SSE2 (every x86-64 does).
void blendRow(uint32_t* to, const uint32_t* from, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255), bytes = _mm_set1_epi16(255);
  const __m128i alphaByte = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // Two pixels widened to sixteen bits a byte, with their alphas in every byte's place.
  const auto mix = [&](__m128i s, __m128i d, __m128i a) {
    const __m128i sources = _mm_srli_epi16(_mm_mullo_epi16(s, _mm_or_si128(a, alphaByte)), 8);
    return _mm_add_epi16(sources, _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(bytes, a)), 8));
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, full);
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    __m128i out = _mm_packus_epi16(
        mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(a2, a2)),
        mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(a2, a2)));
    out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
    out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), out);
  }
#endif
  for (; i < n; ++i) to[i] = blended(from[i], to[i]);
}

// Tinted (or faded): each channel times the tint's over 255, the alpha too, then each colour times
// that alpha over 255 (unless opaque), and the target's each byte d becomes s + d * (255 - a) / 255,
// every division rounded down; where the target has no alpha channel its alpha byte is zero.
class TintedBlend {
 public:
  TintedBlend(platform::Color tint, bool alpha) : tint_(tint), alpha_(alpha) {}
  // The source of a pixel and what of the target stays: (s, 255 - a).
  std::pair<uint32_t, uint32_t> source(uint32_t p) const {
    const uint32_t a = (p >> 24) * alphaOf(tint_) / 255;
    uint32_t r = ((p >> 16) & 0xFF) * redOf(tint_) / 255, g = ((p >> 8) & 0xFF) * greenOf(tint_) / 255,
             b = (p & 0xFF) * blueOf(tint_) / 255;
    if (a < 255) {
      r = r * a / 255;
      g = g * a / 255;
      b = b * a / 255;
    }
    return {(alpha_ ? a << 24 : 0) | r << 16 | g << 8 | b, 255 - a};
  }
  uint32_t over(std::pair<uint32_t, uint32_t> source, uint32_t d) const {
    // x / 255 is (x + 1 + x / 256) / 256 for every x a product of two bytes can be, two at once.
    const auto over255 = [](uint32_t x) { return ((x + 0x10001 + ((x >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF; };
    const uint32_t high = alpha_ ? 0xFF00FF : 0xFF;  // the alpha and green bytes, or green alone
    return source.first + over255((d & 0xFF00FF) * source.second) +
           (over255(((d >> 8) & high) * source.second) << 8);
  }

 private:
  platform::Color tint_;
  bool alpha_;
};

// SDL's modulating copy of an opaque raster multiplies each channel by the tint's and divides by
// 255, rounding down (a plain copy keeps it as it is), and keeps the raster's alpha (opaque) where
// the target has a channel for it.
class TintedCopy {
 public:
  TintedCopy(platform::Color tint, uint32_t alpha) : alpha_(alpha) {
    for (uint32_t c = 0; c < 256; ++c) {
      red_[c] = (c * redOf(tint) / 255) << 16;
      green_[c] = (c * greenOf(tint) / 255) << 8;
      blue_[c] = c * blueOf(tint) / 255;
    }
  }
  uint32_t operator()(uint32_t p) const {
    return alpha_ | red_[(p >> 16) & 0xFF] | green_[(p >> 8) & 0xFF] | blue_[p & 0xFF];
  }

 private:
  uint32_t red_[256], green_[256], blue_[256];
  uint32_t alpha_;
};

}  // namespace

bool Ink::write(const CopySource& from, const SDL_Rect& dst, platform::Color tint, int flip) {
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
  // What shows of dst: inside the surface and the renderer's clip.
  SDL_Rect shown{0, 0, surface_->w, surface_->h}, clip{};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&shown, &clip, &shown)) return true;
  }
  SDL_Rect at;
  if (!SDL_IntersectRect(&dst, &shown, &at)) return true;
  // The part of the raster that lands there, counted from its far side where it is mirrored.
  const SDL_Rect part{flip & SDL_FLIP_HORIZONTAL ? dst.x + dst.w - at.x - at.w : at.x - dst.x,
                      flip & SDL_FLIP_VERTICAL ? dst.y + dst.h - at.y - at.h : at.y - dst.y, at.w, at.h};
  const bool tinted = tint != 0xFFFFFFFF;
  const TintedBlend tintedBlend(tint, surface_->format->Amask != 0);
  if (runs) {
    // Each run is one pixel: what it makes of the target is worked out once a run.
    const auto lay = [&](auto&& span) {
      from.runs->spans(surface_->pixels, surface_->pitch, part, SDL_Point{at.x, at.y}, flip, span);
    };
    if (plain) {
      const TintedCopy copy(tint, surface_->format->Amask);
      lay([&](uint32_t* to, int n, uint32_t p) { std::fill(to, to + n, copy(p)); });
    } else if (!tinted) {
      lay([](uint32_t* to, int n, uint32_t p) {
        if (p >> 24 == 0) return;
        if (p >> 24 == 255) {
          std::fill(to, to + n, p);
          return;
        }
        for (uint32_t* end = to + n; to < end; ++to) *to = blended(p, *to);
      });
    } else {
      lay([&](uint32_t* to, int n, uint32_t p) {
        const auto source = tintedBlend.source(p);
        for (uint32_t* end = to + n; to < end; ++to) *to = tintedBlend.over(source, *to);
      });
    }
    return true;
  }
  // From the pixels, row by row; a mirrored row is turned round first.
  std::optional<TintedCopy> copy;
  if (plain) copy.emplace(tint, surface_->format->Amask);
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
    if (copy) {
      for (int x = 0; x < at.w; ++x) to[x] = (*copy)(source[x]);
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
