// Pixels of four bytes kept as runs of one value, row by row.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frontend {

// The game's art is flat colour, so its rasters (and a screen composed of them) take a few percent of
// their pixels' size as runs: each run its length and its pixel, no run crossing a row end, with where
// each row's runs start, so any rectangle of the pixels is written back without the rows before it.
class PixelRuns {
 public:
  PixelRuns() = default;
  // The runs of w x h pixels, pitch bytes a row; none (empty()) when there would be more than most.
  static PixelRuns of(const void* pixels, int pitch, int w, int h, int64_t most);
  // The same, none when the runs would take more than a quarter of the pixels' size (a picture of
  // gradients or fine detail): what a raster or a composed screen is kept as when it is worth it.
  static PixelRuns ofFlat(const void* pixels, int pitch, int w, int h) {
    return of(pixels, pitch, w, h, static_cast<int64_t>(w) * h / 8);
  }

  bool empty() const { return runs_.empty(); }
  int width() const { return w_; }
  int height() const { return h_; }
  // What the runs take, in bytes.
  size_t bytes() const { return (runs_.size() + rows_.size()) * sizeof(uint32_t); }
  // Writes the pixels of r (inside width() x height()) at their place in pixels, pitch bytes a row,
  // laid out as the pixels they were made of.
  void put(void* pixels, int pitch, const SDL_Rect& r) const;
  // Lays the runs of r (wholly inside width() x height()) onto pixels, pitch bytes a row, with r's
  // top left at `at`, mirrored within r by flip (SDL_RendererFlip bits): span(to, n, value) is
  // called for each piece of a run that lands, n pixels from `to`, which it writes as it will.
  template <typename Span>
  void spans(void* pixels, int pitch, const SDL_Rect& r, SDL_Point at, int flip, Span&& span) const;

 private:
  // Where each run ends in its row (the x after it) and its pixel: end, pixel, end, pixel... A
  // rectangle's first run in a row is found by halving the row's runs, not by walking them.
  std::vector<uint32_t> runs_;
  std::vector<uint32_t> rows_;  // where each row's first run is in runs_
  int w_ = 0, h_ = 0;
};

template <typename Span>
void PixelRuns::spans(void* pixels, int pitch, const SDL_Rect& r, SDL_Point at, int flip, Span&& span) const {
  const int left = r.x, right = r.x + r.w;
  const bool acrossX = (flip & SDL_FLIP_HORIZONTAL) != 0, acrossY = (flip & SDL_FLIP_VERTICAL) != 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const int to = at.y + (acrossY ? r.y + r.h - 1 - y : y - r.y);
    uint32_t* const row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(to) * pitch);
    const size_t first = rows_[static_cast<size_t>(y)];
    const size_t end = y + 1 < h_ ? rows_[static_cast<size_t>(y) + 1] : runs_.size();
    size_t low = 0, high = (end - first) / 2;  // the first run ending after left, by halving
    while (low < high) {
      const size_t middle = (low + high) / 2;
      if (static_cast<int>(runs_[first + 2 * middle]) <= left) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    size_t i = first + 2 * low;
    for (int x = low == 0 ? 0 : static_cast<int>(runs_[i - 2]); x < right && i < end; i += 2) {
      const int next = static_cast<int>(runs_[i]);
      const int from = std::max(x, left), until = std::min(next, right);
      const int start = acrossX ? at.x + right - until : at.x + from - left;
      span(row + start, until - from, runs_[i + 1]);
      x = next;
    }
  }
}

}  // namespace frontend
