// SVG pictures rasterised at the size they are drawn, parsed once a raster, kept while in use.
#include "frontend/common/PictureCache.h"

#include <SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace frontend {

namespace {

// How many pixels the rasters of pictures not drawn in the last paint may take (kept as runs, a
// backdrop takes a fiftieth of its pixels): this many screens' worth of the target (at least the
// pixels of a 640 x 960 one's), so going back to a screen seen recently rasterises nothing while what
// is kept stays in proportion to the window.
constexpr int64_t kRasterBudgetScreens = 2;

// A raster kept as runs that no paint of the last this many has drawn lets its texture go (a second
// of a moving screen): one that comes and goes, like a walking figure's frames, keeps it.
constexpr uint64_t kTextureKeptPaints = 30;

// A paint that took less than this leaves the rest of it to making textures of rasters made ahead.
constexpr uint64_t kAdoptWithinMs = 6;

// Of the rasters the next screens want, the smallest, up to this many pixels in all, are filled from
// their runs on the frame that shows them (some 4 ms of it at most) and hold no texture meanwhile;
// the larger ones get their textures between paints and keep them. At a window of 640 x 960 or so
// that is all of them (two backdrops and their parts), at a large one all but the small pictures.
constexpr int64_t kFilledOnFramePixels = 2 << 20;
// How many paints a request's pictures stay wanted after another request replaces it (about a
// second of a screen that moves).
constexpr uint64_t kLatelyWantedPaints = 30;

// A picture whose box covers more pixels than this, either way, is not drawn: nothing shows it.
constexpr float kLargestPicture = 1 << 20;

// How many worker threads rasterise pictures: each picture is parsed once at the size it is drawn at
// and rasterised whole on one of them (the paint's own thread joins them for the pictures it waits
// for), so a screen change not made ahead takes about as long as its largest picture.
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

// A surface of four bytes a pixel as runs: none when they would take more than a quarter of the
// pixels' size (a picture of gradients or fine detail), or for another pixel size.
PixelRuns runsOf(const SDL_Surface& surface) {
  if (surface.format->BytesPerPixel != 4) return {};
  return PixelRuns::ofFlat(surface.pixels, surface.pitch, surface.w, surface.h);
}

// A texture of a format filled from runs; null when the renderer cannot make it.
SDL_Texture* textureOfRuns(SDL_Renderer* renderer, const PixelRuns& runs, Uint32 format) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, runs.width(), runs.height());
  if (!texture) return nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  runs.put(pixels, pitch, SDL_Rect{0, 0, runs.width(), runs.height()});
  SDL_UnlockTexture(texture);
  return texture;
}

// The smallest rectangle holding every pixel that is not wholly transparent (empty: none is): what a
// copy of the raster can change. A walking figure's box is a quarter empty around it.
SDL_Rect inkedBounds(const SDL_Surface& surface) {
  const Uint32 alpha = surface.format->Amask;
  if (surface.format->BytesPerPixel != 4 || alpha == 0) return SDL_Rect{0, 0, surface.w, surface.h};
  int left = surface.w, right = 0, top = surface.h, bottom = 0;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface.pixels) +
                                                      static_cast<ptrdiff_t>(y) * surface.pitch);
    int x = 0;
    while (x < surface.w && (row[x] & alpha) == 0) ++x;
    if (x == surface.w) continue;
    int end = surface.w;
    while ((row[end - 1] & alpha) == 0) --end;
    left = std::min(left, x);
    right = std::max(right, end);
    top = std::min(top, y);
    bottom = y + 1;
  }
  return left < right ? SDL_Rect{left, top, right - left, bottom - top} : SDL_Rect{0, 0, 0, 0};
}

// True when every pixel of a surface is opaque (one without alpha always is): it is copied without
// blending.
bool opaque(const SDL_Surface& surface) {
  const Uint32 alpha = surface.format->Amask;
  if (surface.format->BytesPerPixel != 4 || alpha == 0) return true;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface.pixels) +
                                                      static_cast<ptrdiff_t>(y) * surface.pitch);
    for (int x = 0; x < surface.w; ++x) {
      if ((row[x] & alpha) != alpha) return false;
    }
  }
  return true;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool samePlace(const platform::Viewport& a, const platform::Viewport& b) {
  return a.scale == b.scale && a.offsetX == b.offsetX && a.offsetY == b.offsetY;
}

// A pixel rectangle as SDL's float rectangle.
SDL_FRect frect(const platform::Rect& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

}  // namespace

// The worker threads and what they share, under one mutex: the rasters a paint waits for (made
// before anything else), the rasters asked for ahead, those being made and those made and not yet
// taken. A made raster is handed over under the mutex, so only one thread ever holds its pixels.
class PictureCache::Workers {
 public:
  // Rasters are handed over in format, the renderer's own for pictures with alpha (unknown: as
  // SDL_image makes them), so the texture made of one is a plain copy of its pixels.
  explicit Workers(Uint32 format) : format_(format) {}
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      urgent_.clear();
      ahead_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    for (auto& [key, made] : made_) SDL_FreeSurface(made.surface);
  }

  // The background work becomes jobs, in their order (those being made or made already are not
  // made again).
  void ahead(std::vector<Job> jobs) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ahead_.clear();
      for (Job& job : jobs) {
        if (!running_.contains(job.key) && !made_.contains(job.key)) ahead_.push_back(std::move(job));
      }
      start();
    }
    wake_.notify_all();
  }

  // The rasters of jobs, in their order, for the paint on this thread: those made ahead are taken,
  // those being made are waited for, and the rest go before any other work, made here and on the
  // workers at once.
  std::vector<Made> now(const std::vector<Job>& jobs) {
    std::set<RasterKey> wanted, urgentKeys;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const Job& job : jobs) {
        if (!wanted.insert(job.key).second || made_.contains(job.key)) continue;
        urgentKeys.insert(job.key);  // made now, or being made already: waited for
        if (running_.contains(job.key)) continue;
        std::erase_if(ahead_, [&](const Job& a) { return a.key == job.key; });
        urgent_.push_back(job);
      }
      // One alone is made here, as soon as asked; more wake the workers too.
      if (urgent_.size() > 1) start();
    }
    wake_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!urgent_.empty()) {
        make(lock, urgent_);
        continue;
      }
      if (std::all_of(wanted.begin(), wanted.end(), [&](const RasterKey& k) { return made_.contains(k); }))
        break;
      done_.wait(lock);
    }
    std::vector<Made> out;
    out.reserve(jobs.size());
    for (const Job& job : jobs) {
      const auto it = made_.find(job.key);
      if (it == made_.end()) {
        out.push_back({});  // a key asked for twice: taken by its first
        continue;
      }
      out.push_back(std::move(it->second));
      out.back().ahead = !urgentKeys.contains(job.key);
      made_.erase(it);
    }
    return out;
  }

  // Frees what was made ahead and is not among keep.
  template <typename Keep>
  void keepOnly(Keep&& keep) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = made_.begin(); it != made_.end();) {
      if (keep(it->first)) {
        ++it;
      } else {
        SDL_FreeSurface(it->second.surface);
        it = made_.erase(it);
      }
    }
  }

  // The largest raster made and not yet taken, taken; none when there is none.
  std::optional<std::pair<RasterKey, Made>> takeLargest() {
    std::lock_guard<std::mutex> lock(mutex_);
    auto largest = made_.end();
    for (auto it = made_.begin(); it != made_.end(); ++it) {
      if (largest == made_.end() || std::get<5>(it->first) * std::get<6>(it->first) >
                                        std::get<5>(largest->first) * std::get<6>(largest->first))
        largest = it;
    }
    if (largest == made_.end()) return std::nullopt;
    std::pair<RasterKey, Made> taken = std::move(*largest);
    made_.erase(largest);
    return taken;
  }

  // Waits, until deadline at the latest, for a raster asked for ahead to be made; false when none
  // is made by then or none is left to make.
  bool awaitAhead(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_until(lock, deadline, [this] {
      return !made_.empty() || (ahead_.empty() && running_.empty()) || stopping_;
    }) && !made_.empty();
  }

  // How many rasters are made and not yet taken.
  size_t made() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return made_.size();
  }

  // How many rasters are made and not yet taken, and the bytes of their pixels and runs.
  std::pair<size_t, int64_t> madeBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t bytes = 0;
    for (const auto& [key, made] : made_) {
      bytes += static_cast<int64_t>(made.runs.bytes());
      if (made.surface) bytes += static_cast<int64_t>(made.surface->h) * made.surface->pitch;
    }
    return {made_.size(), bytes};
  }

 private:
  // Starts the threads the first time there is work for them (a painter that only draws boxes
  // starts none). Called with the mutex held.
  void start() {
    if (!threads_.empty()) return;
    const unsigned count = std::min(kRasterThreads, std::max(1u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < count; ++t) threads_.emplace_back([this] { run(); });
  }

  // A worker: the rasters a paint waits for first, then those asked for ahead.
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !urgent_.empty() || !ahead_.empty(); });
      if (stopping_) break;
      make(lock, urgent_.empty() ? ahead_ : urgent_);
    }
    lock.unlock();
    SDL_TLSCleanup();  // what SDL keeps for the thread (its error text) goes with it
  }

  // Makes the first job of a queue with the mutex let go meanwhile, and hands the raster over: with
  // its runs, and for a paint waiting for it with its pixels whole too (made ahead, a raster worth
  // keeping as runs is handed over as runs alone).
  void make(std::unique_lock<std::mutex>& lock, std::deque<Job>& queue) {
    const bool waitedFor = &queue == &urgent_;
    const Job job = std::move(queue.front());
    queue.pop_front();
    running_.insert(job.key);
    lock.unlock();
    const auto& [path, w, h, partX, partY, partW, partH] = job.key;
    Made made;
    made.surface = rasterise(job.file->text, job.file->root, w, h, SDL_Rect{partX, partY, partW, partH});
    if (made.surface && format_ != SDL_PIXELFORMAT_UNKNOWN && made.surface->format->format != format_) {
      // The conversion the texture would make of it, made here.
      SDL_Surface* converted = SDL_ConvertSurfaceFormat(made.surface, format_, 0);
      if (converted) {
        SDL_FreeSurface(made.surface);
        made.surface = converted;
      }
    }
    made.opaque = made.surface && opaque(*made.surface);
    if (made.surface) {
      made.inked = inkedBounds(*made.surface);
      made.w = made.surface->w;
      made.h = made.surface->h;
      made.format = made.surface->format->format;
      made.runs = runsOf(*made.surface);
      if (!waitedFor && !made.runs.empty()) {
        SDL_FreeSurface(made.surface);
        made.surface = nullptr;
      }
    }
    lock.lock();
    running_.erase(job.key);
    made_.emplace(job.key, std::move(made));
    done_.notify_all();
  }

  const Uint32 format_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // work for the workers, or the end
  std::condition_variable done_;  // a raster made
  std::deque<Job> urgent_;
  std::deque<Job> ahead_;
  std::set<RasterKey> running_;
  std::map<RasterKey, Made> made_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

namespace {

// Orders rasterising jobs largest first (by the pixels of their part), so that none of the large
// ones is left to start last; jobs of one size keep their order.
template <class Jobs>
void largestFirst(Jobs& jobs) {
  const auto pixels = [](const auto& job) {
    return static_cast<int64_t>(std::get<5>(job.key)) * std::get<6>(job.key);
  };
  std::stable_sort(jobs.begin(), jobs.end(),
                   [&](const auto& a, const auto& b) { return pixels(a) > pixels(b); });
}

// The format SDL_CreateTextureFromSurface gives a texture of a picture with alpha on this renderer:
// its first such format.
Uint32 textureFormat(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_UNKNOWN;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    const Uint32 format = info.texture_formats[i];
    if (!SDL_ISPIXELFORMAT_FOURCC(format) && SDL_ISPIXELFORMAT_ALPHA(format)) return format;
  }
  return SDL_PIXELFORMAT_UNKNOWN;
}

}  // namespace

PictureCache::PictureCache(Ink& ink)
    : ink_(ink), workers_(std::make_unique<Workers>(textureFormat(ink.renderer()))) {}

PictureCache::~PictureCache() {
  workers_.reset();
  for (auto& [key, raster] : rasters_) release(raster);
}

void PictureCache::release(Raster& raster) {
  if (raster.texture) SDL_DestroyTexture(raster.texture);
  SDL_FreeSurface(raster.whole);
  raster.texture = nullptr;
  raster.whole = nullptr;
}

void PictureCache::trim() {
  // A picture this paint drew keeps only the rasters it drew: one of a size (or part) it no longer
  // has goes. The rasters of one file are neighbours in the map, so one pass finds them.
  bool dropped = false;
  const auto drop = [this, &dropped](decltype(rasters_)::iterator it) {
    release(it->second);
    dropped = true;
    ++changes_;
    return rasters_.erase(it);
  };
  for (auto first = rasters_.begin(); first != rasters_.end();) {
    auto end = first;
    bool drawn = false;
    while (end != rasters_.end() && std::get<0>(end->first) == std::get<0>(first->first)) {
      drawn = drawn || end->second.usedIn == ink_.paint();
      ++end;
    }
    for (auto it = first; it != end;) {
      if (it->second.ahead) {
        // Made for a screen that may come next: kept while a request wants it.
        it = wanted(it->first) ? std::next(it) : drop(it);
      } else if (it->second.usedIn == ink_.paint()) {
        ++it;
      } else if (drawn) {
        it = drop(it);
      } else {
        ++it;
      }
    }
    first = end;
  }
  // A raster not drawn lately keeps only its runs; the rest of those not drawn stay within the
  // budget (counted in their runs, or their pixels when kept whole), the longest unused going first. One a
  // request for the next screens wants is kept.
  const auto unused = [this](const std::pair<const RasterKey, Raster>& entry) {
    return !entry.second.ahead && entry.second.usedIn != ink_.paint() && !wanted(entry.first);
  };
  // What a raster takes once its texture is let go: its runs, or its pixels when kept whole.
  const auto takes = [](const Raster& raster) {
    return raster.runs.empty() ? static_cast<int64_t>(raster.w) * raster.h
                               : static_cast<int64_t>(raster.runs.bytes() / 4);
  };
  chooseFilledAhead();
  int64_t unusedPixels = 0;
  for (auto& entry : rasters_) {
    Raster& raster = entry.second;
    if (raster.texture && (!raster.runs.empty() || raster.whole) &&
        raster.usedIn + kTextureKeptPaints < ink_.paint() && !raster.filledAhead) {
      SDL_DestroyTexture(raster.texture);
      raster.texture = nullptr;
      dropped = true;
      ++changes_;
    }
    if (unused(entry)) unusedPixels += takes(raster);
  }
  const int64_t budget =
      kRasterBudgetScreens * std::max<int64_t>(640 * 960, static_cast<int64_t>(screen_.w) * screen_.h);
  while (unusedPixels > budget) {
    auto oldest = rasters_.end();
    for (auto it = rasters_.begin(); it != rasters_.end(); ++it) {
      if (unused(*it) && (oldest == rasters_.end() || it->second.usedIn < oldest->second.usedIn)) oldest = it;
    }
    if (oldest == rasters_.end()) break;
    unusedPixels -= takes(oldest->second);
    drop(oldest);
  }
  // What was made ahead and is no longer asked for goes too (made for a screen that did not come).
  const size_t ahead = workers_->made();
  if (ahead > 0) {
    workers_->keepOnly([this](const RasterKey& key) { return wanted(key); });
    dropped = dropped || workers_->made() < ahead;
  }
  // The pixels let go go back to the system, not only to the allocator (which would keep the
  // largest the run has seen).
  if (dropped) malloc_trim(0);
  adoptAhead(paintStartedMs_);
}

void PictureCache::chooseFilledAhead() {
  const std::pair<uint64_t, uint64_t> now{ink_.paint(), changes_};
  if (chosenAt_ == now) return;
  chosenAt_ = now;
  std::vector<Raster*> next;
  for (auto& [key, raster] : rasters_) {
    raster.filledAhead = false;
    if (!raster.runs.empty() && !writtenFromRuns(raster) &&
        (raster.ahead || (raster.usedIn != ink_.paint() && wanted(key))))
      next.push_back(&raster);
  }
  std::stable_sort(next.begin(), next.end(), [](const Raster* a, const Raster* b) {
    return static_cast<int64_t>(a->w) * a->h < static_cast<int64_t>(b->w) * b->h;
  });
  int64_t onFrame = 0;
  for (Raster* raster : next) {
    onFrame += static_cast<int64_t>(raster->w) * raster->h;
    raster->filledAhead = onFrame > kFilledOnFramePixels;
  }
}

void PictureCache::adopt(RasterKey key, Made made) {
  if (rasters_.contains(key)) {  // made on this thread meanwhile
    SDL_FreeSurface(made.surface);
    return;
  }
  Raster raster = rasterOf(std::move(made), false, false);
  raster.usedIn = 0;
  raster.ahead = true;
  rasters_.emplace(std::move(key), std::move(raster));
}

bool PictureCache::fillAhead() {
  chooseFilledAhead();
  const std::pair<uint64_t, uint64_t> now{ink_.paint(), changes_};
  if (nothingToFillAt_ == now) return false;
  auto largest = rasters_.end();
  for (auto it = rasters_.begin(); it != rasters_.end(); ++it) {
    if (!it->second.texture && it->second.filledAhead &&
        (largest == rasters_.end() || it->second.w * it->second.h > largest->second.w * largest->second.h))
      largest = it;
  }
  if (largest == rasters_.end()) {
    nothingToFillAt_ = now;
    return false;
  }
  Raster& raster = largest->second;
  raster.texture = textureOfRuns(ink_.renderer(), raster.runs, raster.format);
  return raster.texture != nullptr;  // none made: the paint that shows it tries again
}

void PictureCache::adoptAhead(uint64_t sinceMs) {
  // What was made ahead is taken in (the largest first) while the time allows, and the large ones
  // the next screens want get their textures, which the paint showing them would otherwise make.
  while (SDL_GetTicks64() - sinceMs < kAdoptWithinMs) {
    if (std::optional<std::pair<RasterKey, Made>> made = workers_->takeLargest()) {
      adopt(std::move(made->first), std::move(made->second));
    } else if (!fillAhead()) {
      break;
    }
  }
}

void PictureCache::adoptAheadUntil(uint64_t untilMs) {
  // Each texture is made only while there is time left for one: the frame due then must not wait.
  while (SDL_GetTicks64() + kAdoptWithinMs < untilMs) {
    std::optional<std::pair<RasterKey, Made>> made = workers_->takeLargest();
    if (!made) {
      if (fillAhead()) continue;
      const auto left = std::chrono::milliseconds(static_cast<int64_t>(untilMs - kAdoptWithinMs) -
                                                  static_cast<int64_t>(SDL_GetTicks64()));
      if (!workers_->awaitAhead(std::chrono::steady_clock::now() + left)) break;
      continue;
    }
    adopt(std::move(made->first), std::move(made->second));
  }
}

bool PictureCache::wanted(const RasterKey& key) const {
  return aheadKeys_.contains(key) || (ink_.paint() <= latelyUntil_ && lately_.contains(key));
}

void PictureCache::setScreen(const SDL_Rect& screen) {
  screen_ = screen;
  paintStartedMs_ = SDL_GetTicks64();
}

void PictureCache::drawing(Raster& raster) {
  ++changes_;
  raster.usedIn = ink_.paint();
  if (raster.ahead) {
    raster.ahead = false;
    ++ink_.counts().ready;
  }
}

size_t PictureCache::textures() const {
  return static_cast<size_t>(std::count_if(rasters_.begin(), rasters_.end(),
                                           [](const auto& entry) { return entry.second.texture; }));
}

PictureCache::Usage PictureCache::usage() const {
  Usage usage;
  for (const auto& [key, raster] : rasters_) {
    const auto runs = static_cast<int64_t>(raster.runs.bytes());
    // Its texture and its pixels kept whole, each the size of the raster.
    const int64_t held =
        ((raster.texture ? 1 : 0) + (raster.whole ? 1 : 0)) * static_cast<int64_t>(raster.w) * raster.h * 4;
    if (raster.usedIn == ink_.paint() && !raster.ahead) {
      ++usage.shown;
      usage.shownBytes += held;
      usage.keptBytes += runs;
    } else {
      ++usage.kept;
      usage.keptBytes += held + runs;
    }
  }
  const auto [made, bytes] = workers_->madeBytes();
  usage.kept += made;
  usage.keptBytes += bytes;
  return usage;
}

size_t PictureCache::madeAhead() const {
  size_t adopted = 0;
  for (const auto& [key, raster] : rasters_) adopted += raster.ahead ? 1 : 0;
  return workers_->made() + adopted;
}

const PictureCache::Source& PictureCache::source(std::string_view path) {
  auto it = sources_.find(path);
  if (it != sources_.end()) return it->second;
  Source read;
  std::string fault;
  std::ifstream in(std::string(path), std::ios::binary);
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
  return sources_.emplace(std::string(path), std::move(read)).first->second;
}

PictureCache::Raster& PictureCache::textured(Raster& kept, bool withTexture) {
  drawing(kept);
  if (withTexture && !kept.texture && !kept.runs.empty())
    kept.texture = textureOfRuns(ink_.renderer(), kept.runs, kept.format);
  if (withTexture && !kept.texture && kept.whole)
    kept.texture = SDL_CreateTextureFromSurface(ink_.renderer(), kept.whole);
  return kept;
}

PictureCache::Raster& PictureCache::raster(const RasterKeyView& key, bool withTexture) {
  if (auto it = rasters_.find(key); it != rasters_.end()) return textured(it->second, withTexture);
  const Source& file = source(std::get<0>(key));
  Made made = file.ok ? std::move(workers_->now({Job{owned(key), &file}}).front()) : Made{};
  return rasters_.emplace(owned(key), rasterOf(std::move(made), file.ok, true)).first->second;
}

PictureCache::Raster PictureCache::rasterOf(Made from, bool counted, bool withTexture) {
  ++changes_;  // a raster comes in
  Raster made;
  made.usedIn = ink_.paint();
  static_cast<Pixels&>(made) = std::move(static_cast<Pixels&>(from));
  // Pixels with too many runs that the ink writes are kept as they are, with no texture.
  const bool whole = from.surface && made.runs.empty() && ink_.writesRuns(made.format);
  withTexture = withTexture && !writtenFromRuns(made) && !whole;
  // Textures are made on the renderer's own thread.
  if (SDL_Surface* surface = from.surface; whole) {
    made.whole = surface;
  } else if (surface) {
    if (withTexture || made.runs.empty())
      made.texture = SDL_CreateTextureFromSurface(ink_.renderer(), surface);
    SDL_FreeSurface(surface);
  } else if (withTexture && !made.runs.empty()) {
    made.texture = textureOfRuns(ink_.renderer(), made.runs, made.format);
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
  return PictureAt{RasterKeyView{op.picture, w, h, part.x, part.y, part.w, part.h}, dst};
}

void PictureCache::prepare(const std::vector<platform::DrawOp>& ops, size_t first,
                           const platform::Viewport& stage) {
  stage_ = stage;
  // The pictures this paint shows that have no raster yet, each once, with their files read here:
  // the workers only parse and rasterise.
  std::vector<Job> jobs;
  std::set<RasterKey> queued;
  for (size_t i = first; i < ops.size(); ++i) {
    const platform::DrawOp& op = ops[i];
    if (op.kind != platform::DrawOp::Kind::Picture) continue;
    const std::optional<PictureAt> where = at(op, frect(stage.toPixels(op.rect)));
    if (!where || rasters_.contains(where->key) || !queued.insert(owned(where->key)).second) continue;
    const Source& file = source(std::get<0>(where->key));
    if (file.ok) jobs.push_back({owned(where->key), &file});
  }
  largestFirst(jobs);
  if (!jobs.empty()) {
    std::vector<Made> made = workers_->now(jobs);
    for (size_t j = 0; j < jobs.size(); ++j) {
      const bool ahead = made[j].ahead;
      if (ahead) ++ink_.counts().ready;
      rasters_.emplace(jobs[j].key, rasterOf(std::move(made[j]), !ahead, true));
    }
  }
  // A request made before the first paint, or at another placement, is found at this one.
  if (!aheadAt_ || !sameRect(aheadAt_->first, screen_) || !samePlace(aheadAt_->second, stage_)) queueAhead();
}

void PictureCache::prepareAhead(std::vector<platform::DrawOp> ops) {
  ahead_ = std::move(ops);
  aheadAt_.reset();
  // Before any paint the placement is not known: the first paint hands the request over.
  if (ink_.paint() > 0) queueAhead();
}

void PictureCache::queueAhead() {
  aheadAt_.emplace(screen_, stage_);
  // What the request before wanted stays wanted for a while: the screen it was for may come just
  // after its owner has gone (a boy caught on the floor leaves it before his visit screen shows).
  if (ink_.paint() > latelyUntil_) lately_.clear();
  lately_.merge(aheadKeys_);
  latelyUntil_ = ink_.paint() + kLatelyWantedPaints;
  aheadKeys_.clear();
  ++changes_;
  std::vector<Job> jobs;
  for (const platform::DrawOp& op : ahead_) {
    if (op.kind != platform::DrawOp::Kind::Picture) continue;
    const std::optional<PictureAt> where = at(op, frect(stage_.toPixels(op.rect)));
    if (!where || !aheadKeys_.insert(owned(where->key)).second || rasters_.contains(where->key)) continue;
    const Source& file = source(std::get<0>(where->key));
    if (file.ok) jobs.push_back({owned(where->key), &file});
  }
  largestFirst(jobs);
  workers_->ahead(std::move(jobs));
}

void PictureCache::draw(const platform::DrawOp& op, const SDL_FRect& r) {
  const std::optional<PictureAt> where = at(op, r);
  if (!where) return;
  const RasterKeyView& key = where->key;
  // A measure does not rasterise (prepare() does, a few at once), but the raster is still one this
  // paint shows.
  const auto kept = rasters_.find(key);
  if (kept != rasters_.end()) drawing(kept->second);
  const int flip = (op.flipX ? SDL_FLIP_HORIZONTAL : 0) | (op.flipY ? SDL_FLIP_VERTICAL : 0);
  // What the copy can change: the raster's inked part where it is made (its pixels land on dst one
  // to one, mirrored within it), else the whole of dst.
  const SDL_Rect& dst = where->dst;
  SDL_Rect inked = dst;
  if (kept != rasters_.end() && kept->second.w == dst.w && kept->second.h == dst.h) {
    const SDL_Rect& in = kept->second.inked;
    inked = {op.flipX ? dst.x + dst.w - in.x - in.w : dst.x + in.x,
             op.flipY ? dst.y + dst.h - in.y - in.h : dst.y + in.y, in.w, in.h};
  }
  ink_.copy(
      dst, inked,
      [&](bool withTexture) {
        const Raster& made =
            kept != rasters_.end() ? textured(kept->second, withTexture) : raster(key, withTexture);
        return CopySource{made.texture, made.runs.empty() ? nullptr : &made.runs, made.format, made.opaque,
                          made.whole};
      },
      op.fill, flip);
}

}  // namespace frontend
