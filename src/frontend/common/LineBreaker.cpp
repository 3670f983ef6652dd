// ICU line-break, phrase and character iterators over UTF-8 text, one of each kept per thread.
#include "frontend/common/LineBreaker.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace frontend {

namespace {

enum class Kind { Line, Phrase, Word, Character };

// The iterator of a kind for this thread, made on first use (creating one loads ICU's rules) and
// kept: a clone would lose the phrase mode, which ICU's clone does not copy.
icu::BreakIterator& iterator(Kind kind) {
  thread_local std::unique_ptr<icu::BreakIterator> made[4];
  std::unique_ptr<icu::BreakIterator>& it = made[static_cast<int>(kind)];
  if (!it) {
    UErrorCode status = U_ZERO_ERROR;
    // "strict" is the kinsoku of printed Japanese: small kana and the long-vowel mark never start a
    // line (the normal rules would let them). "phrase" breaks Japanese only between phrases (bunsetsu,
    // found with ICU's dictionary), so words and names stay whole.
    if (kind == Kind::Character) {
      it.reset(icu::BreakIterator::createCharacterInstance(icu::Locale("ja"), status));
    } else if (kind == Kind::Word) {
      it.reset(icu::BreakIterator::createWordInstance(icu::Locale("ja"), status));
    } else {
      icu::Locale ja(kind == Kind::Line ? "ja@lb=strict" : "ja@lb=strict;lw=phrase");
      it.reset(icu::BreakIterator::createLineInstance(ja, status));
    }
    if (U_FAILURE(status) || !it) {
      it.reset();
      throw std::runtime_error(std::string("ICU break iterator: ") + u_errorName(status));
    }
  }
  return *it;
}

// The boundaries after offset 0 that an iterator of a kind finds in a UTF-8 text. The iterator reads
// UTF-16: ICU's phrase breaking finds its dictionary words in the wrong places over UTF-8 text.
std::vector<size_t> boundaries(Kind kind, std::string_view text) {
  std::vector<size_t> out;
  if (text.empty()) return out;
  const icu::UnicodeString units =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The byte offset of each UTF-16 index (a malformed byte reads as one replacement unit).
  std::vector<size_t> byteAt;
  byteAt.reserve(static_cast<size_t>(units.length()) + 1);
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    bool whole = i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!whole) length = 1;
    byteAt.push_back(i);
    if (whole && length == 4) byteAt.push_back(i);  // the second unit of a surrogate pair
    i += length;
  }
  byteAt.push_back(text.size());
  if (byteAt.size() != static_cast<size_t>(units.length()) + 1) {
    throw std::runtime_error("ICU break iterator: the text's UTF-16 length is not what its bytes give");
  }
  icu::BreakIterator& it = iterator(kind);
  it.setText(units);
  for (int32_t p = it.next(); p != icu::BreakIterator::DONE; p = it.next()) {
    out.push_back(byteAt.at(static_cast<size_t>(p)));
  }
  if (out.empty() || out.back() != text.size()) out.push_back(text.size());
  return out;
}

}  // namespace

std::vector<size_t> LineBreaker::opportunities(std::string_view text) {
  return boundaries(Kind::Line, text);
}

std::vector<size_t> LineBreaker::phrases(std::string_view text) {
  return boundaries(Kind::Phrase, text);
}

std::vector<size_t> LineBreaker::words(std::string_view text) {
  return boundaries(Kind::Word, text);
}

std::vector<size_t> LineBreaker::characters(std::string_view text) {
  return boundaries(Kind::Character, text);
}

}  // namespace frontend
