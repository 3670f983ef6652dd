// Pixels as runs of one value, and written back.
#include "frontend/common/PixelRuns.h"

#include <algorithm>

namespace frontend {

namespace {

// Pitch counts bytes, so the step is taken on a byte pointer, in ptrdiff_t so a large y * pitch
// does not overflow int.
const uint32_t* rowOf(const void* pixels, int pitch, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                           static_cast<ptrdiff_t>(y) * pitch);
}

}  // namespace

PixelRuns PixelRuns::of(const void* pixels, int pitch, int w, int h, int64_t most) {
  PixelRuns made;
  if (pixels == nullptr || w <= 0 || h <= 0) return made;
  // Counted first, so the runs take just their size.
  int64_t count = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = rowOf(pixels, pitch, y);
    for (int x = 0; x < w; ++x) {
      // Column 0 starts a run even if the row above ended in the same value. Past most, the result
      // returned is still empty, its width and height 0.
      if ((x == 0 || row[x] != row[x - 1]) && ++count > most) return made;
    }
  }
  made.w_ = w;
  made.h_ = h;
  made.runs_.reserve(static_cast<size_t>(count) * 2);
  made.rows_.reserve(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = rowOf(pixels, pitch, y);
    made.rows_.push_back(static_cast<uint32_t>(made.runs_.size()));
    for (int x = 0; x < w;) {
      int n = 1;
      while (x + n < w && row[x + n] == row[x]) ++n;
      x += n;
      // x is already past the run: a row A A B is stored as 2, A, 3, B.
      made.runs_.push_back(static_cast<uint32_t>(x));
      made.runs_.push_back(row[x - 1]);
    }
  }
  return made;
}

void PixelRuns::put(void* pixels, int pitch, const SDL_Rect& r) const {
  // spans indexes rows_ unchecked, so r is clipped first; empty runs have h_ 0 and return below.
  const int top = std::max(0, r.y), bottom = std::min(h_, r.y + r.h);
  const int left = std::max(0, r.x), right = std::min(w_, r.x + r.w);
  if (top >= bottom || left >= right) return;
  // With `at` the clipped corner and no flip, each pixel lands at its own coordinates.
  spans(pixels, pitch, SDL_Rect{left, top, right - left, bottom - top}, SDL_Point{left, top}, 0,
        [](uint32_t* to, int n, uint32_t value) { std::fill(to, to + n, value); });
}

}  // namespace frontend
