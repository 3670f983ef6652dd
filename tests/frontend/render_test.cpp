// The stage on screens of every shape (pixel probes of screenshots) and the flattening of the tree.
#include "platform/Render.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "CanvasFixture.h"
#include "FrontendFixture.h"
#include "frontend/common/Painter.h"
#include "frontend/common/Screenshot.h"
#include "platform/Stage.h"

namespace {

using platform::DrawOp;

// The colour of one pixel of an RGBA image as 0xRRGGBB.
uint32_t pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return (uint32_t{rgba[i]} << 16) | (uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kYellow = 0xFFFF00, kGreen = 0x00FF00;
constexpr uint32_t kMargin = frontend::Painter::kMargin & 0xFFFFFF;

struct ScreenCase {
  const char* shape;
  int width, height;
  double scale, offsetX, offsetY;
  // Probes: screen pixel and the colour expected there.
  std::vector<std::tuple<int, int, uint32_t>> probes;
};

class StagePlacement : public ::testing::TestWithParam<ScreenCase> {};

// The whole stage fits, centred; the margins show what lies beyond the stage edges.
TEST_P(StagePlacement, ShowAllPlacesTheStageAndKeepsTheMargins) {
  const ScreenCase& c = GetParam();
  platform::Viewport v = platform::showAll(c.width, c.height);
  EXPECT_DOUBLE_EQ(v.scale, c.scale);
  EXPECT_DOUBLE_EQ(v.offsetX, c.offsetX);
  EXPECT_DOUBLE_EQ(v.offsetY, c.offsetY);

  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice(c.width, c.height));
  std::vector<DrawOp> ops;
  platform::buildDisplayList(app.root(), ops);
  std::vector<uint8_t> rgba = frontend::Screenshot::render(ops, c.width, c.height);
  ASSERT_EQ(rgba.size(), static_cast<size_t>(c.width) * c.height * 4);
  for (const auto& [x, y, colour] : c.probes) {
    EXPECT_EQ(pixel(rgba, c.width, x, y), colour) << c.shape << " at " << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StagePlacement,
    ::testing::Values(
        // Exactly the stage: the backdrop everywhere but the corner square and the bands' parts
        // that fall on the stage (none: they lie beyond its edges).
        ScreenCase{"exact", 640, 960, 1, 0, 0, {{320, 480, kRed}, {5, 5, kRed}, {620, 940, kGreen}}},
        // Tall (600 x 1200): scale 0.9375, the stage 900 high from y 150; the band above the stage
        // shows in the top margin, below the stage the margin is empty.
        ScreenCase{"tall",
                   600,
                   1200,
                   0.9375,
                   0,
                   150,
                   {{300, 100, kBlue},
                    {300, 20, kMargin},
                    {300, 600, kRed},
                    {300, 1100, kMargin},
                    {581, 1015, kGreen}}},
        // Square (960 x 960): the stage 640 wide from x 160; the band left of it shows.
        ScreenCase{"square",
                   960,
                   960,
                   1,
                   160,
                   0,
                   {{100, 480, kYellow},
                    {30, 480, kMargin},
                    {170, 480, kRed},
                    {900, 480, kMargin},
                    {780, 940, kGreen}}},
        // Wide (1280 x 480): scale 0.5, the stage 320 wide from x 480.
        ScreenCase{"wide",
                   1280,
                   480,
                   0.5,
                   480,
                   0,
                   {{450, 240, kYellow},
                    {400, 240, kMargin},
                    {640, 240, kRed},
                    {1000, 240, kMargin},
                    {790, 470, kGreen}}}),
    [](const auto& info) { return std::string(info.param.shape); });

// Finds the first box of a fill colour (0xAARRGGBB) in a display list.
const DrawOp* boxOf(const std::vector<DrawOp>& ops, platform::Color fill) {
  for (const DrawOp& op : ops) {
    if (op.kind != DrawOp::Kind::Text && op.fill == fill) return &op;
  }
  return nullptr;
}

// Containers' positions, scales (flips too), tints and fades reach the children's draw operations.
TEST(DisplayList, ContainersTransformsReachTheirChildren) {
  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  platform::Clip* panel = app.stage().findVisible("panel");
  ASSERT_NE(panel, nullptr);
  panel->x = 200;
  panel->scaleX = -2;  // flipped and doubled: the child's box lies left of the panel
  panel->scaleY = 0.5;
  panel->alpha = 0.5;
  panel->colorTransform.r = 0.5;
  panel->colorTransform.bOffset = 64;

  std::vector<DrawOp> ops;
  platform::buildDisplayList(app.root(), ops);
  // The button inside the panel: (50, 50) 100 x 50 in panel units.
  const DrawOp* inner = nullptr;
  for (const DrawOp& op : ops) {
    if (op.kind == DrawOp::Kind::Box && op.rect.y == 100 + 25 && op.rect.h == 25) inner = &op;
  }
  ASSERT_NE(inner, nullptr);
  EXPECT_DOUBLE_EQ(inner->rect.x, 200 - 150 * 2);
  EXPECT_DOUBLE_EQ(inner->rect.w, 200);
  // #808080 at half alpha, red halved, blue + 64.
  EXPECT_EQ(inner->fill, 0x80408080u + 64u);
  // Its caption shrinks with the vertical scale and stays centred in the box.
  const DrawOp* caption = nullptr;
  for (const DrawOp& op : ops) {
    if (op.kind == DrawOp::Kind::Text && op.text == "OK" && op.rect.y == 125) caption = &op;
  }
  ASSERT_NE(caption, nullptr);
  EXPECT_DOUBLE_EQ(caption->size, 10);
  EXPECT_TRUE(caption->middle);
}

// Hidden clips draw nothing, nor do their children; a clip faded to 0 neither.
TEST(DisplayList, HiddenAndTransparentClipsDrawNothing) {
  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  std::vector<DrawOp> ops;
  platform::buildDisplayList(app.root(), ops);
  ASSERT_NE(boxOf(ops, 0xFFF0F0F0), nullptr);  // the panel
  const size_t all = ops.size();

  platform::Clip* panel = app.stage().findVisible("panel");
  panel->visible = false;
  ops.clear();
  platform::buildDisplayList(app.root(), ops);
  EXPECT_EQ(boxOf(ops, 0xFFF0F0F0), nullptr);
  EXPECT_EQ(ops.size(), all - 3);  // panel box, its button's box and caption

  panel->visible = true;
  app.stage().findVisible("form")->alpha = 0;
  ops.clear();
  platform::buildDisplayList(app.root(), ops);
  EXPECT_EQ(boxOf(ops, 0xFFC0C0C0), nullptr);
}

// Input fields get a background; what the player typed is drawn in them.
TEST(DisplayList, InputFieldsShowABackgroundAndTheirText) {
  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  ASSERT_TRUE(app.type("nameIn", "はなこ"));
  std::vector<DrawOp> ops;
  platform::buildDisplayList(app.root(), ops);
  bool background = false, typed = false, label = false;
  for (const DrawOp& op : ops) {
    if (op.kind == DrawOp::Kind::Box && op.rect.x == 110 && op.rect.y == 710)
      background = op.fill == 0xFFFFFFFF;
    if (op.kind == DrawOp::Kind::Text && op.text == "はなこ") typed = op.rect.x == 110;
    if (op.kind == DrawOp::Kind::Text && op.text == "なまえ") label = true;
  }
  EXPECT_TRUE(background);
  EXPECT_TRUE(typed);
  EXPECT_TRUE(label);
}

// Japanese text reaches the picture: the caption area has dark pixels once text is drawn in it.
TEST(Screenshot, DrawsJapaneseText) {
  DrawOp text;
  text.kind = DrawOp::Kind::Text;
  text.rect = {0, 0, 640, 960};
  text.fill = 0xFF000000;
  text.text = "日本語のテキスト";
  text.size = 60;
  text.align = "center";
  text.middle = true;
  std::vector<uint8_t> rgba = frontend::Screenshot::render({text}, 640, 960);
  int dark = 0;
  for (int y = 430; y < 530; ++y) {
    for (int x = 0; x < 640; ++x) dark += pixel(rgba, 640, x, y) < 0x404040;
  }
  EXPECT_GT(dark, 500);
}

using frontend_test::Canvas;

// A box of a fill and outline over stage units.
DrawOp box(platform::Rect rect, platform::Color fill, platform::Color stroke = 0) {
  DrawOp op;
  op.rect = rect;
  op.fill = fill;
  op.stroke = stroke;
  return op;
}

struct CoverCase {
  const char* name;
  int width, height;
  DrawOp cover;
  std::vector<std::tuple<int, int, uint32_t>> probes;  // canvas pixel, colour; 0xFFFFFFFF: red mixed in
};

class Covering : public ::testing::TestWithParam<CoverCase> {};

// An opaque box over the whole screen hides what lies beneath it, its outline still shows, the target
// outside the screen keeps its own colour; a translucent one hides nothing.
TEST_P(Covering, WhatLiesBeneathAnOpaqueScreenBoxIsHidden) {
  const CoverCase& c = GetParam();
  Canvas canvas(c.width, c.height);
  DrawOp ellipse = box({200, 380, 240, 200}, 0xFFFF0000);
  ellipse.kind = DrawOp::Kind::Ellipse;
  DrawOp under;  // a text beneath: not drawn when covered
  under.kind = DrawOp::Kind::Text;
  under.rect = {0, 0, 640, 100};
  under.fill = 0xFF000000;
  under.text = "かくれる";
  const std::vector<DrawOp> ops{ellipse, under, c.cover, box({100, 100, 50, 50}, 0xFF00FF00)};
  const std::vector<uint32_t> px = canvas.paint(ops);
  for (const auto& [x, y, colour] : c.probes) {
    const uint32_t got = px[static_cast<size_t>(y) * c.width + x];
    if (colour == 0xFFFFFFFF) {
      EXPECT_GT(got >> 16, 0x40u) << c.name << " at " << x << "," << y;  // the red shows through
    } else {
      EXPECT_EQ(got, colour) << c.name << " at " << x << "," << y;
    }
  }
  const size_t texts = canvas.painter->lines().size();
  EXPECT_EQ(texts, (c.cover.fill >> 24) == 0xFF ? 0u : 1u) << c.name;
}

constexpr uint32_t kLetterbox = frontend::Painter::kLetterbox & 0xFFFFFF;

INSTANTIATE_TEST_SUITE_P(
    Screens, Covering,
    ::testing::Values(CoverCase{"beyondTheEdges",
                                640,
                                960,
                                box({-20, -20, 680, 1000}, 0xFF0000FF, 0xFF000000),
                                {{320, 480, kBlue}, {0, 0, kBlue}, {120, 120, kGreen}}},
                      CoverCase{"outlinedAtTheEdges",
                                640,
                                960,
                                box({0, 0, 640, 960}, 0xFF0000FF, 0xFF000000),
                                {{0, 0, 0}, {320, 959, 0}, {320, 480, kBlue}, {1, 1, kBlue}}},
                      // 800 x 600: the screen 400 wide from x 200, the target's margins left and right.
                      CoverCase{"letterboxed",
                                800,
                                600,
                                box({-20, -20, 680, 1000}, 0xFF0000FF),
                                {{100, 300, kLetterbox}, {700, 300, kLetterbox}, {400, 300, kBlue}}},
                      CoverCase{"translucent",
                                640,
                                960,
                                box({-20, -20, 680, 1000}, 0x800000FF),
                                {{320, 480, 0xFFFFFFFF}, {120, 120, kGreen}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each look and each text is made once: painting the same frame again makes nothing and draws the
// same pixels, one changed text makes one picture, and moving a shape makes none.
TEST(PainterCache, EachLookAndTextIsMadeOnce) {
  Canvas canvas(640, 960);
  DrawOp a = box({10, 10, 64, 110}, 0xFFF7B8C8);
  a.kind = DrawOp::Kind::Ellipse;
  DrawOp b = a, c = a;
  b.rect.x = 200;
  c.fill = 0xFFB8D8F7;
  DrawOp label;
  label.kind = DrawOp::Kind::Text;
  label.rect = {10, 300, 200, 40};
  label.fill = 0xFF302018;
  label.text = "お客さん";
  DrawOp other = label;
  other.rect.y = 400;
  other.fill = 0xFF0000FF;  // the same text in another colour shares its picture
  std::vector<DrawOp> ops{a, b, c, label, other};

  const std::vector<uint32_t> first = canvas.paint(ops);
  EXPECT_EQ(canvas.painter->counts().made, 3);  // two ellipses' looks and one text
  EXPECT_EQ(canvas.painter->counts().quads, 5);
  const std::vector<uint32_t> again = canvas.paint(ops);
  EXPECT_EQ(canvas.painter->counts().made, 0);
  EXPECT_TRUE(first == again);

  ops[0].rect.y = 500;
  ops[4].text = "コイン";
  canvas.paint(ops);
  EXPECT_EQ(canvas.painter->counts().made, 1);
}

// A text op of a colour in a box of stage units.
DrawOp text(platform::Rect rect, std::string value, platform::Color fill = 0xFF302018) {
  DrawOp op;
  op.kind = DrawOp::Kind::Text;
  op.rect = rect;
  op.fill = fill;
  op.text = std::move(value);
  return op;
}

// An ellipse of a colour over stage units.
DrawOp ellipse(platform::Rect rect, platform::Color fill) {
  DrawOp op = box(rect, fill);
  op.kind = DrawOp::Kind::Ellipse;
  return op;
}

struct RepaintCase {
  const char* name;
  int width, height;
  std::vector<DrawOp> before, after;
  bool whole;  // the change must repaint the whole canvas
};

// A case is named by its name in failures.
void PrintTo(const RepaintCase& c, std::ostream* os) {
  *os << c.name;
}

class Repainting : public ::testing::TestWithParam<RepaintCase> {};

// A repaint over the last picture draws exactly what a whole paint of the new list draws, changes no
// pixel outside the regions it returns (the only ones the window sends to the screen), and keeps
// those regions to the change unless what covers the screen changed.
TEST_P(Repainting, MatchesAWholePaintAndStaysInItsRegions) {
  const RepaintCase& c = GetParam();
  Canvas kept(c.width, c.height), fresh(c.width, c.height);
  kept.repaint(c.before);
  const std::vector<uint32_t> was = kept.pixels();
  const std::vector<SDL_Rect> regions = kept.repaint(c.after);
  const std::vector<uint32_t> now = kept.pixels();
  const std::vector<uint32_t> expected = fresh.paint(c.after);
  long area = 0;
  for (const SDL_Rect& r : regions) area += static_cast<long>(r.w) * r.h;
  EXPECT_EQ(area >= static_cast<long>(c.width) * c.height, c.whole) << c.name << ": " << regions.size();
  EXPECT_EQ(kept.painter->lines(), fresh.painter->lines()) << c.name;
  int wrong = 0, outside = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const size_t i = static_cast<size_t>(y) * c.width + x;
      if (now[i] != expected[i]) ++wrong;
      const SDL_Point p{x, y};
      const bool in = std::any_of(regions.begin(), regions.end(),
                                  [&](const SDL_Rect& r) { return SDL_PointInRect(&p, &r); });
      if (now[i] != was[i] && !in) ++outside;
    }
  }
  EXPECT_EQ(wrong, 0) << c.name;
  EXPECT_EQ(outside, 0) << c.name;
}

// An SVG picture of the test data over stage units: a grid of colours, one cell translucent.
DrawOp picture(platform::Rect rect, bool flipX = false) {
  DrawOp op;
  op.kind = DrawOp::Kind::Picture;
  op.rect = rect;
  op.fill = 0xFFFFFFFF;
  op.picture = KC_TEST_DATA_DIR "/pictures/grid.svg";
  op.flipX = flipX;
  return op;
}

// The floor's sort of picture: a sky covering the screen, grass, a truck, customers (two drawn from
// a picture, one of them facing the other way) and their labels.
std::vector<DrawOp> scene() {
  return {box({-320, -480, 1280, 1920}, 0xFFBFE3F5),
          box({-320, 470, 1280, 1010}, 0xFFA8D08A),
          box({140, 215, 360, 235}, 0xFFFFE0B0, 0xFF4A3020),
          ellipse({60, 600, 90, 130}, 0xFFF7B8C8),
          text({40, 740, 140, 40}, "いらっしゃい"),
          ellipse({300, 620, 90, 130}, 0xFFB8D8F7),
          picture({420, 590, 60, 90}),
          picture({500, 610, 60, 90}, true),
          box({0, 900, 640, 60}, 0x80000000)};
}

// The scene with one change made by edit.
template <typename Edit>
std::vector<DrawOp> changed(Edit edit) {
  std::vector<DrawOp> ops = scene();
  edit(ops);
  return ops;
}

// The scene with a name field over the truck, before the translucent band: its box (outlined blue
// when focused, as the display list marks the focused field) and its text, with the caret when focused.
std::vector<DrawOp> withField(bool focused, const std::string& typed) {
  std::vector<DrawOp> ops = scene();
  DrawOp field = text({180, 390, 280, 40}, typed);
  field.caret = focused;
  ops.insert(ops.end() - 1, {box({170, 385, 300, 50}, 0xFFFFFFFF, focused ? 0xFF2060E0 : 0xFF808080), field});
  return ops;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Repainting,
    ::testing::Values(
        RepaintCase{"nothing", 628, 942, scene(), scene(), false},
        RepaintCase{"aCustomerWalks", 628, 942, scene(), changed([](auto& ops) { ops[3].rect.x += 7.5; }),
                    false},
        RepaintCase{"aLabelOverflowsItsBox", 628, 942, scene(),
                    changed([](auto& ops) { ops[4].text = "いらっしゃいませ、こんにちは"; }), false},
        RepaintCase{"overlappingCustomersSwap", 628, 942, changed([](auto& ops) { ops[5].rect.x = 100; }),
                    changed([](auto& ops) {
                      ops[5].rect.x = 100;
                      std::swap(ops[3], ops[5]);
                    }),
                    false},
        RepaintCase{"aCustomerArrivesMidList", 628, 942, scene(), changed([](auto& ops) {
                      ops.insert(ops.begin() + 3, ellipse({500, 650, 90, 130}, 0xFFC8F7B8));
                    }),
                    false},
        RepaintCase{"theLastLeaves", 628, 942, scene(), changed([](auto& ops) { ops.pop_back(); }), false},
        RepaintCase{"theTranslucentBandMoves", 628, 942, scene(),
                    changed([](auto& ops) { ops.back().rect.y = 560; }), false},
        RepaintCase{"aFieldIsComposedIn", 628, 942, changed([](auto& ops) { ops[4].caret = true; }),
                    changed([](auto& ops) {
                      ops[4].caret = true;
                      ops[4].composition = "です";
                    }),
                    false},
        // Focus and caret: the caret stands past the text's own picture (alone in an empty field),
        // so a repaint that leaves it out of the regions keeps a stale caret or misses a new one.
        RepaintCase{"anEmptyFieldTakesTheFocus", 628, 942, withField(false, ""), withField(true, ""), false},
        RepaintCase{"aFieldLosesTheFocus", 628, 942, withField(true, "はな"), withField(false, "はな"),
                    false},
        RepaintCase{"theFirstCharacterIsTyped", 628, 942, withField(true, ""), withField(true, "は"), false},
        RepaintCase{"theCaretFollowsTheTyping", 628, 942, withField(true, "はな"), withField(true, "はなこ"),
                    false},
        RepaintCase{"aCharacterIsDeleted", 628, 942, withField(true, "はなこ"), withField(true, "はな"),
                    false},
        RepaintCase{"aPictureWalksIntoAnother", 628, 942, scene(),
                    changed([](auto& ops) { ops[6].rect.x += 47.5; }), false},
        RepaintCase{"aPictureTurnsRound", 628, 942, scene(), changed([](auto& ops) { ops[7].flipX = false; }),
                    false},
        RepaintCase{"aPictureGrowsAndFades", 628, 942, scene(), changed([](auto& ops) {
                      ops[6].rect.w *= 1.25;
                      ops[6].rect.h *= 1.25;
                      ops[6].fill = 0x80FFFFFF;
                    }),
                    false},
        RepaintCase{"aPictureLeavesTheScreen", 800, 600, scene(),
                    changed([](auto& ops) { ops[7].rect.x = 700; }), false},
        RepaintCase{"theSkyChanges", 628, 942, scene(), changed([](auto& ops) { ops[0].fill = 0xFF203040; }),
                    true},
        RepaintCase{"noSkyAtAll", 628, 942, changed([](auto& ops) { ops[0].fill = 0x80BFE3F5; }),
                    changed([](auto& ops) {
                      ops[0].fill = 0x80BFE3F5;
                      ops[3].rect.y = 40;
                    }),
                    false},
        // 800 x 600: the screen 400 wide from x 200; a customer walks out of the stage into the margin.
        RepaintCase{"letterboxedIntoTheMargin", 800, 600, changed([](auto& ops) {
                      ops[0].rect = {-20, -20, 680, 1000};
                    }),
                    changed([](auto& ops) {
                      ops[0].rect = {-20, -20, 680, 1000};
                      ops[3].rect.x = -120;
                    }),
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture whose box is mostly transparent (a figure standing in it) is repainted only where it is
// inked once its raster is made: walking a few units and turning round, the regions drawn again lie
// inside its old and new boxes and take well under half of them, and the frame is still pixel for
// pixel a whole paint of the list.
TEST(Repainting, AFigureIsDrawnAgainOnlyWhereItIsInked) {
  const int w = 628, h = 942;
  Canvas kept(w, h), fresh(w, h);
  const auto withFigure = [](double x, bool flipX) {
    std::vector<DrawOp> ops = scene();
    DrawOp figure = picture({x, 560, 60, 90}, flipX);
    figure.picture = KC_TEST_DATA_DIR "/pictures/figure.svg";
    ops.insert(ops.end() - 1, figure);
    return ops;
  };
  kept.repaint(withFigure(200, false));
  kept.repaint(withFigure(200, false));  // its raster made, its extent now what it inks
  const std::vector<uint32_t> was = kept.pixels();
  const std::vector<SDL_Rect> regions = kept.repaint(withFigure(206, true));
  const std::vector<uint32_t> now = kept.pixels();
  EXPECT_EQ(now, fresh.paint(withFigure(206, true)));
  const platform::Viewport at = kept.fit().stage;
  const platform::Rect a = at.toPixels({200, 560, 60, 90}), b = at.toPixels({206, 560, 60, 90});
  const SDL_Rect boxes{static_cast<int>(a.x) - 1, static_cast<int>(a.y) - 1,
                       static_cast<int>(b.x + b.w - a.x) + 3, static_cast<int>(a.h) + 3};
  long area = 0;
  for (const SDL_Rect& r : regions) {
    SDL_Rect in;
    EXPECT_TRUE(SDL_IntersectRect(&r, &boxes, &in) && SDL_RectEquals(&in, &r))
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
    area += static_cast<long>(r.w) * r.h;
  }
  EXPECT_GT(area, 0);
  EXPECT_LT(area, static_cast<long>(a.w * a.h));  // two boxes' worth drawn before
  int outside = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const SDL_Point p{x, y};
      const size_t i = static_cast<size_t>(y) * w + x;
      if (now[i] != was[i] && std::none_of(regions.begin(), regions.end(),
                                           [&](const SDL_Rect& r) { return SDL_PointInRect(&p, &r); }))
        ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
}

class Backdrop : public ::testing::TestWithParam<Uint32> {};

// A window's frames drawn the quick way (the still layers composed once into a kept backdrop, each
// changed region one copy of it and the moving things over it) come out pixel for pixel as whole
// paints of the same lists: while customers walk and turn, after a layer of the backdrop changes
// (the truck's colour) and after a customer comes in under the others. The regions drawn again hold
// no more pixels than the moving things' old and new places together.
TEST_P(Backdrop, FramesDrawnOverTheKeptBackdropMatchWholePaints) {
  const int w = 628, h = 942;
  Canvas kept(w, h, GetParam()), fresh(w, h, GetParam());
  kept.painter->keepBackdrop(kept.surface);
  const platform::Viewport at = kept.fit().stage;
  int fromBackdrop = 0, backdrops = 0;
  std::vector<DrawOp> before;
  for (int f = 0; f < 48; ++f) {
    std::vector<DrawOp> ops = scene();
    ops[3].rect.x += 3 * f;  // an ellipse walks right
    ops[6].rect.x -= 2 * f;  // a picture walks left
    ops[7].flipX = f % 4 < 2;
    if (f >= 6) ops[2].fill = 0xFFFFC080;
    if (f >= 40) ops.insert(ops.begin() + 3, ellipse({500 - 2.0 * f, 650, 90, 130}, 0xFFC8F7B8));
    const std::vector<SDL_Rect> regions = kept.repaint(ops);
    fromBackdrop += kept.painter->counts().fromBackdrop;
    backdrops += kept.painter->counts().backdrops;
    ASSERT_TRUE(kept.pixels() == fresh.paint(ops)) << "frame " << f;
    if (f > 0 && f != 6 && f != 40) {
      // Each moving thing's old and new place in pixels, with the ink's margin.
      double moved = 0;
      const std::vector<size_t> moving =
          f > 40 ? std::vector<size_t>{3, 4, 7, 8} : std::vector<size_t>{3, 6, 7};
      for (size_t i : moving) {
        for (const platform::Rect& r : {before[i].rect, ops[i].rect}) {
          const platform::Rect px = at.toPixels(r);
          moved += (px.w + 3) * (px.h + 3);
        }
      }
      long area = 0;
      for (const SDL_Rect& r : regions) area += static_cast<long>(r.w) * r.h;
      EXPECT_LE(area, moved) << "frame " << f;
    }
    before = std::move(ops);
  }
  EXPECT_GT(fromBackdrop, 0);
  // Made once the walking began, then, as the first lasted a few frames only, a second after the truck
  // changed, and not again when a customer came in above it.
  EXPECT_EQ(backdrops, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, Backdrop,
                         ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888),
                         [](const auto& info) {
                           return std::string(SDL_GetPixelFormatName(info.param) + 16);
                         });

class Mirroring : public ::testing::TestWithParam<Uint32> {};

// A picture drawn mirrored (a customer walking the other way) comes out pixel for pixel as SDL's
// own mirrored copy draws it, the first time (when its mirrored texture is made) and after, for each
// flip, opaque or faded, inside a clip that cuts it: over a background of colours, from a texture
// whose pixels differ in colour and transparency.
TEST_P(Mirroring, AMirroredCopyDrawsWhatSdlsMirroredCopyDraws) {
  const int w = 120, h = 90;
  Canvas inked(w, h, GetParam()), bare(w, h, GetParam());
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < pixels->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels->pixels) + y * pixels->pitch);
    for (int x = 0; x < pixels->w; ++x) {
      const uint32_t a = (x * 29 + y * 7) % 256;
      row[x] = a << 24 | ((x * 7) % 256) << 16 | ((y * 11) % 256) << 8 | ((x + y) * 5 % 256);
    }
  }
  SDL_Texture* mine = SDL_CreateTextureFromSurface(inked.renderer, pixels);
  SDL_Texture* theirs = SDL_CreateTextureFromSurface(bare.renderer, pixels);
  SDL_FreeSurface(pixels);
  frontend::Ink ink(inked.renderer);
  const SDL_Rect clip{10, 5, 90, 70};
  for (SDL_Renderer* r : {inked.renderer, bare.renderer}) {
    SDL_SetRenderDrawColor(r, 40, 160, 90, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, 230, 200, 20, 255);
    const SDL_Rect band{0, 30, w, 20};
    SDL_RenderFillRect(r, &band);
  }
  int at = 0;
  for (const int flip : {1, 2, 3}) {  // SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL and both
    for (const platform::Color tint : {0xFFFFFFFFu, 0x80FFC0A0u}) {
      for (int again = 0; again < 2; ++again) {
        const SDL_Rect dst{(at * 13) % 100 - 5, (at * 17) % 80 - 5, 37, 23};
        ++at;
        ink.begin();
        ink.clip(&clip);
        ink.copy(
            dst,
            [&](bool) {
              return frontend::CopySource{mine, nullptr, SDL_PIXELFORMAT_ARGB8888, false};
            },
            tint, flip);
        SDL_RenderSetClipRect(bare.renderer, &clip);
        SDL_SetTextureBlendMode(theirs, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(theirs, frontend::redOf(tint), frontend::greenOf(tint),
                               frontend::blueOf(tint));
        SDL_SetTextureAlphaMod(theirs, frontend::alphaOf(tint));
        SDL_RenderCopyEx(bare.renderer, theirs, nullptr, &dst, 0, nullptr,
                         static_cast<SDL_RendererFlip>(flip));
        SDL_RenderFlush(inked.renderer);
        SDL_RenderFlush(bare.renderer);
        ASSERT_TRUE(inked.pixels() == bare.pixels()) << "flip " << flip << ", tint " << std::hex << tint;
      }
    }
  }
  SDL_DestroyTexture(theirs);
}

INSTANTIATE_TEST_SUITE_P(Formats, Mirroring,
                         ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888),
                         [](const auto& info) {
                           return std::string(SDL_GetPixelFormatName(info.param) + 16);
                         });

// Every byte of a surface's pixels, row by row (the alpha byte too).
std::vector<uint32_t> bytesOf(const SDL_Surface& surface) {
  std::vector<uint32_t> out;
  for (int y = 0; y < surface.h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch);
    out.insert(out.end(), row, row + surface.w);
  }
  return out;
}

class WrittenCopies : public ::testing::TestWithParam<Uint32> {};

// A raster kept as runs or whole, copied onto the surface the renderer draws on, is written there
// from its runs or pixels, and comes out byte for byte as SDL's own copy of its texture draws it:
// opaque and translucent
// (transparent, opaque and part-transparent runs), for tints of every kind (channels of 0, 1, 254
// and 255 among them, faded ones, and white: no tint), plain and mirrored, inside the clip, cut by it
// and by the target's edges, and wholly off it; after the fill and the quad queued before it and
// under the fill after. The raster's rows hold every channel value in runs of one to four pixels.
TEST_P(WrittenCopies, ACopyWrittenFromRunsOrPixelsDrawsWhatSdlsCopyDraws) {
  const int w = 160, h = 120, rw = 97, rh = 48;
  Canvas inked(w, h, GetParam()), bare(w, h, GetParam());
  for (const bool translucent : {false, true}) {
    std::vector<uint32_t> pixels(static_cast<size_t>(rw) * rh);
    for (int y = 0; y < rh; ++y) {
      for (int x = 0; x < rw; ++x) {
        const uint32_t v = static_cast<uint32_t>(x / (1 + y % 4) + y * 11) % 256;
        const uint32_t a = !translucent ? 255 : v % 5 == 0 ? 0 : v % 5 == 1 ? 255 : (v * 37) % 256;
        pixels[static_cast<size_t>(y) * rw + x] = a << 24 | v << 16 | ((v * 97 + 13) % 256) << 8 | (255 - v);
      }
    }
    const frontend::PixelRuns runs = frontend::PixelRuns::of(pixels.data(), rw * 4, rw, rh, int64_t{rw} * rh);
    ASSERT_FALSE(runs.empty());
    SDL_Surface* whole =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), rw, rh, 32, rw * 4, SDL_PIXELFORMAT_ARGB8888);
    const auto textureOn = [&](SDL_Renderer* r) {
      SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, rw, rh);
      SDL_UpdateTexture(t, nullptr, pixels.data(), rw * 4);
      return t;
    };
    // The quads are of textures of their own, as the painter's are (an atlas): SDL's copies leave
    // the raster's texture tinted.
    SDL_Texture *mine = textureOn(inked.renderer), *theirs = textureOn(bare.renderer);
    SDL_Texture *quadsMine = textureOn(inked.renderer), *quadsTheirs = textureOn(bare.renderer);
    // The same marks through an ink that writes onto the surface and through one that leaves every
    // mark to SDL.
    frontend::Ink ink(inked.renderer), sdl(bare.renderer);
    ink.drawsOn(inked.surface);
    for (SDL_Renderer* r : {inked.renderer, bare.renderer}) {
      SDL_SetRenderDrawColor(r, 40, 160, 90, 255);
      SDL_RenderClear(r);
    }
    const SDL_Rect clip{12, 7, 130, 100};
    const struct {
      const char* name;
      SDL_Rect dst;
      bool clipped;
    } places[] = {
        {"inside", {30, 20, rw, rh}, false},
        {"off the top left", {-40, -30, rw, rh}, false},
        {"off the bottom right", {100, 90, rw, rh}, false},
        {"cut by the clip", {-5, 60, rw, rh}, true},
        {"off the target", {w + 3, 10, rw, rh}, false},
    };
    const platform::Color tints[] = {0xFF000000, 0xFFFEFEFE, 0xFFFF8000, 0xFF01FE7F, 0xFFC8B4FF,
                                     0xFFFFFFFF, 0x80FFFFFF, 0x7FC8B4FF, 0x01FFFFFF};
    int at = 0;
    for (const platform::Color tint : tints) {
      for (const bool fromRuns : {true, false}) {
        for (const auto& place : places) {
          for (const int flip : {0, 1, 2, 3}) {
            ++at;
            // A fill and a quad waiting under the copy, a fill over it.
            const SDL_FRect quad{place.dst.x + 10.0f, place.dst.y + 5.0f, 30, 30};
            const SDL_Rect under{place.dst.x + 30, place.dst.y + 20, 30, 30},
                over{place.dst.x + 50, place.dst.y, 20, 40};
            const platform::Color below = 0xFF000000u | static_cast<uint32_t>(at * 0x0B1723),
                                  above = 0xFF000000u | static_cast<uint32_t>(at * 0x2F0B05);
            for (auto [marks, texture, quads] :
                 {std::tuple{&ink, mine, quadsMine}, std::tuple{&sdl, theirs, quadsTheirs}}) {
              marks->begin();
              marks->clip(place.clipped ? &clip : nullptr);
              marks->fill(under, below);
              marks->quad(frontend::Picture{quads, {5, 3, 20, 20}, false, 20, 20, rw, rh}, quad, 0xFFFFFFFF);
              marks->copy(
                  place.dst,
                  [&, texture = texture](bool) {
                    return frontend::CopySource{texture, fromRuns ? &runs : nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                !translucent, fromRuns ? nullptr : whole};
                  },
                  tint, flip);
              marks->fill(over, above);
              marks->flush();
            }
            EXPECT_EQ(ink.counts().written, 1);
            EXPECT_EQ(sdl.counts().written, 0);
            SDL_RenderFlush(inked.renderer);
            SDL_RenderFlush(bare.renderer);
            ASSERT_TRUE(bytesOf(*inked.surface) == bytesOf(*bare.surface))
                << (translucent ? "translucent, " : "opaque, ") << (fromRuns ? "runs, " : "pixels, ")
                << place.name << ", flip " << flip << ", tint " << std::hex << tint;
          }
        }
      }
    }
    SDL_FreeSurface(whole);
    for (SDL_Texture* t : {mine, theirs, quadsMine, quadsTheirs}) SDL_DestroyTexture(t);
  }
}

// Blended from runs or pixels, every channel value at every alpha over every value of the target
// comes out as SDL's blend of it, byte for byte (the target's alpha byte too, of every kind),
// untinted, tinted and faded.
TEST_P(WrittenCopies, ABlendWrittenFromRunsOrPixelsIsSdlsForEveryValue) {
  Canvas inked(256, 256, GetParam()), bare(256, 256, GetParam());
  // A column for each channel value and a row for each alpha: runs of one pixel.
  std::vector<uint32_t> pixels(256 * 256);
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t c = 0; c < 256; ++c)
      pixels[a * 256 + c] = a << 24 | c << 16 | (255 - c) << 8 | (c * 7) % 256;
  }
  const frontend::PixelRuns runs = frontend::PixelRuns::of(pixels.data(), 256 * 4, 256, 256, 256 * 256);
  ASSERT_FALSE(runs.empty());
  SDL_Surface* whole =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 256, 256, 32, 256 * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* theirs =
      SDL_CreateTexture(bare.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 256, 256);
  SDL_UpdateTexture(theirs, nullptr, pixels.data(), 256 * 4);
  frontend::Ink ink(inked.renderer), sdl(bare.renderer);
  ink.drawsOn(inked.surface);
  for (const platform::Color tint : {0xFFFFFFFFu, 0xFFC81EFAu, 0x80FFFFFFu, 0x07641EFFu}) {
    for (const bool fromRuns : {true, false}) {
      for (uint32_t d = 0; d < 256; ++d) {
        // Target pixels of every byte, their alpha byte 0, 0x37 or 0xFF.
        const uint32_t target = (d % 3 == 0   ? 0u
                                 : d % 3 == 1 ? 0x37u
                                              : 0xFFu)
                                    << 24 |
                                d << 16 | (d ^ 0x5A) << 8 | (255 - d);
        for (SDL_Surface* s : {inked.surface, bare.surface}) {
          for (int y = 0; y < 256; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            std::fill(row, row + 256, target);
          }
        }
        for (auto [marks, texture] : {std::pair{&ink, theirs}, std::pair{&sdl, theirs}}) {
          marks->begin();
          marks->copy(
              SDL_Rect{0, 0, 256, 256},
              [&, texture = texture, marks = marks](bool) {
                return frontend::CopySource{marks == &ink ? nullptr : texture, fromRuns ? &runs : nullptr,
                                            SDL_PIXELFORMAT_ARGB8888, false, fromRuns ? nullptr : whole};
              },
              tint, 0);
          marks->flush();
        }
        SDL_RenderFlush(bare.renderer);
        ASSERT_EQ(ink.counts().written, 1);
        ASSERT_TRUE(bytesOf(*inked.surface) == bytesOf(*bare.surface))
            << (fromRuns ? "runs, " : "pixels, ") << "target " << std::hex << target << ", tint " << tint;
      }
    }
  }
  SDL_FreeSurface(whole);
  SDL_DestroyTexture(theirs);
}

INSTANTIATE_TEST_SUITE_P(Formats, WrittenCopies,
                         ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888),
                         [](const auto& info) {
                           return std::string(SDL_GetPixelFormatName(info.param) + 16);
                         });

}  // namespace

namespace {

// A text costs the painter a bounded amount whatever it holds (a name from a damaged save, a page of
// a broken data file): only its first 4 KB are laid out, and at most 32 of its lines are set.
TEST(PainterText, ATextOfAnyLengthCostsABoundedAmount) {
  Canvas canvas(640, 960);
  std::string page;
  for (int i = 0; i < 20'000; ++i) page += "あ";
  DrawOp op = text({20, 20, 600, 200}, page);
  op.size = 28;
  const auto start = std::chrono::steady_clock::now();
  canvas.painter->paint({op}, 640, 960);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_EQ(canvas.painter->lines().size(), 1u);
  size_t bytes = 0;
  for (const std::string& line : canvas.painter->lines()[0]) bytes += line.size();
  EXPECT_LE(bytes, 4096u);
  EXPECT_GT(bytes, 4000u);
  // A short text is laid out whole, as before.
  Canvas small(640, 960);
  small.painter->paint({text({20, 20, 600, 200}, "あいう")}, 640, 960);
  ASSERT_EQ(small.painter->lines().size(), 1u);
  EXPECT_EQ(small.painter->lines()[0], std::vector<std::string>{"あいう"});
}

}  // namespace
