// The monkey's texts.
#include "monkey/Texts.h"

#include <vector>

#include "platform/Utf8.h"

namespace monkey {

namespace {

// Short pieces, each a hazard of its own.
const std::vector<std::string>& pieces() {
  static const std::vector<std::string> list = {
      "花子",
      "山田",
      "さくら",
      "ｱｲｳｴｵ",
      "ヴ",
      "龍",
      "𠮷野家",
      "ABC",
      "a",
      " ",
      "  ",
      "　",
      // emoji: a family joined by ZWJ, a flag, a skin tone, a keycap, a variation selector, a cook
      "👩‍👩‍👧‍👦",
      "🇯🇵",
      "👍🏽",
      "1️⃣",
      "❤️",
      "🧑‍🍳",
      "🏳️‍🌈",
      // combining marks, alone and stacked
      "é",
      "\xCC\x81",
      "か\xE3\x82\x99",
      "Z\xCC\x8D\xCC\x8E\xCC\x84\xCC\x85\xCC\xBF",
      // control characters
      "\n",
      "\r\n",
      "\t",
      std::string("\0", 1),
      "\x01\x02\x03",
      "\x7F",
      "\x1B[31m",
      "a\nb",
      // C1 control, bidirectional controls and isolates, marks
      "\xC2\x85",
      "\xE2\x80\xAE"
      "abc",
      "\xE2\x81\xA6"
      "x\xE2\x81\xA9",
      "\xE2\x80\x8F",
      "\xD8\x9C",
      "\xE2\x80\x8B",
      "\xE2\x80\xA8",
      "\xE2\x81\xA0",
      // byte-order mark, noncharacters, the last code point, a private use character
      "\xEF\xBB\xBF",
      "\xEF\xBF\xBF",
      "\xEF\xBF\xBE",
      "\xEF\xB7\x90",
      "\xF4\x8F\xBF\xBF",
      "\xEE\x80\x80",
      // no UTF-8: a stray continuation, a lone lead, an overlong slash, a surrogate, beyond U+10FFFF
      "\x80",
      "\xC3",
      "\xC0\xAF",
      "\xED\xA0\x80",
      "\xF5\x80\x80\x80",
      "\xFF",
      // Arabic and Hebrew (right to left) beside Latin
      "مرحبا",
      "שלום abc",
      "\\",
      "\"",
      "%s%n",
      "{{}}",
  };
  return list;
}

// One code point from a random block (never a surrogate).
uint32_t randomCodePoint(Rng& rng) {
  switch (rng.below(6)) {
    case 0:
      return static_cast<uint32_t>(rng.range(0x20, 0x7E));
    case 1:
      return static_cast<uint32_t>(rng.range(0x3041, 0x30FF));  // kana
    case 2:
      return static_cast<uint32_t>(rng.range(0x4E00, 0x9FFF));  // kanji
    case 3:
      return static_cast<uint32_t>(rng.range(0x1F300, 0x1FAFF));  // emoji
    case 4:
      return static_cast<uint32_t>(rng.range(0x0300, 0x036F));  // combining marks
    default: {
      const uint32_t cp = static_cast<uint32_t>(rng.range(0, 0x10FFFF));
      return cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp;
    }
  }
}

}  // namespace

std::string randomText(Rng& rng, size_t maxBytes) {
  std::string text;
  const uint64_t kind = rng.below(10);
  if (kind < 5) {
    // One to four pieces.
    const int n = static_cast<int>(rng.range(1, 4));
    for (int i = 0; i < n; ++i) text += rng.pick(pieces());
  } else if (kind < 8) {
    // A few random code points.
    const int n = static_cast<int>(rng.range(1, 12));
    for (int i = 0; i < n; ++i) platform::utf8::append(text, randomCodePoint(rng));
  } else {
    // A long text: one piece or code point repeated, or a mix, up to thousands of characters.
    const int n = static_cast<int>(rng.chance(0.8) ? rng.range(50, 400) : rng.range(1000, 8000));
    const bool mix = rng.chance(0.5);
    const std::string unit = rng.pick(pieces());
    for (int i = 0; i < n && text.size() < maxBytes; ++i) {
      if (mix) {
        platform::utf8::append(text, randomCodePoint(rng));
      } else {
        text += unit;
      }
    }
  }
  if (text.size() > maxBytes) text.resize(maxBytes);
  if (text.empty()) text = "a";
  return text;
}

}  // namespace monkey
