// Draws a display list with SDL: the window's renderer and the screenshots' software renderer run
// this same code.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/common/FontSet.h"
#include "frontend/common/TextLayout.h"
#include "platform/Render.h"
#include "platform/Svg.h"

namespace frontend {

// Owns the fonts, the layouts and the pictures it has made for one SDL renderer. The device screen is
// shown whole inside the target ("show all", the target's own margins darker still), and the stage
// "show all" inside the screen: the screen's margins around the stage are dark, the stage itself
// white, and whatever lies beyond the stage edges still shows in them. Text is laid out in stage
// units (TextLayout), so it breaks the same at every size it is drawn at.
//
// Each thing is made once and then only placed: an ellipse is rendered to a picture the first time
// its size and colour appear, a text (all its lines, every face) to one white picture the first time
// its text, size and box appear; after that each is one textured quad per frame. The pictures share
// one atlas texture, so a run of them goes to the renderer as a single geometry call. Boxes are plain
// fills, opaque ones without blending, and nothing is drawn beneath an opaque box that covers the
// whole screen. What a frame no longer uses is freed once the caches grow.
//
// An SVG picture is rasterised by SDL_image at the pixel size its box covers on the target and kept
// as a texture of its own, keyed by the file, that size and the part rasterised: it is copied pixel
// for pixel (crisp at any screen size, mirrored for flips) until its size changes, when the raster of
// the old size is dropped. Only the part of a picture far larger than the screen that shows on the
// screen is rasterised (a backdrop that bleeds beyond the stage), and nothing of one wholly off it.
// Each raster parses its document once, at its size; the new pictures of a paint (a screen change)
// are rasterised a few at once on worker threads before it draws. The files are read once and kept.
//
// A target that keeps its pixels between frames (the window's own framebuffer) is brought up to date
// by repaint(): each operation is compared with the one at its place in the last list, and only the
// pixels a changed one covered or covers are drawn again, clipped, with the operations that reach them.
class Painter {
 public:
  // Throws std::runtime_error when SDL_ttf or the Japanese font cannot be opened.
  explicit Painter(SDL_Renderer* renderer);
  // Frees the cached pictures.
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
  // Brings a target that still shows this painter's last repaint up to date with ops, redrawing only
  // where the picture can differ: the pixels each changed operation covered before and covers now.
  // Returns those regions (target pixels; empty when nothing changed). A target of another size or
  // placement, a change of what covers the whole screen, or an invalidate() paints it whole. The
  // pixels come out as paint() would draw them.
  std::vector<SDL_Rect> repaint(const std::vector<platform::DrawOp>& ops, int width, int height,
                                const platform::ScreenFit& fit);
  // Forgets what the target shows (it was lost or drawn over): the next repaint paints it whole.
  void invalidate() { kept_.reset(); }
  // Draws one more operation with the placement of the last paint (overlays: web panels, videos).
  void draw(const platform::DrawOp& op);
  // Where the stage sat in the last paint.
  const platform::Viewport& viewport() const { return fit_.stage; }
  // The lines of every text drawn since the last paint began, in drawing order (a text hidden under
  // an opaque box covering the screen is not drawn).
  const std::vector<std::vector<std::string>>& lines() const { return lines_; }
  // Where the focused field's caret was drawn in the last paint, in target pixels.
  std::optional<SDL_Rect> caret() const { return caret_; }
  // How a text op is laid out, in stage units (cached).
  const TextLayout& layout(const std::string& text, const platform::DrawOp& op);

  // What the last paint cost: the draw calls it sent and the pictures it had to make.
  struct Counts {
    int quads = 0;       // textured quads (ellipses, texts and pictures)
    int fills = 0;       // filled and outlined rectangles
    int made = 0;        // pictures rendered because their look or text was new
    int batches = 0;     // geometry calls the quads went out in
    int rasterised = 0;  // SVG pictures rasterised (also counted in made)
  };
  const Counts& counts() const { return counts_; }
  // How many rasters of SVG pictures are kept.
  size_t rasters() const { return rasters_.size(); }

  static constexpr platform::Color kLetterbox = 0xFF101010;  // the target around the device screen
  static constexpr platform::Color kMargin = 0xFF262626;     // the screen around the stage
  static constexpr platform::Color kStage = 0xFFFFFFFF;

 private:
  // A picture made once and placed many times: a region of the atlas, or a texture of its own when
  // too large for it; and the paint that last used it.
  struct Picture {
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    bool own = false;  // its own texture, freed with it
    int w = 0, h = 0;
    uint64_t usedIn = 0;
  };
  // A text set in one white texture: where the texture sits from the box's top left, in pixels, and
  // what the underline and caret of a focused field need of each line.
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

  // What a paint of a list settles before drawing: the device screen's pixels, the colour beneath
  // everything (the ground) and the first operation drawn over it.
  struct Plan {
    SDL_Rect screen{};
    bool whole = false;  // the screen fills the target
    platform::Color ground = 0;
    size_t groundOp = 0;  // the operation whose fill is the ground: ops.size() for none, +1 the stage
    size_t first = 0;
  };
  // An SVG picture rasterised at one size: its texture (null when the file could not be drawn), its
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
  // A raster's key: the file, the picture's pixel width and height, and the part rasterised in those
  // pixels (x, y, w, h: the whole, or where a picture far larger than the screen shows on it).
  using RasterKey = std::tuple<std::string, int, int, int, int, int, int>;

  // What the target of repaint() shows: the list, its placement and each operation's extent.
  struct Kept {
    std::vector<platform::DrawOp> ops;
    std::vector<SDL_Rect> extents;  // from plan.first on
    int width = 0, height = 0;
    platform::ScreenFit fit;
    Plan plan;
  };

  // Starts a paint with a placement: resets the counts and the texts seen, trims the caches.
  void begin(const platform::ScreenFit& fit);
  // The plan of painting ops onto a target of width x height pixels with the current placement.
  Plan plan(const std::vector<platform::DrawOp>& ops, int width, int height) const;
  // Draws the planned list onto the whole target, or only inside region (then only the operations
  // whose extents meet it).
  void drawPlanned(const std::vector<platform::DrawOp>& ops, const Plan& p, const SDL_Rect* region,
                   const std::vector<SDL_Rect>* extents);
  // The target pixels an operation can touch with the current placement (a margin of a pixel round).
  SDL_Rect extent(const platform::DrawOp& op);
  // Adds a pixel rectangle to what the operation being measured touches.
  void touch(const SDL_FRect& r);
  // Draws one operation; its quads may wait in the queue.
  void drawOp(const platform::DrawOp& op);
  // Sends the queued quads and sets the renderer's draw blend mode unless it is already set.
  void setBlend(SDL_BlendMode mode);
  // Fills a pixel rectangle, blending only when the colour is translucent.
  void fillRect(const SDL_FRect& r, platform::Color c);
  // Outlines a pixel rectangle.
  void strokeRect(const SDL_FRect& r, platform::Color c);
  // Draws the ellipse inside a pixel rectangle from its cached texture.
  void fillEllipse(const SDL_FRect& r, platform::Color c);
  // Draws a picture operation over its pixel rectangle from the raster of its size.
  void picture(const platform::DrawOp& op, const SDL_FRect& r);
  // The raster of a picture at w x h pixels (the part given of it), rasterised on first use.
  Raster& raster(const RasterKey& key);
  // The raster of a surface SDL_image made (null: a picture not drawn), which it takes; counted
  // among the pictures made when counted.
  Raster rasterOf(SDL_Surface* surface, bool counted);
  // Where a picture operation over a pixel rectangle shows and the raster it is drawn from; nothing
  // when none of it shows.
  struct PictureAt {
    RasterKey key;
    SDL_Rect dst;
  };
  std::optional<PictureAt> pictureAt(const platform::DrawOp& op, const SDL_FRect& r) const;
  // Rasterises, a few at once, the pictures of ops (from first on) that have no raster yet.
  void prepareRasters(const std::vector<platform::DrawOp>& ops, size_t first);
  // A picture's file as read, read on first use (a fault is reported once on standard error).
  const Source& source(const std::string& path);
  // Draws a text operation in its pixel rectangle: laid out, aligned, with the composition
  // underlined and the caret of a focused field.
  void text(const platform::DrawOp& op, const SDL_FRect& r);
  // The texture of a text laid out in a box at the current scale, made on first use; nullptr when
  // nothing of it can be drawn.
  const SetText* setText(const std::string& full, const TextLayout& laid, const platform::DrawOp& op,
                         const SDL_FRect& r);
  // The picture of an ARGB surface, placed in the atlas when it fits; takes the surface.
  Picture upload(SDL_Surface* surface);
  // Empties the atlas: the pictures in it are made again when next drawn.
  void resetAtlas();
  // Queues a quad of a picture, tinted, at a pixel rectangle; quads of one texture in a row go to the
  // renderer together, as one geometry call.
  void quad(const Picture& picture, const SDL_FRect& dst, platform::Color tint);
  // Sends the queued quads.
  void flush();
  // Frees what recent paints did not use, once the caches grow large.
  void trimCaches();
  // Frees, at the end of a paint, the rasters of another size of a picture it drew, and the rasters
  // unused longest beyond the budget.
  void trimRasters();

  SDL_Renderer* renderer_;
  FontSet fonts_;
  platform::ScreenFit fit_;
  uint64_t paints_ = 0;
  Counts counts_;
  SDL_BlendMode blend_ = SDL_BLENDMODE_INVALID;  // the renderer's draw blend mode, as last set
  // The atlas every small picture is drawn from, filled shelf by shelf: a side of 1,024 pixels for a
  // target of up to 1,024 a side (4 MB rather than 16), 2,048 for a larger one.
  int atlasSize_ = 2048;
  SDL_Texture* atlas_ = nullptr;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  // The quads queued for one geometry call, and their texture.
  SDL_Texture* batchTexture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  // Ellipses by pixel width, height and colour.
  std::map<std::tuple<int, int, platform::Color>, Picture> ellipses_;
  // Texts by their text, size, box, alignment, the pixels per stage unit and the bytes shown.
  std::map<std::tuple<std::string, double, double, double, bool, std::string, double, size_t>, SetText>
      texts_;
  std::map<std::tuple<std::string, double, double, double, bool>, TextLayout> layouts_;
  // Rasters of SVG pictures, and their files as read.
  std::map<RasterKey, Raster> rasters_;
  std::map<std::string, Source, std::less<>> sources_;
  // The device screen in target pixels, in the current paint: what of a picture shows.
  SDL_Rect screen_{};
  std::vector<std::vector<std::string>> lines_;
  std::optional<SDL_Rect> caret_;
  // While measuring an extent nothing is drawn; what would be is gathered in touched_.
  bool measuring_ = false;
  SDL_Rect touched_{};
  std::optional<Kept> kept_;
};

}  // namespace frontend
