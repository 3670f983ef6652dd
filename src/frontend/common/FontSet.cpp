// Per-character face choice, reference-size measuring and the font cache.
#include "frontend/common/FontSet.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "frontend/common/FontLocator.h"
#include "platform/Utf8.h"

namespace frontend {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Held while SDL_ttf starts and while a font opens or closes: fonts of several sets may be used on
// threads of their own (each font on one thread at a time), but FreeType's library, which they
// share, takes one face at a time in and out.
std::mutex& openingFonts() {
  static std::mutex mutex;
  return mutex;
}

// Marks, joiners and variation selectors: drawn with the character before them, never on their own.
bool attaches(char32_t cp) {
  const int8_t type = u_charType(static_cast<UChar32>(cp));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

}  // namespace

FontSet::FontSet() {
  {
    std::lock_guard<std::mutex> lock(openingFonts());
    if (!TTF_WasInit() && TTF_Init() != 0)
      throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  }
  paths_.push_back(FontLocator::japaneseFont());
  if (!font(0, kReferencePx)) {
    throw std::runtime_error("cannot open font " + paths_[0] + ": " + TTF_GetError());
  }
  // The Latin face, when one is installed and really is proportional (its i narrower than its M).
  if (const std::string latin = FontLocator::latinFont(); !latin.empty()) {
    latin_ = faceOf(latin);
    int narrow = 0, wide = 0;
    if (latin_ >= 0) {
      TTF_Font* face = font(latin_, kReferencePx);
      // SDL_ttf sets up a value of its own on the first glyph metrics it is asked for.
      std::lock_guard<std::mutex> lock(openingFonts());
      TTF_GlyphMetrics32(face, 'i', nullptr, nullptr, nullptr, nullptr, &narrow);
      TTF_GlyphMetrics32(face, 'M', nullptr, nullptr, nullptr, nullptr, &wide);
      if (narrow >= wide) latin_ = -1;
    }
  }
}

FontSet::~FontSet() {
  std::lock_guard<std::mutex> lock(openingFonts());
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  for (auto& [path, file] : files_) {
    if (file.bytes) munmap(const_cast<void*>(file.bytes), file.size);
  }
}

const FontSet::Mapped* FontSet::mapped(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    Mapped file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // SDL's memory streams take an int size: a larger file is read from the file instead.
    if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        status.st_size < (1ll << 31)) {
      void* bytes = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (bytes != MAP_FAILED) {
        // Read where the glyphs lie, page by page: a screen's few hundred glyphs keep only their own
        // pages of a file of several megabytes resident.
        madvise(bytes, static_cast<size_t>(status.st_size), MADV_RANDOM);
        file = {bytes, static_cast<size_t>(status.st_size)};
      }
    }
    if (fd >= 0) ::close(fd);
    it = files_.emplace(path, file).first;
  }
  return it->second.bytes ? &it->second : nullptr;
}

TTF_Font* FontSet::font(int face, int px) {
  px = std::clamp(px, 4, 400);
  auto it = fonts_.find({face, px});
  if (it != fonts_.end()) return it->second;
  const std::string& path = paths_.at(static_cast<size_t>(face));
  const Mapped* file = path.empty() ? nullptr : mapped(path);
  std::lock_guard<std::mutex> lock(openingFonts());
  TTF_Font* f = file ? TTF_OpenFontRW(SDL_RWFromConstMem(file->bytes, static_cast<int>(file->size)), 1, px)
                     : TTF_OpenFont(path.c_str(), px);
  if (!f) return nullptr;
  fonts_[{face, px}] = f;
  return f;
}

int FontSet::faceOf(const std::string& path) {
  auto known = std::find(paths_.begin(), paths_.end(), path);
  if (known != paths_.end()) return static_cast<int>(known - paths_.begin());
  paths_.push_back(path);
  const int face = static_cast<int>(paths_.size()) - 1;
  if (font(face, kReferencePx)) return face;
  paths_.back().clear();  // unusable; the index stays taken so other faces keep theirs
  return -1;
}

int FontSet::faceFor(char32_t cp) {
  auto it = faceOfChar_.find(cp);
  if (it != faceOfChar_.end()) return it->second;
  int face = -1;
  if (TTF_GlyphIsProvided32(font(0, kReferencePx), cp)) {
    face = 0;
  } else if (std::string path = FontLocator::fontFor(cp); !path.empty()) {
    face = faceOf(path);
    // SDL_ttf has the last word: the path names only a file, and opening it loads the file's first
    // face, which in a collection may not be the one fontconfig matched.
    if (face >= 0 && !TTF_GlyphIsProvided32(font(face, kReferencePx), cp)) face = -1;
  }
  // A result of -1 is remembered too, so fontconfig is asked once at most for a character that no
  // face holds.
  faceOfChar_[cp] = face;
  return face;
}

std::vector<FontSet::Run> FontSet::runs(std::string_view text) {
  std::vector<Run> out;
  bool afterLatin = false;  // the character before was drawn in the Latin face
  for (char32_t cp : platform::utf8::decode(text)) {
    int face = 0;
    // Latin letters and digits in the Latin face, and the ASCII punctuation and spaces that follow
    // them ("He plays soccer."); a face depends only on a character and those before it.
    const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
    if (latin_ >= 0 && (letter || (afterLatin && cp >= 0x20 && cp < 0x7F))) {
      afterLatin = true;
      if (out.empty() || out.back().face != latin_) out.push_back({latin_, {}});
      platform::utf8::append(out.back().text, cp);
      continue;
    }
    afterLatin = false;
    if (cp == 0x2060) continue;  // a word joiner holds characters together and is never drawn
    if (attaches(cp) && !out.empty()) {
      face = out.back().face;
      // A joiner or selector the face lacks would draw as a box: it is left out instead.
      if (!TTF_GlyphIsProvided32(font(face, kReferencePx), cp)) continue;
    } else {
      face = faceFor(cp);
      if (face < 0) {
        cp = kReplacement;
        face = faceFor(cp);
        if (face < 0) {
          cp = '?';
          face = 0;
        }
      }
    }
    if (out.empty() || out.back().face != face) out.push_back({face, {}});
    platform::utf8::append(out.back().text, cp);
  }
  return out;
}

double FontSet::measure(std::string_view text, double size) {
  if (text.empty()) return 0;
  auto it = widths_.find(std::string(text));
  if (it == widths_.end()) {
    // Emptied before the insert, so the cache holds at most 4097 texts.
    if (widths_.size() > 4096) widths_.clear();
    double total = 0;
    for (const Run& run : runs(text)) {
      int w = 0;
      TTF_SizeUTF8(font(run.face, kReferencePx), run.text.c_str(), &w, nullptr);
      total += w;
    }
    it = widths_.emplace(std::string(text), total).first;
  }
  // The cached width is for 256 pixels, so one entry serves every size: 512 at size 32 gives 512 *
  // 32 / 256 = 64.
  return it->second * size / kReferencePx;
}

}  // namespace frontend
