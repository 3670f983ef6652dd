// Software-rendered screenshots, written as compressed PNG by libpng.
#include "frontend/common/Screenshot.h"

#include <SDL.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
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

// Frees an SDL renderer when its owner goes.
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// The screen is opaque: it is drawn on a surface without alpha in the window framebuffer's channel
// order (and the pictures'), whose bytes run B, G, R, unused.
constexpr uint32_t kScreenFormat =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_BGRX8888;

// A surface of one size with the software renderer and the painter that draw on it. It is
// kept from one shot to the next, so the fonts are opened and each look and text is made once, as
// in the window.
struct Canvas {
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  std::unique_ptr<Painter> painter;
};

// The canvas for shots of width x height, made anew when the size changes.
Canvas& canvas(int width, int height) {
  static thread_local std::unique_ptr<Canvas> kept;
  if (kept && kept->surface->w == width && kept->surface->h == height) return *kept;
  kept.reset();
  auto made = std::make_unique<Canvas>();
  made->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kScreenFormat));
  if (!made->surface) throw std::runtime_error(std::string("screenshot surface: ") + SDL_GetError());
  made->renderer.reset(SDL_CreateSoftwareRenderer(made->surface.get()));
  if (!made->renderer) throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
  made->painter = std::make_unique<Painter>(made->renderer.get());
  kept = std::move(made);
  return *kept;
}

// Draws the list through the window's painter onto the canvas of width x height.
SDL_Surface& draw(const std::vector<platform::DrawOp>& ops, int width, int height) {
  Canvas& c = canvas(width, height);
  c.painter->paint(ops, width, height);
  SDL_RenderPresent(c.renderer.get());
  return *c.surface;
}

// libpng's report of a failure: kept in the writer's message and ended by a jump back to it.
void pngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(error, 256, "%s", message);
  png_longjmp(png, 1);
}

// libpng's warnings change nothing in the file: they are not shown.
void pngWarning(png_structp, png_const_charp) {}

// Writes the surface's rows to an open file as an 8-bit RGB PNG; false with error filled when libpng
// fails. Each row is stored unfiltered and deflated at
// level 3: flat fills and smoothed edges compress well so, at a fraction of the time libpng's
// defaults take (every filter tried on every row, level 6).
bool writePng(std::FILE* file, const SDL_Surface& surface, char (&error)[256]) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, pngError, pngWarning);
  if (!png) {
    std::snprintf(error, sizeof error, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    if (!info) std::snprintf(error, sizeof error, "out of memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.w), static_cast<png_uint_32>(surface.h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows are B, G, R, unused bytes; the unused one is dropped
  png_set_bgr(png);
  for (int y = 0; y < surface.h; ++y) {
    png_write_row(png,
                  static_cast<png_const_bytep>(surface.pixels) + static_cast<ptrdiff_t>(y) * surface.pitch);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> Screenshot::render(const std::vector<platform::DrawOp>& ops, int width, int height) {
  const SDL_Surface& surface = draw(ops, width, height);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  // The opaque screen's pixels with their alpha full.
  if (SDL_ConvertPixels(width, height, kScreenFormat, surface.pixels, surface.pitch, SDL_PIXELFORMAT_RGBA32,
                        pixels.data(), width * 4) != 0) {
    throw std::runtime_error(std::string("screenshot pixels: ") + SDL_GetError());
  }
  return pixels;
}

// Draws the list and writes it; a file that cannot be finished is removed.
void Screenshot::write(const std::string& path, const std::vector<platform::DrawOp>& ops, int width,
                       int height) {
  const SDL_Surface& surface = draw(ops, width, height);
  // Only ever a regular file: a link in the file's place is not followed, and a FIFO or a device
  // neither blocks the open nor takes the picture.
  struct stat held {};
  if (::lstat(path.c_str(), &held) == 0 && !S_ISREG(held.st_mode)) {
    throw std::runtime_error("cannot write the screenshot " + path + ": " +
                             (S_ISLNK(held.st_mode) ? "it is a link" : "not a regular file"));
  }
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    const std::string why = errno == ELOOP ? "it is a link" : std::strerror(errno);
    throw std::runtime_error("cannot write the screenshot " + path + ": " + why);
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot write the screenshot " + path + ": not a regular file");
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    throw std::runtime_error("cannot write the screenshot " + path + ": " + std::strerror(errno));
  }
  char error[256] = "";
  bool written = writePng(file, surface, error);
  if (std::fclose(file) != 0 && written) {
    std::snprintf(error, sizeof error, "%s", std::strerror(errno));
    written = false;
  }
  if (!written) {
    std::remove(path.c_str());
    throw std::runtime_error("cannot write the screenshot " + path + ": " + error);
  }
}

}  // namespace frontend
