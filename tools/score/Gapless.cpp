// The wrapped loop and the LAME info tag's delay and padding.
#include "score/Gapless.h"

#include <algorithm>

namespace score {

namespace {

// In the first frame: the 4-byte frame header, then the side information (MPEG-1: 32 bytes for
// stereo, 17 for mono), then the "Info" or "Xing" tag. LAME's extension starts 120 bytes into that
// tag; its delay and padding (12 bits each) are bytes 21 to 23 of the extension, and the CRC-16 of
// the frame's first 190 bytes closes it at bytes 190 and 191.
constexpr size_t kLameOffset = 120;
constexpr size_t kTrimOffset = 21;
constexpr size_t kCrcCovered = 190;
constexpr int kFieldMax = 4095;

// The first frame's start: after an ID3v2 block when one comes first (its size is four 7-bit bytes
// after its 10-byte header).
size_t frameStart(const std::string& mp3) {
  if (mp3.size() >= 10 && mp3.compare(0, 3, "ID3") == 0) {
    const auto b = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(mp3[i]) & 0x7F); };
    return 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
  }
  return 0;
}

// Where the trim fields of the first frame's tag start; throws when there is no LAME tag.
size_t trimAt(const std::string& mp3) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(mp3[i]); };
  const size_t frame = frameStart(mp3);
  if (frame + 4 > mp3.size() || byte(frame) != 0xFF || (byte(frame + 1) & 0xE0) != 0xE0) {
    throw GaplessError("no MP3 frame at the start");
  }
  const bool mpeg1 = (byte(frame + 1) & 0x18) == 0x18;
  const bool mono = (byte(frame + 3) & 0xC0) == 0xC0;
  const size_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const size_t tag = frame + 4 + side;
  if (tag + kLameOffset + kTrimOffset + 3 > mp3.size() ||
      (mp3.compare(tag, 4, "Info") != 0 && mp3.compare(tag, 4, "Xing") != 0)) {
    throw GaplessError("no Info tag in the first frame");
  }
  if (mp3.compare(tag + kLameOffset, 4, "LAME") != 0 || frame + kCrcCovered + 2 > mp3.size()) {
    throw GaplessError("no LAME extension in the Info tag");
  }
  return tag + kLameOffset + kTrimOffset;
}

// CRC-16 as the tag keeps it (polynomial 0x8005, bits reflected, starting from 0).
uint16_t crc16(const std::string& bytes, size_t from, size_t count) {
  uint16_t crc = 0;
  for (size_t i = from; i < from + count; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

}  // namespace

Audio wrapLoop(const Audio& loop, int64_t frames) {
  if (frames < 0 || frames > loop.frames()) {
    throw std::invalid_argument("a loop of " + std::to_string(loop.frames()) + " frames cannot lend " +
                                std::to_string(frames) + " to each side");
  }
  Audio out;
  out.rate = loop.rate;
  const auto n = static_cast<size_t>(frames * 2);
  out.samples.reserve(loop.samples.size() + 2 * n);
  out.samples.insert(out.samples.end(), loop.samples.end() - static_cast<std::ptrdiff_t>(n),
                     loop.samples.end());
  out.samples.insert(out.samples.end(), loop.samples.begin(), loop.samples.end());
  out.samples.insert(out.samples.end(), loop.samples.begin(),
                     loop.samples.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

GaplessTrim gaplessTrim(const std::string& mp3) {
  const size_t at = trimAt(mp3);
  const auto b = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(mp3[at + i])); };
  return {b(0) << 4 | b(1) >> 4, (b(1) & 0x0F) << 8 | b(2)};
}

std::string widenGaplessTrim(std::string mp3, int start, int end) {
  const size_t at = trimAt(mp3);
  const GaplessTrim trim = gaplessTrim(mp3);
  const int delay = trim.delay + start, padding = trim.padding + end;
  if (start < 0 || end < 0 || delay > kFieldMax || padding > kFieldMax) {
    throw GaplessError("a delay of " + std::to_string(delay) + " or a padding of " + std::to_string(padding) +
                       " frames does not fit the tag");
  }
  mp3[at] = static_cast<char>(delay >> 4);
  mp3[at + 1] = static_cast<char>((delay & 0x0F) << 4 | padding >> 8);
  mp3[at + 2] = static_cast<char>(padding & 0xFF);
  const size_t frame = frameStart(mp3);
  const uint16_t crc = crc16(mp3, frame, kCrcCovered);
  mp3[frame + kCrcCovered] = static_cast<char>(crc >> 8);
  mp3[frame + kCrcCovered + 1] = static_cast<char>(crc & 0xFF);
  return mp3;
}

}  // namespace score
