// Writes PNG files without an image library: RGBA pixels, deflate in stored (uncompressed) blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// Encodes 8-bit RGBA images as PNG. Screenshots are small and rare, so the file is left uncompressed
// rather than pulling in a compressor.
class PngWriter {
 public:
  // rgba: width * height * 4 bytes, rows top to bottom. Returns the bytes of the PNG file.
  static std::vector<uint8_t> encode(int width, int height, const std::vector<uint8_t>& rgba);
  // Writes the file; throws std::runtime_error naming the path when it cannot.
  static void write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
  // The CRC-32 of PNG chunks (and of zip, gzip), exposed for tests.
  static uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
};

}  // namespace frontend
