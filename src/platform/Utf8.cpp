// UTF-8 decoding and trimming for player text input.
#include "platform/Utf8.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace platform::utf8 {

// Reads each lead byte for the sequence length and the smallest code point that length may encode,
// then folds in six bits per continuation byte. Bad input is dropped without a replacement
// character, so the result can be shorter than the input suggests.
std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t cp;
    char32_t minimum;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, minimum = 0x10000;
    } else {
      ++i;  // a stray continuation or invalid lead byte
      continue;
    }
    // i + extra is the index of the last byte needed: a three-byte lead at 4 in a six-byte text
    // needs index 6, which is out of range.
    if (i + static_cast<size_t>(extra) >= text.size()) {
      break;  // truncated sequence at the end
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // For E3 81 82, cp goes from 0x3 to 0xC1 to 0x3042.
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      // Steps over the lead byte alone, so the byte that broke the sequence is read again: E3 41
      // 42 still yields A and B.
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;  // overlong or invalid
    out.push_back(cp);
  }
  return out;
}

// Picks the shortest form for cp, the inverse of decode(): 0x3042 becomes E3 81 82. The value
// itself is not checked here.
void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

bool isUnsafeInLine(char32_t cp) {
  if (isControl(cp)) return true;
  // Bidirectional marks, embeddings, overrides and isolates.
  if (cp == 0x061C || cp == 0x200E || cp == 0x200F) return true;
  if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) return true;
  if (cp == 0xFEFF) return true;                  // byte-order mark
  if (cp >= 0xFDD0 && cp <= 0xFDEF) return true;  // noncharacters of the Arabic block
  // The mask ignores the plane and the lowest bit, so 0xFFFE, 0xFFFF and 0x1FFFF all match.
  return (cp & 0xFFFE) == 0xFFFE;                 // the last two code points of every plane
}

std::vector<size_t> characterEnds(std::string_view text) {
  std::vector<size_t> ends;
  if (text.empty()) return ends;
  // ICU calls do nothing once status holds a failure, so one check after the three calls covers
  // them all.
  UErrorCode status = U_ZERO_ERROR;
  // ICU walks the UTF-8 bytes in place; its offsets are byte offsets into text.
  std::unique_ptr<UText, decltype(&utext_close)> ut(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
  if (U_SUCCESS(status)) ubrk_setUText(it.get(), ut.get(), &status);
  if (U_FAILURE(status)) {
    // Without ICU's data every code point stands alone, which never cuts one in half.
    for (size_t i = 1; i <= text.size(); ++i) {
      // Testing for the end first keeps text[i] in bounds. For C3 A9 61 the ends are 2 and 3.
      if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    }
    return ends;
  }
  ubrk_first(it.get());
  for (int32_t end = ubrk_next(it.get()); end != UBRK_DONE; end = ubrk_next(it.get())) {
    ends.push_back(static_cast<size_t>(end));
  }
  return ends;
}

size_t countCharacters(std::string_view text) {
  return characterEnds(text).size();
}

std::string_view firstCharacters(std::string_view text, size_t n) {
  // Without this return, ends[n - 1] would wrap around for n = 0.
  if (n == 0) return text.substr(0, 0);
  std::vector<size_t> ends = characterEnds(text);
  return ends.size() <= n ? text : text.substr(0, ends[n - 1]);
}

void popCharacter(std::string& text) {
  std::vector<size_t> ends = characterEnds(text);
  // The second-to-last end is where the last character starts; with fewer than two characters
  // nothing remains.
  text.resize(ends.size() >= 2 ? ends[ends.size() - 2] : 0);
}

}  // namespace platform::utf8
