// Draws a display list with SDL: the window's renderer and the screenshots' software renderer run
// this same code.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Render.h"

namespace frontend {

// Owns the fonts (one per pixel size) and a cache of rendered text for one SDL renderer. The stage is
// drawn "show all": the margins around it are dark, the stage itself white, and whatever lies beyond
// the stage edges still shows in the margins.
class Painter {
 public:
  // Throws std::runtime_error when SDL_ttf or the Japanese font cannot be opened.
  explicit Painter(SDL_Renderer* renderer);
  // Frees the fonts and the cached text.
  ~Painter();
  // Not copied: it owns SDL resources.
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Clears the target (width x height pixels) and draws the stage backdrop and every operation.
  void paint(const std::vector<platform::DrawOp>& ops, int width, int height);
  // Draws one more operation with the viewport of the last paint (overlays: web panels, videos).
  void draw(const platform::DrawOp& op);
  // Where the stage sat in the last paint.
  const platform::Viewport& viewport() const { return viewport_; }

  static constexpr platform::Color kMargin = 0xFF262626;
  static constexpr platform::Color kStage = 0xFFFFFFFF;

 private:
  // The font of a pixel size.
  TTF_Font* font(int px);
  // The texture of one line of text (white, tinted when drawn).
  SDL_Texture* line(const std::string& text, int px, int& w, int& h);
  // Splits a text at line feeds and wherever a line would be wider than maxWidth pixels.
  std::vector<std::string> wrap(const std::string& text, TTF_Font* font, double maxWidth);
  // Fills a pixel rectangle.
  void fillRect(const SDL_FRect& r, platform::Color c);
  // Fills the ellipse inside a pixel rectangle.
  void fillEllipse(const SDL_FRect& r, platform::Color c);
  // Outlines a pixel rectangle.
  void strokeRect(const SDL_FRect& r, platform::Color c);
  // Draws a text operation in its pixel rectangle, wrapped and aligned.
  void text(const platform::DrawOp& op, const SDL_FRect& r);
  // Drops cached text once the cache grows large.
  void trimCache();

  SDL_Renderer* renderer_;
  std::string fontPath_;
  platform::Viewport viewport_;
  std::map<int, TTF_Font*> fonts_;
  struct Cached {
    SDL_Texture* texture;
    int w, h;
  };
  std::map<std::pair<std::string, int>, Cached> textCache_;
};

}  // namespace frontend
