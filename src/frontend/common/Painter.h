// Draws a display list with SDL: the window's renderer and the screenshots' software renderer run
// this same code.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/common/FontSet.h"
#include "frontend/common/TextLayout.h"
#include "platform/Render.h"

namespace frontend {

// Owns the fonts and a cache of rendered text and of text layouts for one SDL renderer. The device
// screen is shown whole inside the target ("show all", the target's own margins darker still), and
// the stage "show all" inside the screen: the screen's margins around the stage are dark, the stage
// itself white, and whatever lies beyond the stage edges still shows in them. Text is laid out in
// stage units (TextLayout), so it breaks the same at every size it is drawn at.
class Painter {
 public:
  // Throws std::runtime_error when SDL_ttf or the Japanese font cannot be opened.
  explicit Painter(SDL_Renderer* renderer);
  // Frees the cached text.
  ~Painter();
  // Not copied: it owns SDL resources.
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Clears a target of width x height pixels that is the device screen itself (a screenshot), and
  // draws the stage backdrop and every operation.
  void paint(const std::vector<platform::DrawOp>& ops, int width, int height);
  // Clears a target of width x height pixels, shows the device screen where fit puts it, and draws
  // the stage backdrop and every operation, nothing outside the screen.
  void paint(const std::vector<platform::DrawOp>& ops, int width, int height, const platform::ScreenFit& fit);
  // Draws one more operation with the placement of the last paint (overlays: web panels, videos).
  void draw(const platform::DrawOp& op);
  // Where the stage sat in the last paint.
  const platform::Viewport& viewport() const { return fit_.stage; }
  // The lines of every text drawn since the last paint began, in drawing order.
  const std::vector<std::vector<std::string>>& lines() const { return lines_; }
  // Where the focused field's caret was drawn in the last paint, in target pixels.
  std::optional<SDL_Rect> caret() const { return caret_; }
  // How a text op is laid out, in stage units (cached).
  const TextLayout& layout(const std::string& text, const platform::DrawOp& op);

  static constexpr platform::Color kLetterbox = 0xFF101010;  // the target around the device screen
  static constexpr platform::Color kMargin = 0xFF262626;     // the screen around the stage
  static constexpr platform::Color kStage = 0xFFFFFFFF;

 private:
  // The texture of one run of text in one face (white, tinted when drawn).
  SDL_Texture* texture(const FontSet::Run& run, int px, int& w, int& h);
  // Fills a pixel rectangle.
  void fillRect(const SDL_FRect& r, platform::Color c);
  // Fills the ellipse inside a pixel rectangle.
  void fillEllipse(const SDL_FRect& r, platform::Color c);
  // Outlines a pixel rectangle.
  void strokeRect(const SDL_FRect& r, platform::Color c);
  // Draws a text operation in its pixel rectangle: laid out, aligned, with the composition
  // underlined and the caret of a focused field.
  void text(const platform::DrawOp& op, const SDL_FRect& r);
  // Drops cached text and layouts once the caches grow large.
  void trimCaches();

  SDL_Renderer* renderer_;
  FontSet fonts_;
  platform::ScreenFit fit_;
  struct Cached {
    SDL_Texture* texture;
    int w, h;
  };
  std::map<std::tuple<std::string, int, int>, Cached> textCache_;  // text, face, px
  std::map<std::tuple<std::string, double, double, double, bool>, TextLayout> layouts_;
  std::vector<std::vector<std::string>> lines_;
  std::optional<SDL_Rect> caret_;
};

}  // namespace frontend
