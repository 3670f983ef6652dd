// Pixels of four bytes kept as runs of one value, row by row.
#pragma once

#include <SDL.h>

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

  bool empty() const { return runs_.empty(); }
  int width() const { return w_; }
  int height() const { return h_; }
  // What the runs take, in bytes.
  size_t bytes() const { return (runs_.size() + rows_.size()) * sizeof(uint32_t); }
  // Writes the pixels of r (inside width() x height()) at their place in pixels, pitch bytes a row,
  // laid out as the pixels they were made of.
  void put(void* pixels, int pitch, const SDL_Rect& r) const;

 private:
  std::vector<uint32_t> runs_;  // length, pixel, length, pixel...
  std::vector<uint32_t> rows_;  // where each row's first run is in runs_
  int w_ = 0, h_ = 0;
};

}  // namespace frontend
