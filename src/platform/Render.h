// The display list: what a frame looks like, flattened to stage coordinates.
//
// Both front ends draw this list with the same code, so a headless screenshot shows exactly what the
// window shows.
#pragma once

#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Clip.h"

namespace platform {

// One thing drawn: a box (fill and outline), an ellipse, a text, or a picture filling its rect.
struct DrawOp {
  enum class Kind { Box, Ellipse, Text, Picture };
  Kind kind = Kind::Box;
  Rect rect;       // stage units (scaled by the clip's containers; flips make w/h positive)
  Color fill = 0;  // after colour transforms and alpha; Picture: the colour its pixels are multiplied by
  Color stroke = 0;
  std::string text;  // Text: UTF-8, may hold line feeds
  double size = 24;  // Text: font size in stage units
  std::string align = "left";
  bool middle = false;      // Text: centred vertically in rect (captions, input fields); else from the top
  bool caret = false;       // Text: the focused input field; a caret shows after its text
  std::string composition;  // Text: input-method text being composed at the caret, not yet committed
  // Text: how many bytes of text show (a page being typed); the whole text is laid out all the same,
  // so what shows never moves as more comes.
  size_t shown = std::string::npos;
  std::string picture;  // Picture: the SVG file
  bool flipX = false;   // Picture: mirrored left to right (a negative scale on the way down)
  bool flipY = false;   // Picture: mirrored top to bottom
  // True when two operations draw the same pixels at the same placement.
  bool operator==(const DrawOp&) const = default;
};

// Appends the visible tree under root, back to front.
void buildDisplayList(const Clip& root, std::vector<DrawOp>& out);

// Where a clip sits on the stage: its origin and its total scale on the way down from the root.
struct StagePlace {
  double x = 0, y = 0, sx = 1, sy = 1;
  // The place of a child at (childX, childY) with scale (childSx, childSy) inside this one.
  StagePlace within(double childX, double childY, double childSx, double childSy) const {
    return {x + childX * sx, y + childY * sy, sx * childSx, sy * childSy};
  }
};
// The place of a live clip, as the display list finds it.
StagePlace stagePlace(const Clip& clip);

// Appends the pictures a symbol of the library shows on a frame entered afresh at a place: its own
// look's and those of the placements on that frame, each child on its first frame as entering
// creates it, and theirs in turn. Hidden and transparent placements show nothing on entry and are
// left out; what the classes' code changes is not known here. Operations as buildDisplayList makes
// them (Picture only), for a front end to make ready before they show.
void framePictures(const AssetLibrary& assets, const Symbol& symbol, int frame, const StagePlace& at,
                   std::vector<DrawOp>& out);

// Where the 640 x 960 stage sits in a window of w x h pixels, shown "show all": the whole stage fits,
// centred; the margins still show what lies beyond the stage edges. toPixels places what is drawn and
// toStage finds what is hit: one is the other's inverse, so input lands where things are drawn.
struct Viewport {
  double scale = 1;    // pixels per stage unit
  double offsetX = 0;  // window pixel of stage x 0
  double offsetY = 0;
  Point toStage(double px, double py) const { return {(px - offsetX) / scale, (py - offsetY) / scale}; }
  Point toPixels(double x, double y) const { return {offsetX + x * scale, offsetY + y * scale}; }
  Rect toPixels(const Rect& r) const {
    return {offsetX + r.x * scale, offsetY + r.y * scale, r.w * scale, r.h * scale};
  }
};
Viewport showAll(double windowW, double windowH, double stageW = 640, double stageH = 960);

// The emulated device screen inside a window of any size and shape: the screen shown "show all"
// (whole, centred, margins around it), and the stage shown "show all" inside the screen, as the
// device would show it. Screenshots (window = screen) and the window use the same placement.
struct ScreenFit {
  Rect screen;     // the device screen, in window pixels
  Viewport stage;  // the stage, in window pixels
  // The device screen in stage units: what the player sees of the stage and around it.
  Rect visibleStage() const;
};
ScreenFit fitScreen(double windowW, double windowH, double screenW, double screenH);

}  // namespace platform
