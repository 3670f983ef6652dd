// SVG pictures on the target: each rasterised by SDL_image at the pixel size its box covers and kept
// as a texture of its own until its size changes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "frontend/common/Ink.h"
#include "frontend/common/PixelRuns.h"
#include "platform/Render.h"
#include "platform/Svg.h"

namespace frontend {

// A raster is keyed by the file, that size and the part rasterised: it is copied pixel for pixel
// (crisp at any screen size, mirrored for flips). Only the part of a picture far larger than the
// screen that shows on the screen is rasterised (a backdrop that bleeds beyond the stage), and nothing
// of one wholly off it. Each raster parses its document once, at its size, on one of a few worker
// threads. The pictures of the screens that can come next (prepareAhead) are rasterised there in the
// background, largest first, so the paint that first shows them finds them made; the new pictures
// of a paint that were not made ahead go before anything else on the workers and on this thread at
// once, and the paint waits only for those it draws. The files are read once and kept.
//
// The art is flat colour, so a raster is also kept as runs of one colour (a backdrop in 2 % of its
// pixels' size): a raster not drawn lately keeps only its runs, and one made ahead has only its runs
// until a paint draws it, when its texture is filled from them (far quicker than rasterising); a
// large one the next screens want (a backdrop of a large window) gets its texture between paints. A
// raster with too many runs to be worth it keeps its texture, or its pixels where the ink writes
// them (on the window's surface). Where the ink writes runs, no texture is made until a copy needs
// one (onto a texture, or scaled). At the end of a paint the rasters of
// another size of a picture it drew go, those unused longest beyond a budget in proportion to the
// screen, and those made ahead that no request wants any more.
class PictureCache {
 public:
  explicit PictureCache(Ink& ink);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The device screen in target pixels, for the paint starting: what of a picture shows.
  void setScreen(const SDL_Rect& screen);
  // Rasterises, a few at once, the pictures of ops (from first on) that have no raster yet.
  void prepare(const std::vector<platform::DrawOp>& ops, size_t first, const platform::Viewport& stage);
  // Draws a picture operation over its pixel rectangle from the raster of its size.
  void draw(const platform::DrawOp& op, const SDL_FRect& r);
  // Frees, at the end of a paint, the rasters of another size of a picture it drew, the rasters
  // unused longest beyond the budget and those made ahead that no request wants; then, when the paint
  // was quick, makes textures of rasters made ahead for a few milliseconds, so the paint that first
  // shows them only draws.
  void trim();
  // How many rasters are kept, and how many of them hold a texture.
  size_t size() const { return rasters_.size(); }
  size_t textures() const;
  // What the rasters take, in bytes: those the last paint drew (their textures), and the rest kept
  // (textures and runs, with what the workers made and no paint has taken in yet).
  struct Usage {
    size_t shown = 0, kept = 0;
    int64_t shownBytes = 0, keptBytes = 0;
  };
  Usage usage() const;
  // The pictures a later paint may draw (those of the screens that can come next), as the display
  // list draws them: each is rasterised in the background at the size the last paint's placement
  // draws it, unless a raster of that size is kept. It replaces the last request: what that one still
  // waits for is not made, and what it made that no paint drew goes at the end of the next paint.
  void prepareAhead(std::vector<platform::DrawOp> ops);
  // How many rasters made ahead wait for a paint to draw them.
  size_t madeAhead() const;
  // Takes in the rasters made ahead (making the textures of those kept whole) until a few
  // milliseconds have passed since sinceMs (SDL's ticks): for the time between paints (trim() calls
  // it with the paint's start).
  void adoptAhead(uint64_t sinceMs);
  // Takes in the rasters made ahead, waiting for those still being made, until a few milliseconds
  // before untilMs (SDL's ticks, when the next paint is due): for a wait between paints.
  void adoptAheadUntil(uint64_t untilMs);

 private:
  // Pixels as made: their runs (none: kept whole), size and format, and whether every one is opaque.
  struct Pixels {
    PixelRuns runs;
    Uint32 format = 0;
    int w = 0, h = 0;
    bool opaque = false;
    SDL_Rect inked{0, 0, 0, 0};  // the part that is not wholly transparent (empty: none is)
  };
  // A picture rasterised at one size: its texture (null when the file could not be drawn, or while
  // only its runs or whole pixels are kept), its pixels, and the paint that last drew it.
  struct Raster : Pixels {
    SDL_Texture* texture = nullptr;
    SDL_Surface* whole = nullptr;  // its pixels, when kept whole (no runs) for the ink to write
    uint64_t usedIn = 0;
    bool ahead = false;        // made for a screen that may come next, not drawn yet
    bool filledAhead = false;  // wanted next: its texture is made between paints and kept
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
  // The same key with its file named by a view of the display list's path: what a paint looks its
  // rasters up by, without copying the path.
  using RasterKeyView = std::tuple<std::string_view, int, int, int, int, int, int>;
  static RasterKey owned(const RasterKeyView& key) {
    const auto& [path, w, h, x, y, partW, partH] = key;
    return {std::string(path), w, h, x, y, partW, partH};
  }
  // Orders keys and views of them alike, so the rasters are found by a view.
  struct KeyOrder {
    using is_transparent = void;
    static RasterKeyView view(const RasterKey& key) {
      const auto& [path, w, h, x, y, partW, partH] = key;
      return {path, w, h, x, y, partW, partH};
    }
    static const RasterKeyView& view(const RasterKeyView& key) { return key; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return view(a) < view(b);
    }
  };
  // A raster as a worker makes it: its surface (null: not drawn, or made ahead and kept as runs
  // only) and its pixels.
  struct Made : Pixels {
    SDL_Surface* surface = nullptr;
    bool ahead = false;  // made before the paint asked for it
  };
  // A raster to make: its key and its file, as read.
  struct Job {
    RasterKey key;
    const Source* file = nullptr;
  };
  class Workers;
  // Where a picture operation over a pixel rectangle shows and the raster it is drawn from.
  struct PictureAt {
    RasterKeyView key;
    SDL_Rect dst;
  };

  std::optional<PictureAt> at(const platform::DrawOp& op, const SDL_FRect& r) const;
  // The raster of a key, rasterised on first use, with its texture when withTexture (one kept as
  // runs alone gets it filled from them).
  Raster& raster(const RasterKeyView& key, bool withTexture);
  // A raster kept, with its texture when withTexture.
  Raster& textured(Raster& kept, bool withTexture);
  // The raster of what a worker made, whose pixels it takes (a texture only when they are kept whole
  // or withTexture, and not when the ink writes it from its runs or pixels); counted among the
  // pictures made when counted.
  Raster rasterOf(Made made, bool counted, bool withTexture);
  // Takes in a raster made ahead and not drawn yet.
  void adopt(RasterKey key, Made made);
  // Marks the rasters the next screens want whose textures are made between paints and kept: all
  // but the smallest, up to a number of pixels in all that the frame showing them fills.
  void chooseFilledAhead();
  // Fills the texture of the largest such raster that has none; false when there is none.
  bool fillAhead();
  // Hands the workers the request of prepareAhead() at the placement of the paint starting.
  void queueAhead();
  // Whether the ink draws a raster straight from its runs, needing no texture (on the window's
  // surface).
  bool writtenFromRuns(const Pixels& pixels) const {
    return !pixels.runs.empty() && ink_.writesRuns(pixels.format);
  }
  // Lets go of a raster's texture and pixels.
  static void release(Raster& raster);
  // A raster this paint draws: when it was made ahead, counted as such.
  void drawing(Raster& raster);
  // True when the request of prepareAhead() wants the raster of key, or one of the last few paints'
  // requests did.
  bool wanted(const RasterKey& key) const;
  // A picture's file as read, read on first use (a fault is reported once on standard error).
  const Source& source(std::string_view path);

  Ink& ink_;
  std::map<RasterKey, Raster, KeyOrder> rasters_;
  std::map<std::string, Source, std::less<>> sources_;
  SDL_Rect screen_{};
  platform::Viewport stage_{};
  uint64_t paintStartedMs_ = 0;  // SDL's ticks when the paint began
  // Counts the changes that chooseFilledAhead() and fillAhead() read (a raster in or out, drawn, its
  // texture let go, a new request): with the paint's number, what each last found holds until it
  // moves, so the waits of a screen at rest ask nothing of the rasters.
  uint64_t changes_ = 0;
  std::pair<uint64_t, uint64_t> chosenAt_{UINT64_MAX, 0};
  std::pair<uint64_t, uint64_t> nothingToFillAt_{UINT64_MAX, 0};
  // The last request of prepareAhead(), the placement its keys were found at (none: not yet handed
  // to the workers) and those keys.
  std::vector<platform::DrawOp> ahead_;
  std::optional<std::pair<SDL_Rect, platform::Viewport>> aheadAt_;
  std::set<RasterKey> aheadKeys_;
  // The keys of the requests before it, wanted still until the paint latelyUntil_.
  std::set<RasterKey> lately_;
  uint64_t latelyUntil_ = 0;
  // Last: its threads end before the files they read go.
  std::unique_ptr<Workers> workers_;
};

}  // namespace frontend
