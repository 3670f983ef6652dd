// PNG encoding with stored deflate blocks, CRC-32 and Adler-32 done here.
#include "frontend/common/PngWriter.h"

#include <array>
#include <fstream>
#include <stdexcept>

namespace frontend {

namespace {

// Appends a 32-bit big-endian number.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Appends a chunk: length, type, data, CRC of type and data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  // The length counts the data alone, so IEND, which has none, is written with length 0.
  put32(out, static_cast<uint32_t>(data.size()));
  // Marks where the type begins, after the length, so the CRC below takes in type and data but not
  // the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, PngWriter::crc32(out.data() + start, out.size() - start));
}

// The Adler-32 checksum that ends a zlib stream.
uint32_t adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    // Reducing at each byte keeps both sums below 65521, so each fits its 16-bit half of the
    // result; a single zero byte gives a = 1, b = 1, hence 0x00010001.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

}  // namespace

uint32_t PngWriter::crc32(const uint8_t* data, size_t size, uint32_t crc) {
  // Built on the first call and kept: entry n is what byte n leaves after eight steps of the
  // bit-by-bit CRC, so the loop below takes a whole byte per lookup.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Undoes the inversion made on return, so an earlier result passed as crc carries on over the
  // next piece of data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::vector<uint8_t> PngWriter::encode(int width, int height, const std::vector<uint8_t>& rgba) {
  // The signs are tested before the casts, and a passing image has at least one pixel, so raw is
  // never empty below.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    throw std::invalid_argument("PNG: pixel buffer does not match the size");
  }
  // Raw scanlines, each led by filter type 0 (none).
  std::vector<uint8_t> raw;
  const size_t row = static_cast<size_t>(width) * 4;
  raw.reserve((row + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba.begin() + y * row, rgba.begin() + (y + 1) * row);
  }
  // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  do {
    // A stored block's length field has 16 bits. A 200 x 100 image has 100 rows of 801 bytes,
    // 80100 in all, split into blocks of 65535 and 14565.
    size_t len = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(len));
    z.push_back(static_cast<uint8_t>(len >> 8));
    // The length is repeated inverted, low byte first as before: 5 is written 05 00 FA FF.
    z.push_back(static_cast<uint8_t>(~len));
    z.push_back(static_cast<uint8_t>(~len >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + len);
    pos += len;
  } while (pos < raw.size());
  // Taken over the raw scanlines, not the block headers, and big-endian unlike the block lengths.
  put32(z, adler32(raw));

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

void PngWriter::write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // Encoding comes first, so a mismatched buffer throws before an existing file is truncated.
  std::vector<uint8_t> bytes = encode(width, height, rgba);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write " + path);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace frontend
