// Text operations drawn with SDL_ttf: laid out in stage units, set once in one white picture, then
// placed and tinted; the composition underlined and the caret of a focused field drawn over it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/common/Atlas.h"
#include "frontend/common/FontSet.h"
#include "frontend/common/Ink.h"
#include "frontend/common/TextLayout.h"
#include "platform/Render.h"

namespace frontend {

class TextDrawer {
 public:
  // The most of one text laid out and set: far beyond any box of the game, so that a text from
  // outside (a name of a damaged save) cannot cost memory without bound.
  static constexpr size_t kMaxTextBytes = 4096;
  static constexpr size_t kMaxTextLines = 32;

  TextDrawer(Ink& ink, Atlas& atlas);
  ~TextDrawer();
  TextDrawer(const TextDrawer&) = delete;
  TextDrawer& operator=(const TextDrawer&) = delete;

  // Starts a paint: the texts and caret recorded are forgotten; what recent paints did not use is
  // freed once the caches grow.
  void begin();
  // Draws a text operation in its pixel rectangle at scale pixels per stage unit: laid out, aligned,
  // with the composition underlined and the caret of a focused field; records its lines and caret.
  void draw(const platform::DrawOp& op, const SDL_FRect& r, double scale);
  // How a text op is laid out, in stage units (cached).
  const TextLayout& layout(const std::string& text, const platform::DrawOp& op);
  // The lines of every text drawn since the paint began, in drawing order.
  const std::vector<std::vector<std::string>>& lines() const { return lines_; }
  std::vector<std::vector<std::string>>& lines() { return lines_; }
  // Where the focused field's caret was drawn, in target pixels.
  std::optional<SDL_Rect>& caret() { return caret_; }
  const std::optional<SDL_Rect>& caret() const { return caret_; }

 private:
  // A text set in one white picture: where it sits from the box's top left, in pixels, and what the
  // underline and caret of a focused field need of each line.
  struct SetText {
    Picture picture;
    double x = 0, y = 0;
    struct Line {
      double x = 0;         // the line's start
      double glyphTop = 0;  // the top of the primary face's glyph box
    };
    std::vector<Line> lines;
    int px = 0, fontHeight = 0;
  };
  // The picture of a text laid out in a box at a scale, made on first use; nullptr when nothing of
  // it can be drawn.
  const SetText* set(const std::string& full, const TextLayout& laid, const platform::DrawOp& op,
                     const SDL_FRect& r, double scale);

  Ink& ink_;
  Atlas& atlas_;
  FontSet fonts_;
  // Texts by their text, size, box, alignment, the pixels per stage unit and the bytes shown.
  std::map<std::tuple<std::string, double, double, double, bool, std::string, double, size_t>, SetText>
      texts_;
  std::map<std::tuple<std::string, double, double, double, bool>, TextLayout> layouts_;
  std::vector<std::vector<std::string>> lines_;
  std::optional<SDL_Rect> caret_;
};

}  // namespace frontend
