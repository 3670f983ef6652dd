// Pixels kept as runs of one value: any rectangle of them written back is the pixels they were made
// of, and pixels with too many runs are not kept as runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/common/PixelRuns.h"

namespace {

using frontend::PixelRuns;

// 40 x 30 pixels of bands and blocks: runs of every length, some a pixel long, some a whole row.
std::vector<uint32_t> picture(int w, int h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0xFF000000u | static_cast<uint32_t>((x / 7) * 0x101010);
      if (y % 5 == 0) c = 0xFF336699;                     // a row of one run
      if (x == y) c = 0x80FF0000;                         // runs of one pixel
      if (x >= 30 && y >= 20) c = 0xFFFFFFFFu - (x & 1);  // a block of one-pixel runs
      pixels[static_cast<size_t>(y) * w + x] = c;
    }
  }
  return pixels;
}

TEST(PixelRuns, AnyRectangleWrittenBackIsThePixelsTheyWereMadeOf) {
  constexpr int w = 40, h = 30;
  const std::vector<uint32_t> pixels = picture(w, h);
  const PixelRuns runs = PixelRuns::of(pixels.data(), w * 4, w, h, int64_t{w} * h);
  ASSERT_FALSE(runs.empty());
  EXPECT_LT(runs.bytes(), pixels.size() * 4);
  const struct {
    const char* name;
    SDL_Rect r;
  } cases[] = {
      {"whole", {0, 0, w, h}},
      {"inside, cutting runs at both ends", {9, 3, 17, 11}},
      {"one pixel", {13, 13, 1, 1}},
      {"starting and ending where runs do", {14, 1, 14, 8}},
      {"the last column", {w - 1, 0, 1, h}},
      {"reaching past the edges", {-5, 25, w + 10, 10}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> out(pixels.size(), 0x12345678);
    runs.put(out.data(), w * 4, c.r);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= c.r.x && x < c.r.x + c.r.w && y >= c.r.y && y < c.r.y + c.r.h;
        const size_t i = static_cast<size_t>(y) * w + x;
        ASSERT_EQ(out[i], inside ? pixels[i] : 0x12345678u) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(PixelRuns, PixelsWithMoreRunsThanAllowedAreNotKeptAsRuns) {
  constexpr int w = 40, h = 30;
  const std::vector<uint32_t> pixels = picture(w, h);
  // A padded pitch: the bytes past each row's end are not pixels.
  std::vector<uint32_t> padded(static_cast<size_t>(w + 3) * h, 0xDEADBEEF);
  for (int y = 0; y < h; ++y) std::copy_n(pixels.begin() + y * w, w, padded.begin() + y * (w + 3));
  const PixelRuns all = PixelRuns::of(padded.data(), (w + 3) * 4, w, h, int64_t{w} * h);
  ASSERT_FALSE(all.empty());
  std::vector<uint32_t> out(pixels.size());
  all.put(out.data(), w * 4, {0, 0, w, h});
  EXPECT_EQ(out, pixels);
  EXPECT_TRUE(PixelRuns::of(pixels.data(), w * 4, w, h, 10).empty());
  EXPECT_TRUE(PixelRuns::of(pixels.data(), w * 4, 0, h, int64_t{w} * h).empty());
}

}  // namespace
