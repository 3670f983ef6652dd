// The stage on screens of every shape (pixel probes of screenshots) and the flattening of the tree.
#include "platform/Render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

}  // namespace
