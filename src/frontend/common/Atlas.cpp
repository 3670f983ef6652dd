// The shared atlas of small pictures on its pages, and the ellipses drawn from it.
#include "frontend/common/Atlas.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace frontend {

Atlas::~Atlas() {
  for (SDL_Texture* page : pages_) SDL_DestroyTexture(page);
}

std::optional<SDL_Point> Atlas::place(Shelf& shelf, int width, int tall, int w, int h) {
  Shelf next = shelf;
  if (next.x + w + 1 > width) next = {0, next.y + next.h, 0};
  if (next.y + h + 1 > tall) return std::nullopt;
  const SDL_Point at{next.x, next.y};
  next.x += w + 1;
  next.h = std::max(next.h, h + 1);
  shelf = next;
  return at;
}

Picture Atlas::upload(SDL_Surface* surface) {
  Picture picture;
  picture.w = surface->w;
  picture.h = surface->h;
  picture.src = {0, 0, surface->w, surface->h};
  ++ink_.counts().made;
  SDL_Renderer* renderer = ink_.renderer();
  if (pages_.empty()) {
    int tw = 0, th = 0;
    if (SDL_GetRendererOutputSize(renderer, &tw, &th) == 0) size_ = std::max(tw, th) <= 1024 ? 1024 : 2048;
  }
  const int pageH = size_ / 4;
  if (picture.w + 1 <= size_ / 2 && picture.h + 1 <= pageH) {
    // Where it goes, kept only once it is on a page: on the shelf, on a new shelf, on the next page;
    // the pages start over when the square is full, or the last page.
    Shelf square = square_, shelf = shelf_;
    size_t page = page_;
    std::optional<SDL_Point> at;
    if (place(square, size_, size_, picture.w, picture.h)) {
      at = place(shelf, size_, pageH, picture.w, picture.h);
      if (!at && page + 1 < kMaxPages) {
        ++page;
        shelf = {};
        at = place(shelf, size_, pageH, picture.w, picture.h);
      }
    }
    if (!at) {
      reset();
      square = shelf = {};
      page = 0;
      place(square, size_, size_, picture.w, picture.h);
      at = place(shelf, size_, pageH, picture.w, picture.h);
    }
    if (page == pages_.size()) {
      if (SDL_Texture* made =
              SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size_, pageH)) {
        SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
        pages_.push_back(made);
      }
    }
    const SDL_Rect src{at->x, at->y, picture.w, picture.h};
    if (page < pages_.size() && SDL_UpdateTexture(pages_[page], &src, surface->pixels, surface->pitch) == 0) {
      square_ = square;
      shelf_ = shelf;
      page_ = page;
      picture.src = src;
      picture.texture = pages_[page];
      picture.textureW = size_;
      picture.textureH = pageH;
      SDL_FreeSurface(surface);
      return picture;
    }
  }
  picture.texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  picture.textureW = picture.w;
  picture.textureH = picture.h;
  if (picture.texture) {
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    picture.own = true;
  }
  return picture;
}

void Atlas::reset() {
  ink_.flush();  // the quads queued still read the old shelves
  for (const auto& forget : forgets_) forget();
  // The first page is filled again at once; the others are given back until they are needed.
  while (pages_.size() > 1) {
    SDL_DestroyTexture(pages_.back());
    pages_.pop_back();
  }
  page_ = 0;
  shelf_ = square_ = {};
}

Ellipses::Ellipses(Ink& ink, Atlas& atlas) : ink_(ink), atlas_(atlas) {
  atlas_.onReset([this] { std::erase_if(pictures_, [](const auto& entry) { return !entry.second.own; }); });
}

Ellipses::~Ellipses() {
  for (const auto& [key, picture] : pictures_) Atlas::release(picture);
}

void Ellipses::trim() {
  // Whatever the last paint drew is kept, so a steady screen never makes anything again.
  if (pictures_.size() < 256) return;
  std::erase_if(pictures_, [this](const auto& entry) {
    if (entry.second.usedIn + 1 >= ink_.paint()) return false;
    Atlas::release(entry.second);
    return true;
  });
}

void Ellipses::draw(const SDL_FRect& r, platform::Color c) {
  if (alphaOf(c) == 0 || r.w <= 0 || r.h <= 0) return;
  const int w = std::max(1, static_cast<int>(std::ceil(r.w - 0.001f)));
  const int h = std::max(1, static_cast<int>(std::ceil(r.h - 0.001f)));
  auto key = std::make_tuple(w, h, c);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) {
    // The ellipse filling w x h pixels, its edge smoothed by 4 x 4 samples a pixel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    const uint32_t rgb = c & 0xFFFFFF;
    const double rx = w / 2.0, ry = h / 2.0;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < w; ++x) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy) {
          const double dy = (y + (sy + 0.5) / 4 - ry) / ry;
          for (int sx = 0; sx < 4; ++sx) {
            const double dx = (x + (sx + 0.5) / 4 - rx) / rx;
            if (dx * dx + dy * dy <= 1) ++inside;
          }
        }
        row[x] = (static_cast<uint32_t>(alphaOf(c) * inside / 16) << 24) | rgb;
      }
    }
    Picture made = atlas_.upload(surface);
    it = pictures_.emplace(key, made).first;
  }
  Picture& picture = it->second;
  picture.usedIn = ink_.paint();
  if (!picture.texture) return;
  ink_.quad(picture, SDL_FRect{r.x, r.y, static_cast<float>(w), static_cast<float>(h)}, 0xFFFFFFFF);
}

}  // namespace frontend
