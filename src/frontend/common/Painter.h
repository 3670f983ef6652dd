// Draws a display list with SDL: the window's renderer and the screenshots' software renderer run
// this same code.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/common/Atlas.h"
#include "frontend/common/Ink.h"
#include "frontend/common/PictureCache.h"
#include "frontend/common/PixelRuns.h"
#include "frontend/common/RepaintTracker.h"
#include "frontend/common/TextDrawer.h"
#include "frontend/common/TextLayout.h"
#include "platform/Render.h"

namespace frontend {

// Owns, for one SDL renderer, the parts that draw: the ink every mark goes through (Ink), the atlas of
// small pictures and the ellipses on it (Atlas), the texts (TextDrawer), the SVG rasters
// (PictureCache) and what a kept target shows (RepaintTracker). The device screen is shown whole
// inside the target ("show all", the target's own margins darker still), and the stage "show all"
// inside the screen: the screen's margins around the stage are dark, the stage itself white, and
// whatever lies beyond the stage edges still shows in them. Text is laid out in stage units
// (TextLayout), so it breaks the same at every size it is drawn at.
//
// Each thing is made once and then only placed: an ellipse is rendered to a picture the first time
// its size and colour appear, a text (all its lines, every face) to one white picture the first time
// its text, size and box appear; after that each is one textured quad per frame, and a run of them
// goes to the renderer as a single geometry call. Boxes are plain fills, opaque ones without blending,
// and nothing is drawn beneath an opaque box that covers the whole screen. What a frame no longer uses
// is freed once the caches grow.
//
// A target that keeps its pixels between frames (the window's own framebuffer) is brought up to date
// by repaint(): each operation's extent is measured by running its drawing with the ink only
// reporting its marks, and only the pixels a changed operation covered or covers are drawn again,
// clipped, with the operations that reach them. With keepBackdrop(), the operations under the first
// one that changes from frame to frame (a screen's still backdrop under its moving figures) are
// composed once in the target surface's own pixel format, and a region is drawn again as a copy of
// its rows and the operations above.
class Painter {
 public:
  // Throws std::runtime_error when SDL_ttf or the Japanese font cannot be opened.
  explicit Painter(SDL_Renderer* renderer);
  // Not copied: it owns SDL resources.
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Clears a target of width x height pixels that is the device screen itself (a screenshot), and
  // draws the stage backdrop and every operation.
  void paint(const std::vector<platform::DrawOp>& ops, int width, int height);
  // Clears a target of width x height pixels, shows the device screen where fit puts it, and draws
  // the stage backdrop and every operation, nothing outside the screen.
  void paint(const std::vector<platform::DrawOp>& ops, int width, int height, const platform::ScreenFit& fit);
  // Brings a target that still shows this painter's last repaint up to date with ops, redrawing only
  // where the picture can differ: the pixels each changed operation covered before and covers now.
  // Returns those regions (target pixels; empty when nothing changed). A target of another size or
  // placement, a change of what covers the whole screen, or an invalidate() paints it whole. The
  // pixels come out as paint() would draw them.
  std::vector<SDL_Rect> repaint(const std::vector<platform::DrawOp>& ops, int width, int height,
                                const platform::ScreenFit& fit);
  // Forgets what the target shows (it was lost or drawn over): the next repaint paints it whole.
  void invalidate() {
    repaint_.forget();
    backdrop_.ops.clear();
    steadyNeeded_ = kSteadyFrames;
  }
  // Lets repaint() keep a backdrop for the surface the renderer draws on (the window's, of 4-byte
  // pixels): composed in its pixel format, so that its blends are the surface's own, and copied onto
  // it row by row; and lets the ink write opaque pictures onto it from their runs (Ink::drawsOn).
  // The surface outlives the painter.
  void keepBackdrop(SDL_Surface* target) {
    backdropTarget_ = target;
    ink_.drawsOn(target);
  }
  // Draws one more operation with the placement of the last paint (overlays: web panels, videos).
  void draw(const platform::DrawOp& op);
  // Where the stage sat in the last paint.
  const platform::Viewport& viewport() const { return fit_.stage; }
  // The lines of every text drawn since the last paint began, in drawing order (a text hidden under
  // an opaque box covering the screen is not drawn).
  const std::vector<std::vector<std::string>>& lines() const { return text_.lines(); }
  // Where the focused field's caret was drawn in the last paint, in target pixels.
  std::optional<SDL_Rect> caret() const { return text_.caret(); }
  // How a text op is laid out, in stage units (cached).
  const TextLayout& layout(const std::string& text, const platform::DrawOp& op) {
    return text_.layout(text, op);
  }

  // What the last paint cost: the draw calls it sent and the pictures it had to make.
  using Counts = PaintCounts;
  const Counts& counts() const { return ink_.counts(); }
  // How many rasters of SVG pictures are kept, and how many of them hold a texture (the others are
  // kept as runs of one colour).
  size_t rasters() const { return pictures_.size(); }
  size_t textures() const { return pictures_.textures(); }
  // What the rasters take: those the last paint drew, and the rest kept.
  PictureCache::Usage pictureUsage() const { return pictures_.usage(); }
  // The pictures the screens that can come next show, as the display list draws them: rasterised in
  // the background at the size the next paint's placement draws them (PictureCache::prepareAhead).
  void prepareAhead(std::vector<platform::DrawOp> ops) { pictures_.prepareAhead(std::move(ops)); }
  // How many rasters made ahead no paint has drawn yet.
  size_t madeAhead() const { return pictures_.madeAhead(); }
  // A frame with nothing to paint: a few milliseconds of it go to making textures of what was made
  // ahead, as the end of a quick paint does.
  void idle() { pictures_.adoptAhead(SDL_GetTicks64()); }
  // The wait before the next paint, due at untilMs (SDL's ticks): until shortly before then, what is
  // made ahead gets its texture as soon as it is made.
  void idleUntil(uint64_t untilMs) { pictures_.adoptAheadUntil(untilMs); }

  static constexpr platform::Color kLetterbox = 0xFF101010;  // the target around the device screen
  static constexpr platform::Color kMargin = 0xFF262626;     // the screen around the stage
  static constexpr platform::Color kStage = 0xFFFFFFFF;

 private:
  // Starts a paint with a placement: resets the counts and the texts seen, trims the caches.
  void begin(const platform::ScreenFit& fit);
  // The plan of painting ops onto a target of width x height pixels with the current placement.
  PaintPlan plan(const std::vector<platform::DrawOp>& ops, int width, int height) const;
  // Draws the planned list up to end onto the whole target, or only inside region (then only the
  // operations whose extents meet it).
  void drawPlanned(const std::vector<platform::DrawOp>& ops, size_t end, const PaintPlan& p,
                   const SDL_Rect* region, const std::vector<SDL_Rect>* extents);
  // Whether the kept backdrop holds what ops draw under its end; makes it again when the list has
  // changed from the same place for a few frames and it does not, on a target of up to a million
  // pixels and a frame whose regions cover at most a quarter of it.
  bool backdropFor(const std::vector<platform::DrawOp>& ops, const PaintPlan& p, int width, int height,
                   const std::vector<SDL_Rect>& regions);
  // Draws one operation; its quads may wait in the ink's queue.
  void drawOp(const platform::DrawOp& op);

  // Declared in the order they are made: each part draws through the ink, the ellipses and texts
  // onto the atlas.
  Ink ink_;
  Atlas atlas_;
  Ellipses ellipses_;
  TextDrawer text_;
  PictureCache pictures_;
  RepaintTracker repaint_;
  platform::ScreenFit fit_;
  // The backdrop: the target's pixels as the list's operations before ops.size() (from the plan's
  // first) draw them, kept in the placement the repaints keep (none when ops is empty).
  struct Backdrop {
    std::vector<uint32_t> pixels;  // the surface's size and format, when not kept as runs
    PixelRuns runs;
    std::vector<platform::DrawOp> ops;
    uint64_t since = 0;  // the repaint that composed it
  };
  SDL_Surface* backdropTarget_ = nullptr;  // none: no backdrop kept
  Backdrop backdrop_;
  // Where the list first changed from the frame before, and for how many frames in a row it has there.
  size_t changeAt_ = 0;
  int changedThereFor_ = 0;
  // Frames of a list changing from the same operation before a backdrop is composed under it.
  static constexpr int kSteadyFrames = 3;
  int steadyNeeded_ = kSteadyFrames;  // now: more after a backdrop that lasted less than a second
  uint64_t repaints_ = 0;
};

}  // namespace frontend
