// Screenshots: a display list drawn by the window's drawing code into a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Render.h"

namespace frontend {

// Draws through SDL's software renderer onto a surface of the visible screen's size, with one painter
// kept from shot to shot (per thread and size) so that, as in the window, each look and text is made
// once; libpng writes the file (compressed).
class Screenshot {
 public:
  // The RGBA pixels (rows top to bottom) of the list drawn on a width x height screen.
  static std::vector<uint8_t> render(const std::vector<platform::DrawOp>& ops, int width, int height);
  // Renders and writes a PNG; throws std::runtime_error naming the path when it cannot be written.
  static void write(const std::string& path, const std::vector<platform::DrawOp>& ops, int width, int height);
};

}  // namespace frontend
