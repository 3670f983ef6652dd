// Software-rendered screenshots, written as PNG.
#include "frontend/common/Screenshot.h"

#include <SDL.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "frontend/common/Painter.h"
#include "frontend/common/PngWriter.h"

namespace frontend {

std::vector<uint8_t> Screenshot::render(const std::vector<platform::DrawOp>& ops, int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw std::runtime_error(std::string("screenshot surface: ") + SDL_GetError());
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    SDL_FreeSurface(surface);
    throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  try {
    Painter painter(renderer);
    painter.paint(ops, width, height);
    SDL_RenderPresent(renderer);
    for (int y = 0; y < height; ++y) {
      std::memcpy(pixels.data() + static_cast<size_t>(y) * width * 4,
                  static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                  static_cast<size_t>(width) * 4);
    }
  } catch (...) {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    throw;
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return pixels;
}

void Screenshot::write(const std::string& path, const std::vector<platform::DrawOp>& ops, int width,
                       int height) {
  PngWriter::write(path, width, height, render(ops, width, height));
}

}  // namespace frontend
