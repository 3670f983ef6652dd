// The loop's edges for the encoder: the wrapped loop, and the gapless header widened to drop them.
#include "score/Gapless.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first frame of an encoded file as LAME writes it: an MPEG-1 layer III stereo header, the side
// information, an "Info" tag whose LAME extension holds the delay and padding, and the tag's CRC.
std::string lameFrame(int delay, int padding) {
  std::string f(417, '\0');
  f[0] = static_cast<char>(0xFF);
  f[1] = static_cast<char>(0xFB);
  f[2] = static_cast<char>(0x90);
  f[3] = static_cast<char>(0x64);
  f.replace(36, 4, "Info");
  f.replace(156, 9, "LAME3.100");
  f[177] = static_cast<char>(delay >> 4);
  f[178] = static_cast<char>((delay & 0x0F) << 4 | padding >> 8);
  f[179] = static_cast<char>(padding & 0xFF);
  return f;
}

// The CRC-16 the tag keeps over the frame's first 190 bytes, worked bit by bit as the format gives it
// (polynomial x^16 + x^15 + x^2 + 1, least significant bit first).
unsigned crcOf(const std::string& f) {
  unsigned crc = 0;
  for (int i = 0; i < 190; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool in = ((static_cast<unsigned char>(f[i]) >> bit) & 1) != ((crc & 1) != 0);
      crc >>= 1;
      if (in) crc ^= 0xA001;
    }
  }
  return crc;
}

TEST(Gapless, TheWrappedLoopHasItsEndBeforeAndItsStartAfter) {
  score::Audio loop;
  for (int i = 0; i < 10; ++i) {
    loop.samples.push_back(static_cast<float>(i));
    loop.samples.push_back(static_cast<float>(-i));
  }
  const score::Audio w = score::wrapLoop(loop, 3);
  ASSERT_EQ(w.frames(), 16);
  const float left[] = {7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(w.samples[i * 2], left[i]) << i;
    EXPECT_EQ(w.samples[i * 2 + 1], -left[i]) << i;
  }
  EXPECT_THROW(score::wrapLoop(loop, 11), std::invalid_argument);
}

// The delay and padding grow by what the wrap added, the rest of the frame stays, and the tag's
// checksum is made again (a decoder that checks it would otherwise ignore the whole tag).
TEST(Gapless, TheHeaderDropsWhatTheWrapAddedAndKeepsItsChecksumTrue) {
  const std::string plain = lameFrame(576, 1100) + "audio";
  const std::string wide = score::widenGaplessTrim(plain, 2304, 2304);
  const score::GaplessTrim trim = score::gaplessTrim(wide);
  EXPECT_EQ(trim.delay, 576 + 2304);
  EXPECT_EQ(trim.padding, 1100 + 2304);
  EXPECT_EQ((static_cast<unsigned char>(wide[190]) << 8 | static_cast<unsigned char>(wide[191])),
            crcOf(wide));
  ASSERT_EQ(wide.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    if ((i < 177 || i > 179) && i != 190 && i != 191) {
      ASSERT_EQ(wide[i], plain[i]) << i;
    }
  }
  // After an ID3 block, at its own offset.
  const std::string id3 = std::string("ID3\x04\0\0\0\0\0\x05", 10) + "xxxxx" + plain;
  EXPECT_EQ(score::gaplessTrim(score::widenGaplessTrim(id3, 10, 20)).padding, 1120);
}

TEST(Gapless, AFileWithoutTheTagOrRoomInItsFieldsIsRefused) {
  EXPECT_THROW(score::widenGaplessTrim(lameFrame(576, 3000), 0, 2304), score::GaplessError);
  std::string noLame = lameFrame(576, 576);
  noLame.replace(156, 4, "FFmp");
  EXPECT_THROW(score::widenGaplessTrim(noLame, 1, 1), score::GaplessError);
  EXPECT_THROW(score::widenGaplessTrim("RIFF....WAVEfmt ", 1, 1), score::GaplessError);
}

}  // namespace
