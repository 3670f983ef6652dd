// A software canvas with its own painter, as the window has: the front-end tests draw display lists
// on it and read its pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/common/Painter.h"
#include "platform/Render.h"

namespace frontend_test {

// A canvas of w x h pixels of a format (the window's surface has no alpha channel); the device
// screen (640 x 960) is placed "show all" in it. Pixels are read as 0xRRGGBB.
struct Canvas {
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<frontend::Painter> painter;
  Canvas(int w, int h, Uint32 format = SDL_PIXELFORMAT_ARGB8888)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)),
        renderer(SDL_CreateSoftwareRenderer(surface)),
        painter(std::make_unique<frontend::Painter>(renderer)) {}
  ~Canvas() {
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Where the device screen sits in the canvas.
  platform::ScreenFit fit() const { return platform::fitScreen(surface->w, surface->h, 640, 960); }
  // Paints the list whole and returns the pixels.
  std::vector<uint32_t> paint(const std::vector<platform::DrawOp>& ops) {
    painter->paint(ops, surface->w, surface->h, fit());
    SDL_RenderFlush(renderer);
    return pixels();
  }
  // Brings the canvas up to date with the list as the window does; returns the regions redrawn.
  std::vector<SDL_Rect> repaint(const std::vector<platform::DrawOp>& ops) {
    std::vector<SDL_Rect> regions = painter->repaint(ops, surface->w, surface->h, fit());
    SDL_RenderFlush(renderer);
    return regions;
  }
  // The pixel at (x, y).
  uint32_t at(int x, int y) const {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    return row[x] & 0xFFFFFF;
  }
  // The canvas's pixels as they stand, row by row.
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> out(static_cast<size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) out[static_cast<size_t>(y) * surface->w + x] = at(x, y);
    }
    return out;
  }
};

}  // namespace frontend_test
