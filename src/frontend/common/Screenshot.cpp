// Software-rendered screenshots, written as compressed PNG by SDL2_image.
#include "frontend/common/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "frontend/common/Painter.h"

namespace frontend {

namespace {

// Frees an SDL surface when its owner goes.
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Frees an SDL renderer when its owner goes.
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// Draws the list through the window's painter onto a new RGBA surface of width x height.
SurfacePtr draw(const std::vector<platform::DrawOp>& ops, int width, int height) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) throw std::runtime_error(std::string("screenshot surface: ") + SDL_GetError());
  const std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!renderer) throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
  Painter painter(renderer.get());
  painter.paint(ops, width, height);
  SDL_RenderPresent(renderer.get());
  return surface;
}

}  // namespace

std::vector<uint8_t> Screenshot::render(const std::vector<platform::DrawOp>& ops, int width, int height) {
  const SurfacePtr surface = draw(ops, width, height);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels.data() + static_cast<size_t>(y) * width * 4,
                static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                static_cast<size_t>(width) * 4);
  }
  return pixels;
}

// Draws the list and hands the surface to SDL2_image, which compresses it.
void Screenshot::write(const std::string& path, const std::vector<platform::DrawOp>& ops, int width,
                       int height) {
  const SurfacePtr surface = draw(ops, width, height);
  if (IMG_SavePNG(surface.get(), path.c_str()) != 0) {
    throw std::runtime_error("cannot write the screenshot " + path + ": " + SDL_GetError());
  }
}

}  // namespace frontend
