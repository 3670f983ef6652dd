// The device screen inside windows of every shape: shown whole, and input lands where things are drawn.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "frontend/common/Painter.h"
#include "frontend/desktop/DesktopApp.h"
#include "platform/Render.h"

namespace {

struct WindowCase {
  const char* shape;
  int screenW, screenH;   // the emulated device
  int windowW, windowH;   // the window, in window coordinates
  int density;            // renderer pixels per window coordinate
  platform::Rect screen;  // where the device screen lands, in renderer pixels
};

class WindowFit : public ::testing::TestWithParam<WindowCase> {};

// The device screen is shown whole and centred, keeping its shape, whatever the window's shape.
TEST_P(WindowFit, ShowsTheWholeDeviceScreen) {
  const WindowCase& c = GetParam();
  const int pw = c.windowW * c.density, ph = c.windowH * c.density;
  const platform::ScreenFit fit = platform::fitScreen(pw, ph, c.screenW, c.screenH);
  EXPECT_NEAR(fit.screen.x, c.screen.x, 1e-9) << c.shape;
  EXPECT_NEAR(fit.screen.y, c.screen.y, 1e-9) << c.shape;
  EXPECT_NEAR(fit.screen.w, c.screen.w, 1e-9) << c.shape;
  EXPECT_NEAR(fit.screen.h, c.screen.h, 1e-9) << c.shape;
  // What the player sees of the stage is what the device shows: the screen's size in stage units.
  const platform::Rect visible = fit.visibleStage();
  const double stageScale = std::min(c.screenW / 640.0, c.screenH / 960.0);
  EXPECT_NEAR(visible.w, c.screenW / stageScale, 1e-6) << c.shape;
  EXPECT_NEAR(visible.h, c.screenH / stageScale, 1e-6) << c.shape;
  EXPECT_NEAR(visible.x + visible.w / 2, 320, 1e-6) << c.shape;
  EXPECT_NEAR(visible.y + visible.h / 2, 480, 1e-6) << c.shape;
}

// The point drawn is the point hit: a stage point drawn at a pixel, clicked at the window
// coordinates of that pixel, comes back as the same stage point.
TEST_P(WindowFit, ThePointDrawnIsThePointHit) {
  const WindowCase& c = GetParam();
  const int pw = c.windowW * c.density, ph = c.windowH * c.density;
  const platform::ScreenFit fit = platform::fitScreen(pw, ph, c.screenW, c.screenH);
  const platform::Rect visible = fit.visibleStage();
  // The stage's corners and centre, and the device screen's own corners beyond the stage.
  for (platform::Point p : {platform::Point{0, 0},
                            {640, 960},
                            {320, 480},
                            {visible.x, visible.y},
                            {visible.x + visible.w, visible.y + visible.h},
                            {17.5, 903.25}}) {
    const platform::Point pixel = fit.stage.toPixels(p.x, p.y);
    const platform::Point window{pixel.x / c.density, pixel.y / c.density};
    const platform::Point hit =
        frontend::windowToStage(window, c.windowW, c.windowH, pw, ph, c.screenW, c.screenH);
    EXPECT_NEAR(hit.x, p.x, 1e-6) << c.shape;
    EXPECT_NEAR(hit.y, p.y, 1e-6) << c.shape;
  }
}

// What the painter draws sits where the mapping says: a box drawn at a stage point covers the pixel
// that point maps to, and nothing shows outside the device screen.
TEST_P(WindowFit, PainterDrawsWhereTheMappingSays) {
  const WindowCase& c = GetParam();
  const int pw = c.windowW * c.density, ph = c.windowH * c.density;
  const platform::ScreenFit fit = platform::fitScreen(pw, ph, c.screenW, c.screenH);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  auto painter = std::make_unique<frontend::Painter>(renderer);
  // A green box around (100, 200), and a red one filling far more than the screen.
  platform::DrawOp everywhere;
  everywhere.rect = {-5000, -5000, 10000, 10000};
  everywhere.fill = 0xFFFF0000;
  platform::DrawOp mark;
  mark.rect = {90, 190, 20, 20};
  mark.fill = 0xFF00FF00;
  painter->paint({everywhere, mark}, pw, ph, fit);
  SDL_RenderPresent(renderer);
  auto colour = [&](double x, double y) {
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + static_cast<int>(y) * surface->pitch +
                       static_cast<int>(x) * 4;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  const platform::Point at = fit.stage.toPixels(100, 200);
  EXPECT_EQ(colour(at.x, at.y), 0x00FF00u) << c.shape;
  // Inside the screen's corners red; outside the screen the window's own margin.
  EXPECT_EQ(colour(fit.screen.x + 1, fit.screen.y + 1), 0xFF0000u) << c.shape;
  EXPECT_EQ(colour(fit.screen.x + fit.screen.w - 2, fit.screen.y + fit.screen.h - 2), 0xFF0000u) << c.shape;
  const uint32_t letterbox = frontend::Painter::kLetterbox & 0xFFFFFF;
  if (fit.screen.x >= 2) {
    EXPECT_EQ(colour(fit.screen.x - 2, ph / 2), letterbox) << c.shape;
  }
  if (fit.screen.y >= 2) {
    EXPECT_EQ(colour(pw / 2, fit.screen.y - 2), letterbox) << c.shape;
  }
  painter.reset();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WindowFit,
    ::testing::Values(
        // The window as the device: the screen fills it.
        WindowCase{"same", 640, 960, 640, 960, 1, {0, 0, 640, 960}},
        // A tall device in a window of its own shape, smaller.
        WindowCase{"tallScaled", 720, 1280, 360, 640, 1, {0, 0, 360, 640}},
        // A tall device in a landscape window: full height, margins left and right.
        WindowCase{"tallInWide", 720, 1280, 1000, 700, 1, {500 - 196.875, 0, 393.75, 700}},
        // A tall device in a window taller still: full width, margins above and below.
        WindowCase{"tallInTaller", 720, 1280, 720, 1600, 1, {0, 160, 720, 1280}},
        // A squarer device in a very wide window.
        WindowCase{"squareInBanner", 1536, 2048, 2000, 500, 1, {1000 - 187.5, 0, 375, 500}},
        // A high-density window: twice the pixels of its coordinates.
        WindowCase{"density", 1080, 1920, 800, 800, 2, {800 - 450, 0, 900, 1600}}),
    [](const auto& info) { return std::string(info.param.shape); });

}  // namespace
