// The one way the painter's parts put pixels on an SDL renderer: every mark (a fill, an outline, a
// quad of a picture, a copy of a raster) reports the pixels it touches in the same call that draws
// it, so what a repaint measures is what a paint draws.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "frontend/common/PixelRuns.h"
#include "platform/Render.h"

namespace frontend {

// The channels of an ARGB colour.
inline uint8_t alphaOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 24);
}
inline uint8_t redOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 16);
}
inline uint8_t greenOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 8);
}
inline uint8_t blueOf(platform::Color c) {
  return static_cast<uint8_t>(c);
}

// What a paint cost: the draw calls it sent and the pictures it had to make.
struct PaintCounts {
  int quads = 0;         // textured quads (ellipses, texts and pictures)
  int fills = 0;         // filled and outlined rectangles
  int made = 0;          // pictures rendered because their look or text was new
  int batches = 0;       // geometry calls the quads went out in
  int rasterised = 0;    // SVG pictures rasterised (also counted in made)
  int ready = 0;         // SVG pictures made ahead, first drawn by this paint (not counted in made)
  int backdrops = 0;     // backdrops composed (Painter::keepBackdrop)
  int fromBackdrop = 0;  // regions drawn again from the kept backdrop
  int written = 0;       // copies written straight onto the target from runs (also counted in quads)
};

// A picture made once and placed many times: a region of a texture (the atlas's, or its own when too
// large for the atlas), and the paint that last used it.
struct Picture {
  SDL_Texture* texture = nullptr;
  SDL_Rect src{};
  bool own = false;  // its own texture, freed with it
  int w = 0, h = 0;
  int textureW = 0, textureH = 0;  // the texture's size, for the quad's texture coordinates
  uint64_t usedIn = 0;
};

// What a copy of a raster is drawn from: its texture (asked for only when needed), its pixels as
// runs of a format when it keeps them, and whether every pixel is opaque; or, kept whole, its pixels
// in a surface of that format.
struct CopySource {
  SDL_Texture* texture = nullptr;
  const PixelRuns* runs = nullptr;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  bool opaque = false;
  const SDL_Surface* whole = nullptr;
};

// Draws onto one renderer, queueing the quads of one texture in a row for a single geometry call.
// A measure runs drawing code with nothing drawn: the marks only report where they would go.
class Ink {
 public:
  explicit Ink(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~Ink();
  Ink(const Ink&) = delete;
  Ink& operator=(const Ink&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  // The surface the renderer draws on (the window's), whose pixels the ink may write itself while
  // the renderer has no texture as its target: a raster kept as runs or whole is copied onto it from
  // its runs or pixels, tinted and blended, as SDL would draw it. None: every mark goes through SDL.
  void drawsOn(SDL_Surface* surface) { surface_ = surface; }
  // Whether a raster kept as runs or whole in a format is written from them onto the surface drawn
  // on (so it needs no texture there; one without alpha that a copy fades does).
  bool writesRuns(Uint32 format) const;
  // Starts a paint: the counts start again and the paint number moves on.
  void begin();
  // The number of the current paint (what the caches stamp a picture used with).
  uint64_t paint() const { return paints_; }
  PaintCounts& counts() { return counts_; }
  const PaintCounts& counts() const { return counts_; }

  // The target pixels the marks of draw() would touch (a margin of a pixel round), nothing drawn.
  template <typename Draw>
  SDL_Rect measure(Draw&& draw) {
    measuring_ = true;
    touched_ = {};
    std::forward<Draw>(draw)();
    measuring_ = false;
    return touched_;
  }

  // The marks. Each reports its rectangle, then draws unless measuring.
  // Fills a pixel rectangle, blending only when the colour is translucent.
  void fill(const SDL_FRect& r, platform::Color c);
  // The same on whole pixels.
  void fill(const SDL_Rect& r, platform::Color c);
  // Outlines a pixel rectangle.
  void stroke(const SDL_FRect& r, platform::Color c);
  // Queues a quad of a picture, tinted, at a pixel rectangle; quads of one texture in a row go to the
  // renderer together.
  void quad(const Picture& picture, const SDL_FRect& dst, platform::Color tint);
  // Copies a whole raster pixel for pixel onto dst, tinted and mirrored by flip (SDL_RendererFlip
  // bits). made(withTexture) gives what it is drawn from (CopySource), its texture only when
  // withTexture, and is asked only when drawing. No texture when one is needed: nothing is drawn.
  // inked, within dst, holds every pixel of the copy that is not wholly transparent: all it reports
  // and writes (a transparent pixel leaves the target as it is, blended or tinted).
  template <typename Made>
  void copy(const SDL_Rect& dst, const SDL_Rect& inked, Made&& made, platform::Color tint, int flip) {
    if (SDL_RectEmpty(&inked)) return;
    touch(SDL_FRect{static_cast<float>(inked.x), static_cast<float>(inked.y), static_cast<float>(inked.w),
                    static_cast<float>(inked.h)});
    if (measuring_) return;
    if (write(made(false), dst, inked, tint, flip)) return;
    const CopySource from = made(true);
    copyTexture(from.texture, from.opaque, dst, tint, flip);
  }
  template <typename Made>
  void copy(const SDL_Rect& dst, Made&& made, platform::Color tint, int flip) {
    copy(dst, dst, std::forward<Made>(made), tint, flip);
  }
  // Writes the rows of r of pixels of the target surface's size and format straight onto it, after
  // what was drawn before (the painter's kept backdrop).
  void put(SDL_Surface& target, const std::vector<uint32_t>& pixels, const SDL_Rect& r);
  void put(SDL_Surface& target, const PixelRuns& runs, const SDL_Rect& r);
  // Sends the queued quads.
  void flush();

  // The frame around the marks, not part of any operation: the clip, and opaque fills of the target
  // beneath everything.
  void clip(const SDL_Rect* r);
  void clear(platform::Color c);
  void ground(const SDL_Rect& r, platform::Color c);

 private:
  void touch(const SDL_FRect& r);
  // A plain fill or outline of a colour over r reported; true when it is to be drawn, the blend and
  // colour set for it.
  bool plain(const SDL_FRect& r, platform::Color c);
  // Sends the queued quads and sets the renderer's draw blend mode unless it is already set.
  void setBlend(SDL_BlendMode mode);
  void copyTexture(SDL_Texture* texture, bool opaque, const SDL_Rect& dst, platform::Color tint, int flip);
  // Writes a copy straight onto the surface drawn on from the raster's runs or pixels when it can
  // be, as SDL's copy would draw it (after what is queued); false when SDL is to draw it.
  bool write(const CopySource& from, const SDL_Rect& dst, const SDL_Rect& inked, platform::Color tint,
             int flip);
  // The texture of w x h pixels mirrored by flip, made once from its pixels (null when it is of
  // another size, large, or cannot be made): a blended
  // copy of it draws what SDL's mirrored copy draws, which makes and mirrors a surface of the whole
  // picture at every call. Kept while the texture lives and a paint of the last few hundred used it.
  SDL_Texture* mirrored(SDL_Texture* texture, int flip, int w, int h);
  // The mirrored textures of one texture, by flip bits; the texture's user data points at them, so a
  // texture made later at the same address is not taken for it.
  struct Mirrors {
    SDL_Texture* by[4] = {};
    uint64_t usedIn = 0;
  };
  static void freeMirrors(const Mirrors& m);

  SDL_Renderer* renderer_;
  SDL_Surface* surface_ = nullptr;
  uint64_t paints_ = 0;
  PaintCounts counts_;
  SDL_BlendMode blend_ = SDL_BLENDMODE_INVALID;  // the renderer's draw blend mode, as last set
  // The quads queued for one geometry call, and their texture.
  SDL_Texture* batchTexture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  bool measuring_ = false;
  SDL_Rect touched_{};
  std::optional<SDL_Rect> clip_;  // the clip as last set
  std::map<SDL_Texture*, std::unique_ptr<Mirrors>> mirrors_;
};

}  // namespace frontend
