// Fuzz target: the headless script reader.
//
// The input is a script. Reading it either succeeds or fails with one message on its first bad line,
// "NAME:LINE: what". The quote a message makes of the input's start is readable text: whole UTF-8
// characters, no control byte, at most kQuoteChars characters and the "…" that marks a cut. Anything
// else is a finding.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>

#include "frontend/headless/ScriptPlayer.h"
#include "fuzz/FuzzSupport.h"

namespace {

// How many characters of the text quoted a quote holds, or -1 when it is no readable text.
long readableChars(std::string_view text) {
  long count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80                    ? 1
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                          : (lead & 0xF0) == 0xE0        ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || i + length > text.size()) return -1;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return -1;
    }
    if (length == 1 && (lead < 0x20 || lead == 0x7F) && lead != '\t') return -1;
    // A byte shown as \xNN stands for one character of the text quoted.
    const bool escape = text.compare(i, 2, "\\x") == 0 && i + 4 <= text.size() &&
                        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
                        std::isxdigit(static_cast<unsigned char>(text[i + 3]));
    i += escape ? 4 : length;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  frontend::ScriptPlayer player;
  std::istringstream in(text);
  std::ostringstream err;
  bool parsed = false;
  try {
    parsed = player.parse(in, "fuzz.txt", err);
  } catch (const std::exception& e) {
    fuzz::finding(std::string("the script reader threw: ") + e.what());
  }
  const std::string said = err.str();
  if (parsed && !said.empty()) fuzz::finding("a script read as good with a message: " + said.substr(0, 400));
  if (!parsed) {
    const size_t colon = said.find(':', 9);
    const bool shaped = said.rfind("fuzz.txt:", 0) == 0 && colon != std::string::npos && colon > 9 &&
                        said.find_first_not_of("0123456789", 9) == colon &&
                        said.compare(colon, 2, ": ") == 0 && !said.empty() && said.back() == '\n' &&
                        said.find('\n') == said.size() - 1;
    if (!shaped)
      fuzz::finding("a malformed script's message is not one line FILE:LINE: what: " + said.substr(0, 400));
  }
  const std::string quote = frontend::ScriptPlayer::quoteStart(text);
  const long chars = readableChars(quote);
  const bool cut = quote.size() >= 3 && quote.compare(quote.size() - 3, 3, "…") == 0;
  if (chars < 0 || chars > static_cast<long>(frontend::ScriptPlayer::kQuoteChars) + (cut ? 1 : 0)) {
    fuzz::finding("the quote of an input is no readable text of its bound: " + quote.substr(0, 400));
  }
  return 0;
}
