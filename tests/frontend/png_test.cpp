// The PNG writer: a file that reads back to the same pixels, with valid checksums.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/common/PngWriter.h"

namespace {

uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Reads a PNG of ours back: checks every chunk's CRC and unpacks the stored deflate blocks.
std::vector<uint8_t> decode(const std::vector<uint8_t>& png, int& width, int& height) {
  std::vector<uint8_t> z;
  size_t at = 8;
  while (at + 12 <= png.size()) {
    uint32_t len = read32(png, at);
    std::string type(png.begin() + at + 4, png.begin() + at + 8);
    EXPECT_EQ(read32(png, at + 8 + len), frontend::PngWriter::crc32(png.data() + at + 4, len + 4)) << type;
    if (type == "IHDR") {
      width = static_cast<int>(read32(png, at + 8));
      height = static_cast<int>(read32(png, at + 12));
    }
    if (type == "IDAT") z.insert(z.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
    at += 12 + len;
  }
  std::vector<uint8_t> raw;
  size_t p = 2;  // after the zlib header
  for (bool last = false; !last;) {
    last = z[p] & 1;
    size_t len = z[p + 1] | (z[p + 2] << 8);
    EXPECT_EQ(len ^ 0xFFFF, static_cast<size_t>(z[p + 3] | (z[p + 4] << 8)));
    raw.insert(raw.end(), z.begin() + p + 5, z.begin() + p + 5 + len);
    p += 5 + len;
  }
  std::vector<uint8_t> rgba;
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(raw[y * (row + 1)], 0);  // filter: none
    rgba.insert(rgba.end(), raw.begin() + y * (row + 1) + 1, raw.begin() + (y + 1) * (row + 1));
  }
  return rgba;
}

// The standard check value of CRC-32.
TEST(PngWriter, Crc32CheckValue) {
  const std::string text = "123456789";
  EXPECT_EQ(frontend::PngWriter::crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
            0xCBF43926u);
}

// An image larger than one stored block (65535 bytes) comes back pixel for pixel.
TEST(PngWriter, RoundTripsAcrossSeveralBlocks) {
  const int w = 300, h = 120;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 1000);
  std::vector<uint8_t> png = frontend::PngWriter::encode(w, h, rgba);
  ASSERT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  int rw = 0, rh = 0;
  EXPECT_EQ(decode(png, rw, rh), rgba);
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  EXPECT_THROW(frontend::PngWriter::encode(2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
}

}  // namespace
