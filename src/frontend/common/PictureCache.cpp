// SVG pictures rasterised at the size they are drawn, parsed once a raster, kept while in use.
#include "frontend/common/PictureCache.h"

#include <SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace frontend {

namespace {

// How many pixels of rasters pictures not drawn in the last paint may keep: this many screens' worth
// of the target (at least the pixels of a 640 x 960 one's), so going back to a screen seen recently
// rasterises nothing while what is kept stays in proportion to the window.
constexpr int64_t kRasterBudgetScreens = 16;

// A picture whose box covers more pixels than this, either way, is not drawn: nothing shows it.
constexpr float kLargestPicture = 1 << 20;

// How many threads rasterise the new pictures of one paint at most: each picture is parsed once at
// the size it is drawn at and rasterised whole on one of them, so a screen change takes about as long
// as its largest picture.
constexpr unsigned kRasterThreads = 4;

// The part (x, y, w, h in the pixels of the picture at w x h) of a document rasterised by SDL_image,
// its area stretched over it one pixel for one. Null when SDL_image cannot.
SDL_Surface* rasterise(std::string_view text, const platform::svg::Root& root, int w, int h,
                       const SDL_Rect& part) {
  const double ux = root.w / w, uy = root.h / h;
  try {
    const std::string document = platform::svg::resized(
        text, root, root.x + part.x * ux, root.y + part.y * uy, part.w * ux, part.h * uy, part.w, part.h);
    SDL_RWops* in = SDL_RWFromConstMem(document.data(), static_cast<int>(document.size()));
    if (!in) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(in, part.w, part.h);
    SDL_RWclose(in);
    if (surface && (surface->w != part.w || surface->h != part.h)) {
      SDL_FreeSurface(surface);
      return nullptr;
    }
    return surface;
  } catch (const std::exception&) {
    return nullptr;  // out of memory for the document: the picture is not drawn
  }
}

// A pixel rectangle as SDL's float rectangle.
SDL_FRect frect(const platform::Rect& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

}  // namespace

PictureCache::~PictureCache() {
  for (auto& [key, raster] : rasters_) {
    if (raster.texture) SDL_DestroyTexture(raster.texture);
  }
}

void PictureCache::trim() {
  // A picture this paint drew keeps only the rasters it drew: one of a size (or part) it no longer
  // has goes. The rasters of one file are neighbours in the map, so one pass finds them.
  bool dropped = false;
  const auto drop = [this, &dropped](std::map<RasterKey, Raster>::iterator it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    dropped = true;
    return rasters_.erase(it);
  };
  int64_t unusedPixels = 0;
  for (auto first = rasters_.begin(); first != rasters_.end();) {
    auto end = first;
    bool drawn = false;
    while (end != rasters_.end() && std::get<0>(end->first) == std::get<0>(first->first)) {
      drawn = drawn || end->second.usedIn == ink_.paint();
      ++end;
    }
    for (auto it = first; it != end;) {
      if (it->second.usedIn == ink_.paint()) {
        ++it;
      } else if (drawn) {
        it = drop(it);
      } else {
        unusedPixels += static_cast<int64_t>(it->second.w) * it->second.h;
        ++it;
      }
    }
    first = end;
  }
  // The rest stay within the budget, the longest unused going first.
  const int64_t budget =
      kRasterBudgetScreens * std::max<int64_t>(640 * 960, static_cast<int64_t>(screen_.w) * screen_.h);
  while (unusedPixels > budget) {
    auto oldest = rasters_.end();
    for (auto it = rasters_.begin(); it != rasters_.end(); ++it) {
      if (it->second.usedIn != ink_.paint() &&
          (oldest == rasters_.end() || it->second.usedIn < oldest->second.usedIn))
        oldest = it;
    }
    if (oldest == rasters_.end()) break;
    unusedPixels -= static_cast<int64_t>(oldest->second.w) * oldest->second.h;
    drop(oldest);
  }
  // The pixels let go go back to the system, not only to the allocator (which would keep the
  // largest the run has seen).
  if (dropped) malloc_trim(0);
}

const PictureCache::Source& PictureCache::source(const std::string& path) {
  auto it = sources_.find(path);
  if (it != sources_.end()) return it->second;
  Source read;
  std::string fault;
  std::ifstream in(path, std::ios::binary);
  if (in.is_open()) {
    std::ostringstream text;
    text << in.rdbuf();
    read.text = std::move(text).str();
    try {
      read.root = platform::svg::readRoot(read.text);
      read.ok = true;
    } catch (const std::invalid_argument& e) {
      fault = e.what();
    }
  } else {
    fault = "cannot read the file";
  }
  // The loader and the start-up check let no such file through; one that changed since is not drawn.
  if (!read.ok) std::cerr << "kitchencar: picture " << path << ": " << fault << " (not drawn)\n";
  return sources_.emplace(path, std::move(read)).first->second;
}

PictureCache::Raster& PictureCache::raster(const RasterKey& key) {
  auto it = rasters_.find(key);
  if (it != rasters_.end()) {
    it->second.usedIn = ink_.paint();
    return it->second;
  }
  const auto& [path, w, h, partX, partY, partW, partH] = key;
  const Source& file = source(path);
  SDL_Surface* surface =
      file.ok ? rasterise(file.text, file.root, w, h, SDL_Rect{partX, partY, partW, partH}) : nullptr;
  return rasters_.emplace(key, rasterOf(surface, file.ok)).first->second;
}

PictureCache::Raster PictureCache::rasterOf(SDL_Surface* surface, bool counted) {
  Raster made;
  made.usedIn = ink_.paint();
  if (surface) {
    made.w = surface->w;
    made.h = surface->h;
    // An opaque picture is copied without blending.
    made.opaque = true;
    const Uint32 alpha = surface->format->Amask;
    if (surface->format->BytesPerPixel == 4 && alpha != 0) {
      for (int y = 0; y < surface->h && made.opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface->pixels) +
                                                          static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
          if ((row[x] & alpha) != alpha) {
            made.opaque = false;
            break;
          }
        }
      }
    }
    // In the channel order of the targets (the window's framebuffer, the screenshots' canvas) and
    // of the atlas and texts, so a copy or a blend takes SDL's direct path rather than converting
    // every pixel on the way.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
      SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
      if (converted) {
        SDL_FreeSurface(surface);
        surface = converted;
      }
    }
    made.texture = SDL_CreateTextureFromSurface(ink_.renderer(), surface);
    SDL_FreeSurface(surface);
  }
  if (counted) {
    ++ink_.counts().made;
    ++ink_.counts().rasterised;
  }
  return made;
}

std::optional<PictureCache::PictureAt> PictureCache::at(const platform::DrawOp& op,
                                                        const SDL_FRect& r) const {
  if (alphaOf(op.fill) == 0 || !(r.w >= 0.5f && r.h >= 0.5f)) return std::nullopt;
  if (!(std::fabs(r.x) < kLargestPicture && std::fabs(r.y) < kLargestPicture && r.w < kLargestPicture &&
        r.h < kLargestPicture)) {
    return std::nullopt;
  }
  // On the pixel grid, one pixel of the raster to one of the target: crisp, and the same raster
  // wherever the box moves, since its size alone sets the raster's.
  const int w = static_cast<int>(std::lround(r.w)), h = static_cast<int>(std::lround(r.h));
  const SDL_Rect whole{static_cast<int>(std::floor(r.x + 0.5f)), static_cast<int>(std::floor(r.y + 0.5f)), w,
                       h};
  SDL_Rect shown;
  if (!SDL_IntersectRect(&whole, &screen_, &shown)) return std::nullopt;  // nothing of it is on the screen
  SDL_Rect dst = whole, part{0, 0, w, h};
  if (static_cast<int64_t>(w) * h > 2 * static_cast<int64_t>(screen_.w) * screen_.h) {
    // Far larger than the screen: only what shows is rasterised, counted in the picture's own
    // pixels (a mirrored picture shows its other side there).
    dst = shown;
    part = {op.flipX ? whole.x + w - (shown.x + shown.w) : shown.x - whole.x,
            op.flipY ? whole.y + h - (shown.y + shown.h) : shown.y - whole.y, shown.w, shown.h};
  }
  return PictureAt{RasterKey{op.picture, w, h, part.x, part.y, part.w, part.h}, dst};
}

void PictureCache::prepare(const std::vector<platform::DrawOp>& ops, size_t first,
                           const platform::Viewport& stage) {
  // The pictures this paint shows that have no raster yet, each once, with their files read here:
  // the threads below only parse and rasterise.
  struct Job {
    RasterKey key;
    const Source* file = nullptr;
    SDL_Surface* surface = nullptr;
  };
  std::vector<Job> jobs;
  std::set<RasterKey> queued;
  for (size_t i = first; i < ops.size(); ++i) {
    const platform::DrawOp& op = ops[i];
    if (op.kind != platform::DrawOp::Kind::Picture) continue;
    const std::optional<PictureAt> where = at(op, frect(stage.toPixels(op.rect)));
    if (!where || rasters_.contains(where->key) || !queued.insert(where->key).second) continue;
    const Source& file = source(std::get<0>(where->key));
    if (file.ok) jobs.push_back({where->key, &file});
  }
  if (jobs.size() < 2) return;  // one is made where it is drawn
  // The largest first, so that none of them is left to start last.
  const auto pixels = [](const Job& job) {
    return static_cast<int64_t>(std::get<5>(job.key)) * std::get<6>(job.key);
  };
  std::stable_sort(jobs.begin(), jobs.end(),
                   [&](const Job& a, const Job& b) { return pixels(a) > pixels(b); });
  std::atomic<size_t> next = 0;
  const auto work = [&] {
    for (size_t j = next++; j < jobs.size(); j = next++) {
      const auto& [path, w, h, partX, partY, partW, partH] = jobs[j].key;
      jobs[j].surface =
          rasterise(jobs[j].file->text, jobs[j].file->root, w, h, SDL_Rect{partX, partY, partW, partH});
    }
  };
  const unsigned threads = std::min({kRasterThreads, std::max(1u, std::thread::hardware_concurrency()),
                                     static_cast<unsigned>(jobs.size())});
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    helpers.emplace_back([&work] {
      work();
      SDL_TLSCleanup();  // what SDL keeps for the thread (its error text) goes with it
    });
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  // Textures are made on the renderer's own thread.
  for (Job& job : jobs) rasters_.emplace(job.key, rasterOf(job.surface, true));
}

void PictureCache::draw(const platform::DrawOp& op, const SDL_FRect& r) {
  const std::optional<PictureAt> where = at(op, r);
  if (!where) return;
  const RasterKey& key = where->key;
  // A measure does not rasterise (prepare() does, a few at once), but the raster is still one this
  // paint shows.
  if (const auto it = rasters_.find(key); it != rasters_.end()) it->second.usedIn = ink_.paint();
  const int flip = (op.flipX ? SDL_FLIP_HORIZONTAL : 0) | (op.flipY ? SDL_FLIP_VERTICAL : 0);
  ink_.copy(
      where->dst,
      [&] {
        const Raster& made = raster(key);
        return std::pair<SDL_Texture*, bool>(made.texture, made.opaque);
      },
      op.fill, flip);
}

}  // namespace frontend
