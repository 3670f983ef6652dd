// The blends of a row, four pixels at a time, come out as the blend of each pixel on its own (which
// the render tests hold to SDL's): over every source value, alpha and target byte, at every place in
// a row of four and in its last few pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/common/SoftwareBlend.h"

namespace {

// A row of n target pixels, every byte of each differing from its neighbours' (its alpha byte too).
std::vector<uint32_t> targets(int n, uint32_t seed) {
  std::vector<uint32_t> row(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint32_t d = (static_cast<uint32_t>(i) + seed) % 256;
    row[static_cast<size_t>(i)] = (d * 37 % 256) << 24 | d << 16 | (d ^ 0x5A) << 8 | (255 - d);
  }
  return row;
}

// A run of one colour over every target byte: each channel value at each alpha.
TEST(SoftwareBlend, ASpanIsEachPixelBlendedOnItsOwn) {
  const int n = 259;  // every target byte, and a tail of three past the last four
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t c = 0; c < 256; ++c) {
      const uint32_t p = a << 24 | c << 16 | (255 - c) << 8 | (c * 7) % 256;
      std::vector<uint32_t> row = targets(n, c), want = row;
      for (uint32_t& d : want) d = frontend::blended(p, d);
      frontend::blendSpan(row.data(), n, p);
      ASSERT_EQ(row, want) << std::hex << "pixel " << p;
    }
  }
}

// A row of pixels of every alpha, in groups of four that are all transparent, all opaque or mixed.
TEST(SoftwareBlend, ARowIsEachPixelBlendedOnItsOwn) {
  const int n = 4 * 256 + 3;
  std::vector<uint32_t> from(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<uint32_t>(i);
    const uint32_t group = u / 4 % 8;  // 0: transparent, 1: opaque, else mixed
    const uint32_t a = group == 0 ? 0 : group == 1 ? 255 : (u * 97 + group) % 256;
    from[static_cast<size_t>(i)] = a << 24 | (u * 13 % 256) << 16 | (u * 29 % 256) << 8 | (u * 71 % 256);
  }
  for (uint32_t seed = 0; seed < 256; ++seed) {
    std::vector<uint32_t> row = targets(n, seed), want = row;
    for (size_t i = 0; i < want.size(); ++i) want[i] = frontend::blended(from[i], want[i]);
    frontend::blendRow(row.data(), from.data(), n);
    ASSERT_EQ(row, want) << "targets from " << seed;
  }
}

}  // namespace
