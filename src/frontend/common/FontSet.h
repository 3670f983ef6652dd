// The faces text is drawn with: the Japanese font first, fallbacks for the characters it lacks.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace frontend {

// Owns the fonts (one per face and pixel size) and decides which face draws each character: Latin
// letters and digits (and the ASCII punctuation and spaces after them) in a proportional Latin face
// of the Japanese font's weight, when one is installed; the Japanese font when it holds it, else a fallback
// found through fontconfig, else the replacement character U+FFFD, so no character ever draws as an empty
// box. Widths are measured at one reference size and scaled, so they are the same in stage units whatever
// size the text is drawn at. A set is used on one thread at a time; sets on different threads may
// measure at the same time.
class FontSet {
 public:
  // A stretch of text drawn with one face.
  struct Run {
    int face = 0;
    std::string text;
  };

  // Throws std::runtime_error when SDL_ttf or the Japanese font cannot be opened.
  FontSet();
  // Closes every font.
  ~FontSet();
  // Not copied: it owns SDL_ttf fonts.
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // The text cut into runs of one face each, characters no face holds replaced.
  std::vector<Run> runs(std::string_view text);
  // The advance of a text at a font size, in the units of the size (stage units for stage sizes).
  double measure(std::string_view text, double size);
  // The font of a face at a pixel size (clamped to 4..400).
  TTF_Font* font(int face, int px);
  // The proportional Latin face, or -1 when none is installed.
  int latinFace() const { return latin_; }

 private:
  // The face that draws a code point, or -1 when none does.
  int faceFor(char32_t cp);
  // The index of a font file among the faces, opening it on first use; -1 when it cannot be opened.
  int faceOf(const std::string& path);

  // A font file mapped into memory, read by every size opened from it: FreeType then reads its
  // glyphs from memory, where reading them through a file seeks and reads for each one.
  struct Mapped {
    const void* bytes = nullptr;
    size_t size = 0;
  };
  // The file mapped, or nothing when it cannot be.
  const Mapped* mapped(const std::string& path);

  static constexpr int kReferencePx = 256;  // widths are measured at this size
  std::map<std::string, Mapped> files_;     // unmapped after every font is closed
  std::vector<std::string> paths_;          // face index to font file; 0 is the Japanese font
  int latin_ = -1;                          // the proportional Latin face, -1 for none
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::unordered_map<char32_t, int> faceOfChar_;
  std::unordered_map<std::string, double> widths_;  // text to its advance at kReferencePx
};

}  // namespace frontend
