// Screen metrics: how the visible screen relates to the 640 x 960 design stage.
#pragma once

#include "game/shell/SavedValues.h"
#include "platform/Services.h"
#include "platform/Store.h"

namespace game {

// The measured screen and the values derived from it, as the start-up router stores them and every
// screen with bottom controls reads them back. Only the measurement itself (and its resolution
// fallbacks) truncates; everything derived is plain 64-bit real arithmetic.
struct ScreenMetrics {
  int sw = 640;                // visible width, screen pixels
  int sh = 960;                // visible height, screen pixels
  double ssw = 640;            // stage width, stage units
  double ssh = 960;            // stage height, stage units
  double ss = 1;               // stage units per screen pixel (not stored)
  double visibleHeight = 960;  // hh: visible height in stage units (not stored)
  double beyondStage = 0;      // hhh: visible height beyond the stage (not stored)
  double marginAbove = 0;      // hhhh: margin above (and below) the stage, stage units
  double bottomEdgeY = 960;    // hhhhh: stage y of the visible bottom edge
  double pad = 1.5;            // visible height over width
  double ps = 0;               // half the difference of screen width (pixels) and stage width (units)

  // Measures the device: visible area, else the resolution, else 640 x 960; stage 0 means 640 x 960.
  static ScreenMetrics measure(const platform::ScreenInfo& screen);
  // Reads the eight stored keys back (absent keys read as 0 or NaN; the derived values stay default).
  static ScreenMetrics read(platform::Store& store);
  // Writes the keys sh, sw, ssh, ssw, hhhh, hhhhh, pad and ps; the caller flushes.
  void store(platform::Store& store) const;
  // The y of a bottom control k units above the bottom: ssh - k on squarer screens (pad < 1.5),
  // bottomEdgeY - k otherwise.
  double bottomY(double k) const { return pad < 1.5 ? ssh - k : bottomEdgeY - k; }
};

}  // namespace game
