// The texture every small picture of the painter is drawn from, and the ellipses kept on it.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "frontend/common/Ink.h"

namespace frontend {

// One texture filled shelf by shelf with small pictures, a pixel apart, so that a run of them goes to
// the renderer as one geometry call; a picture too large for it gets a texture of its own. A side of
// 1,024 pixels for a target of up to 1,024 a side (4 MB rather than 16), 2,048 for a larger one.
class Atlas {
 public:
  explicit Atlas(Ink& ink) : ink_(ink) {}
  ~Atlas();
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  // The picture of an ARGB surface, placed in the atlas when it fits; takes the surface. Counted
  // among the pictures made.
  Picture upload(SDL_Surface* surface);
  // Called when a full atlas starts over: the pictures on it are gone and must be made again.
  void onReset(std::function<void()> forget) { forgets_.push_back(std::move(forget)); }
  // Frees a picture's own texture (one on the atlas goes with it).
  static void release(const Picture& picture) {
    if (picture.own) SDL_DestroyTexture(picture.texture);
  }

 private:
  void reset();

  Ink& ink_;
  int size_ = 2048;
  SDL_Texture* texture_ = nullptr;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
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
