// The texture every small picture of the painter is drawn from, and the ellipses kept on it.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "frontend/common/Ink.h"

namespace frontend {

// Small pictures placed shelf by shelf, a pixel apart, on pages: textures of the same width, each a
// quarter of it high, made only as the shelves reach the end of the last one, so the memory held
// follows what is on them. A run of pictures on one page goes to the renderer as one geometry call.
// A page is 1,024 pixels wide for a target of up to 1,024 a side, 2,048 for a larger one. A picture
// of more than half a page's width or of its whole height gets a texture of its own.
//
// The shelves are also counted as they would lie on one square texture of a page's width, and the
// pages start over when that square is full, at the very picture where one such texture would. A
// shelf does not straddle two pages, so the pages hold a little less than the square and there may
// be more than four; never more than kMaxPages (twice the square), where the pages start over too.
class Atlas {
 public:
  static constexpr size_t kMaxPages = 8;

  explicit Atlas(Ink& ink) : ink_(ink) {}
  ~Atlas();
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  // The picture of an ARGB surface, placed on a page when it fits; takes the surface. Counted
  // among the pictures made.
  Picture upload(SDL_Surface* surface);
  // Called when full pages start over: the pictures on them are gone and must be made again.
  void onReset(std::function<void()> forget) { forgets_.push_back(std::move(forget)); }
  // Frees a picture's own texture (one on a page goes with the page).
  static void release(const Picture& picture) {
    if (picture.own) SDL_DestroyTexture(picture.texture);
  }
  // The pages made, and a page's width and height in pixels (0 before the first picture).
  int pages() const { return static_cast<int>(pages_.size()); }
  int pageWidth() const { return pages_.empty() ? 0 : size_; }
  int pageHeight() const { return pages_.empty() ? 0 : size_ / 4; }

 private:
  // A shelf being filled: where the next picture goes, and the tallest picture on it so far (with its
  // pixel of space).
  struct Shelf {
    int x = 0, y = 0, h = 0;
  };
  // Where a picture of w x h goes from a shelf of a texture width x tall, the shelf moved past it (to
  // a new shelf when the row is full); none, the shelf left as it was, when it is too tall for the
  // room left.
  static std::optional<SDL_Point> place(Shelf& shelf, int width, int tall, int w, int h);
  void reset();

  Ink& ink_;
  int size_ = 2048;
  std::vector<SDL_Texture*> pages_;
  size_t page_ = 0;  // the page the shelf is on
  Shelf shelf_;      // on the page
  Shelf square_;     // the same shelves on one square texture, the limit of what is held
  std::vector<std::function<void()>> forgets_;
};

// Ellipses, each rendered once to a picture for its pixel size and colour and then only placed.
class Ellipses {
 public:
  Ellipses(Ink& ink, Atlas& atlas);
  ~Ellipses();
  Ellipses(const Ellipses&) = delete;
  Ellipses& operator=(const Ellipses&) = delete;

  // Draws the ellipse inside a pixel rectangle.
  void draw(const SDL_FRect& r, platform::Color c);
  // Frees what the last paints did not use, once there are many.
  void trim();

 private:
  Ink& ink_;
  Atlas& atlas_;
  // By pixel width, height and colour.
  std::map<std::tuple<int, int, platform::Color>, Picture> pictures_;
};

}  // namespace frontend
