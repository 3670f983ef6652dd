// SVG pictures on the target: each rasterised by SDL_image at the pixel size its box covers and kept
// as a texture of its own until its size changes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/common/Ink.h"
#include "platform/Render.h"
#include "platform/Svg.h"

namespace frontend {

// A raster is keyed by the file, that size and the part rasterised: it is copied pixel for pixel
// (crisp at any screen size, mirrored for flips). Only the part of a picture far larger than the
// screen that shows on the screen is rasterised (a backdrop that bleeds beyond the stage), and nothing
// of one wholly off it. Each raster parses its document once, at its size; the new pictures of a
// paint (a screen change) are rasterised a few at once on worker threads, largest first, before it
// draws. The files are read once and kept; at the end of a paint the rasters of another size of a
// picture it drew go, and those unused longest beyond a budget in proportion to the screen.
class PictureCache {
 public:
  explicit PictureCache(Ink& ink) : ink_(ink) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The device screen in target pixels, for the paint starting: what of a picture shows.
  void setScreen(const SDL_Rect& screen) { screen_ = screen; }
  // Rasterises, a few at once, the pictures of ops (from first on) that have no raster yet.
  void prepare(const std::vector<platform::DrawOp>& ops, size_t first, const platform::Viewport& stage);
  // Draws a picture operation over its pixel rectangle from the raster of its size.
  void draw(const platform::DrawOp& op, const SDL_FRect& r);
  // Frees, at the end of a paint, the rasters of another size of a picture it drew, and the rasters
  // unused longest beyond the budget.
  void trim();
  // How many rasters are kept.
  size_t size() const { return rasters_.size(); }

 private:
  // A picture rasterised at one size: its texture (null when the file could not be drawn), its
  // pixels, whether every pixel is opaque, and the paint that last drew it.
  struct Raster {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false;
    uint64_t usedIn = 0;
  };
  // An SVG file as read: its text and root element; ok false when it could not be read.
  struct Source {
    std::string text;
    platform::svg::Root root;
    bool ok = false;
  };
  // The file, the picture's pixel width and height, and the part rasterised in those pixels (x, y,
  // w, h: the whole, or where a picture far larger than the screen shows on it).
  using RasterKey = std::tuple<std::string, int, int, int, int, int, int>;
  // Where a picture operation over a pixel rectangle shows and the raster it is drawn from.
  struct PictureAt {
    RasterKey key;
    SDL_Rect dst;
  };

  std::optional<PictureAt> at(const platform::DrawOp& op, const SDL_FRect& r) const;
  // The raster of a key, rasterised on first use.
  Raster& raster(const RasterKey& key);
  // The raster of a surface SDL_image made (null: a picture not drawn), which it takes; counted
  // among the pictures made when counted.
  Raster rasterOf(SDL_Surface* surface, bool counted);
  // A picture's file as read, read on first use (a fault is reported once on standard error).
  const Source& source(const std::string& path);

  Ink& ink_;
  std::map<RasterKey, Raster> rasters_;
  std::map<std::string, Source, std::less<>> sources_;
  SDL_Rect screen_{};
};

}  // namespace frontend
