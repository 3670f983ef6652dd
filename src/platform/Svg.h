// What the runtime reads of an SVG picture without drawing it: the root element, the area of the
// picture's own units it shows, and the same document resized to show a part of that area at an
// exact pixel size. The loader checks pictures with it (the platform draws nothing) and the painter
// asks it for the document it hands to the SVG rasteriser.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::svg {

// The root `<svg>` start tag of a document: the area of user units the picture shows (its viewBox,
// or 0 0 width height without one) and where the tag's attributes lie in the text, so a copy can be
// given another size.
struct Root {
  double x = 0, y = 0, w = 0, h = 0;  // the area shown, in the picture's own units
  size_t attributesBegin = 0;         // just after "<svg"
  size_t tagEnd = 0;                  // where the tag's closing ">" or "/>" starts
  // The attributes a resized copy keeps (every one but the size, viewBox and aspect ones), as
  // [begin, end) spans of the text.
  std::vector<std::pair<size_t, size_t>> kept;
};

// Reads the root element of an SVG document. Throws std::invalid_argument saying what is wrong: the
// text does not start with an element after its prologue (XML declaration, comments, doctype), the
// root element is not `svg`, its start tag is broken, or it has no usable size (width and height in
// plain numbers or px, or a viewBox of four numbers with a positive width and height).
Root readRoot(std::string_view text);

// The document shown at exactly width x height pixels, the part of its area from (x, y), w x h user
// units, stretched over them (preserveAspectRatio none). root is readRoot(text).
//
// SDL_image's IMG_LoadSizedSVG_RW, given both a width and a height, keeps the picture's shape: it
// scales by the smaller of the two ratios and sizes the surface to the picture so scaled, leaving
// the box short on one side. Given this copy and its own size, it scales by 1 and fills it exactly.
std::string resized(std::string_view text, const Root& root, double x, double y, double w, double h,
                    int width, int height);

}  // namespace platform::svg
