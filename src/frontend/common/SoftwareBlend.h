// What SDL's software renderer (2.26) makes of a copy of a raster onto a surface of four bytes a
// pixel, pixel for pixel, for the ink to write the same itself: blended, tinted and modulated.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/Render.h"

namespace frontend {

// A pixel p of a raster with an alpha channel copied onto a target pixel d, blended, untinted: a
// transparent pixel leaves the target as it is and an opaque one replaces it (its alpha byte too);
// the rest take each byte s * a / 256 + d * (255 - a) / 256, each part rounded down, the alpha
// byte's s being 255. Two bytes are worked at once, each in sixteen bits of its own (a product of
// two bytes fits them).
inline uint32_t blended(uint32_t p, uint32_t d) {
  const uint32_t a = p >> 24;
  if (a == 0) return d;
  if (a == 255) return p;
  const uint32_t keep = 255 - a;
  const uint32_t source =
      ((((p & 0xFF00FF) * a) >> 8) & 0xFF00FF) | ((((p >> 8) & 0xFF) * a) & 0xFF00) | ((255 * a) >> 8) << 24;
  return source + ((((d & 0xFF00FF) * keep) >> 8) & 0xFF00FF) + (((d >> 8) & 0xFF00FF) * keep & 0xFF00FF00);
}

// Tinted (or faded): each channel times the tint's over 255, the alpha too, then each colour times
// that alpha over 255 (unless opaque), and the target's each byte d becomes s + d * (255 - a) / 255,
// every division rounded down; where the target has no alpha channel its alpha byte is zero.
class TintedBlend {
 public:
  TintedBlend(platform::Color tint, bool alpha) : tint_(tint), alpha_(alpha) {}
  // The source of a pixel and what of the target stays: (s, 255 - a).
  std::pair<uint32_t, uint32_t> source(uint32_t p) const {
    const uint32_t a = (p >> 24) * (tint_ >> 24) / 255;
    uint32_t r = ((p >> 16) & 0xFF) * ((tint_ >> 16) & 0xFF) / 255,
             g = ((p >> 8) & 0xFF) * ((tint_ >> 8) & 0xFF) / 255, b = (p & 0xFF) * (tint_ & 0xFF) / 255;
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
      red_[c] = (c * ((tint >> 16) & 0xFF) / 255) << 16;
      green_[c] = (c * ((tint >> 8) & 0xFF) / 255) << 8;
      blue_[c] = c * (tint & 0xFF) / 255;
    }
  }
  uint32_t operator()(uint32_t p) const {
    return alpha_ | red_[(p >> 16) & 0xFF] | green_[(p >> 8) & 0xFF] | blue_[p & 0xFF];
  }

 private:
  uint32_t red_[256], green_[256], blue_[256];
  uint32_t alpha_;
};

// blended() over n pixels of a row, from[i] onto to[i].
void blendRow(uint32_t* to, const uint32_t* from, int n);
// blended() of one pixel p onto each of n pixels of a row (a run of one colour).
void blendSpan(uint32_t* to, int n, uint32_t p);

}  // namespace frontend
