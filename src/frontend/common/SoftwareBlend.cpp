// SDL's blend of a row of pixels, four at a time.
#include "frontend/common/SoftwareBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frontend {

// Four pixels at a time where the processor has SSE2 (every x86-64 does).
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

void blendSpan(uint32_t* to, int n, uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return;
  if (a == 255) {
    for (int i = 0; i < n; ++i) to[i] = p;
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  // One source for every pixel: its part of each byte is worked out once.
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - a));
  const uint32_t part =
      ((((p & 0xFF00FF) * a) >> 8) & 0xFF00FF) | ((((p >> 8) & 0xFF) * a) & 0xFF00) | ((255 * a) >> 8) << 24;
  const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(part)), zero);
  const auto mix = [&](__m128i d) {
    return _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_packus_epi16(mix(_mm_unpacklo_epi8(d, zero)), mix(_mm_unpackhi_epi8(d, zero))));
  }
#endif
  for (; i < n; ++i) to[i] = blended(p, to[i]);
}

}  // namespace frontend
