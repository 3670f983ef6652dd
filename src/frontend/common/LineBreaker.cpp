// ICU line-break and character iterators over UTF-8 text, one prototype of each cloned per call.
#include "frontend/common/LineBreaker.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace frontend {

namespace {

enum class Kind { Line, Character };

// A fresh iterator of a kind, cloned from one made once (creating one loads ICU's rules).
std::unique_ptr<icu::BreakIterator> iterator(Kind kind) {
  static std::mutex mutex;
  static std::unique_ptr<icu::BreakIterator> line, character;
  std::lock_guard lock(mutex);
  std::unique_ptr<icu::BreakIterator>& prototype = kind == Kind::Line ? line : character;
  if (!prototype) {
    UErrorCode status = U_ZERO_ERROR;
    // "strict" is the kinsoku of printed Japanese: small kana and the long-vowel mark never start a
    // line (the normal rules would let them).
    icu::Locale ja("ja@lb=strict");
    prototype.reset(kind == Kind::Line ? icu::BreakIterator::createLineInstance(ja, status)
                                       : icu::BreakIterator::createCharacterInstance(ja, status));
    if (U_FAILURE(status) || !prototype) {
      prototype.reset();
      throw std::runtime_error(std::string("ICU break iterator: ") + u_errorName(status));
    }
  }
  return std::unique_ptr<icu::BreakIterator>(prototype->clone());
}

// The boundaries after offset 0 that an iterator of a kind finds in a UTF-8 text.
std::vector<size_t> boundaries(Kind kind, std::string_view text) {
  std::vector<size_t> out;
  if (text.empty()) return out;
  std::unique_ptr<icu::BreakIterator> it = iterator(kind);
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) it->setText(ut, status);
  if (U_FAILURE(status)) {
    utext_close(ut);
    throw std::runtime_error(std::string("ICU break iterator: ") + u_errorName(status));
  }
  // The indexes of a UTF-8 UText are byte offsets.
  for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) {
    out.push_back(static_cast<size_t>(p));
  }
  utext_close(ut);
  if (out.empty() || out.back() != text.size()) out.push_back(text.size());
  return out;
}

}  // namespace

std::vector<size_t> LineBreaker::opportunities(std::string_view text) {
  return boundaries(Kind::Line, text);
}

std::vector<size_t> LineBreaker::characters(std::string_view text) {
  return boundaries(Kind::Character, text);
}

}  // namespace frontend
