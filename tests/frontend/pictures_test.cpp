// SVG pictures from the asset library to the screen: the draw operations a picture look makes, the
// painter's rasters (placed, scaled, mirrored, blended and kept until their size changes), the
// start-up check that stops the game on a picture SDL_image cannot read, and every picture of the
// real library drawn at two screen sizes.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CanvasFixture.h"
#include "FrontendFixture.h"
#include "frontend/common/Painter.h"
#include "frontend/common/Screenshot.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "platform/Svg.h"
#include "support/GameHarness.h"

namespace {

namespace fs = std::filesystem;
using platform::DrawOp;

const std::string kGrid = std::string(KC_TEST_DATA_DIR) + "/pictures/grid.svg";

// The cells of grid.svg (three by three, 20 x 30 units each, of a 60 x 90 picture) as 0xRRGGBB over
// white: the last is #FF8000 at half opacity.
constexpr uint32_t kCells[3][3] = {
    {0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFF00, 0x00FFFF, 0xFF00FF}, {0x000000, 0x808080, 0xFFBF80}};

// True when two colours differ by at most tolerance in every channel.
bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  }
  return true;
}

// A colour as text for failures.
std::string hex(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", c);
  return text;
}

// The picture operation of grid.svg over a rect of stage units.
DrawOp grid(platform::Rect rect, platform::Color fill = 0xFFFFFFFF, bool flipX = false, bool flipY = false) {
  DrawOp op;
  op.kind = DrawOp::Kind::Picture;
  op.rect = rect;
  op.fill = fill;
  op.picture = kGrid;
  op.flipX = flipX;
  op.flipY = flipY;
  return op;
}

using frontend_test::Canvas;

// A small black box: what a paint draws when it shows no picture.
DrawOp blackBox() {
  DrawOp box;
  box.rect = {0, 0, 10, 10};
  box.fill = 0xFF000000;
  return box;
}

// Paints n frames that show no picture (a box changing colour), so the pictures drawn before go
// unused that long.
void paintNoPictures(Canvas& canvas, int n) {
  DrawOp box = blackBox();
  for (int i = 0; i < n; ++i) {
    box.fill = i % 2 ? 0xFF000000 : 0xFF102030;
    canvas.paint({box});
  }
}

// A picture look draws its picture in place of its shape, over the box as the containers place it
// (a negative scale mirrors it), tinted by the fades on the way; its caption comes on top, and a look
// of another frame draws its own picture.
TEST(PictureLooks, DrawThePictureInPlaceOfTheShapeWithTheCaptionOnTop) {
  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  platform::Clip* sign = app.root().addChild("Sign", "sign");
  ASSERT_NE(sign, nullptr);
  sign->x = 200;
  sign->y = 300;
  sign->scaleX = -2;
  sign->alpha = 0.5;
  std::vector<DrawOp> ops;
  platform::buildDisplayList(app.root(), ops);
  const auto picture =
      std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.kind == DrawOp::Kind::Picture; });
  ASSERT_NE(picture, ops.end());
  EXPECT_EQ(picture->picture, kGrid);
  EXPECT_EQ(picture->rect, (platform::Rect{140, 255, 120, 90}));
  EXPECT_TRUE(picture->flipX);
  EXPECT_FALSE(picture->flipY);
  EXPECT_EQ(picture->fill, 0x80FFFFFFu);
  ASSERT_NE(picture + 1, ops.end());
  EXPECT_EQ(picture[1].kind, DrawOp::Kind::Text);
  EXPECT_EQ(picture[1].text, "看板");
  EXPECT_EQ(picture[1].rect, picture->rect);
  // The box's red fill is not drawn.
  EXPECT_TRUE(std::none_of(ops.begin(), ops.end(), [](const DrawOp& op) { return op.fill == 0x80FF0000u; }));

  sign->gotoAndStop(2);
  sign->scaleX = 1;
  sign->scaleY = -1;
  ops.clear();
  platform::buildDisplayList(app.root(), ops);
  const auto dot =
      std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.kind == DrawOp::Kind::Picture; });
  ASSERT_NE(dot, ops.end());
  EXPECT_EQ(dot->picture, std::string(KC_TEST_DATA_DIR) + "/pictures/dot.svg");
  EXPECT_FALSE(dot->flipX);
  EXPECT_TRUE(dot->flipY);
}

// A shot shows the picture filling its box at the pixel size the box covers, on a 640 x 960 screen and
// on a 1080 x 1920 one: every cell where it belongs, the corners inside the box, white just outside.
TEST(PictureShots, APictureFillsItsBoxOnEveryScreenSize) {
  const platform::Rect box{96, 192, 60, 90};
  for (const auto& [w, h] : {std::pair{640, 960}, std::pair{1080, 1920}}) {
    const int width = w, height = h;
    const std::vector<uint8_t> rgba = frontend::Screenshot::render({grid(box)}, width, height);
    const platform::Viewport v = platform::fitScreen(width, height, width, height).stage;
    const auto pixel = [&](double x, double y) {
      const platform::Point p = v.toPixels(x, y);
      const size_t i = (static_cast<size_t>(p.y) * width + static_cast<size_t>(p.x)) * 4;
      return (uint32_t{rgba[i]} << 16) | (uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
    };
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        const uint32_t got = pixel(box.x + 20 * col + 10, box.y + 30 * row + 15);
        EXPECT_TRUE(near(got, kCells[row][col], 3))
            << size << " cell " << col << "," << row << ": " << hex(got);
      }
    }
    // One pixel in from each corner, and two out.
    const double in = 1 / v.scale, out = 2 / v.scale;
    EXPECT_EQ(pixel(box.x + in, box.y + in), kCells[0][0]) << size;
    EXPECT_EQ(pixel(box.x + box.w - in, box.y + in), kCells[0][2]) << size;
    EXPECT_EQ(pixel(box.x + in, box.y + box.h - in), kCells[2][0]) << size;
    for (const auto& [x, y] :
         {std::pair{box.x - out, box.y + 10}, std::pair{box.x + box.w + out, box.y + 10},
          std::pair{box.x + 10, box.y - out}, std::pair{box.x + 10, box.y + box.h + out}}) {
      EXPECT_EQ(pixel(x, y), 0xFFFFFFu) << size << " outside at " << x << "," << y;
    }
  }
}

struct LookCase {
  const char* name;
  platform::Color fill;
  bool flipX, flipY;
  uint32_t topLeft, topRight, bottomLeft;  // what the corner cells show, over white
};

// A case is named by its name in failures.
void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.name;
}

class PictureLooksAs : public ::testing::TestWithParam<LookCase> {};

// Mirrored pictures show their other side, faded ones the white beneath, tinted ones their colours
// multiplied; the picture's own translucent cell blends over what lies under it.
TEST_P(PictureLooksAs, FlipsFadesAndTints) {
  const LookCase& c = GetParam();
  Canvas canvas(640, 960);
  canvas.paint({grid({100, 100, 60, 90}, c.fill, c.flipX, c.flipY)});
  EXPECT_TRUE(near(canvas.at(110, 115), c.topLeft, 3)) << hex(canvas.at(110, 115));
  EXPECT_TRUE(near(canvas.at(150, 115), c.topRight, 3)) << hex(canvas.at(150, 115));
  EXPECT_TRUE(near(canvas.at(110, 175), c.bottomLeft, 3)) << hex(canvas.at(110, 175));
}

INSTANTIATE_TEST_SUITE_P(
    Looks, PictureLooksAs,
    ::testing::Values(LookCase{"plain", 0xFFFFFFFF, false, false, 0xFF0000, 0x0000FF, 0x000000},
                      LookCase{"mirrored", 0xFFFFFFFF, true, false, 0x0000FF, 0xFF0000, 0xFFBF80},
                      LookCase{"upsideDown", 0xFFFFFFFF, false, true, 0x000000, 0xFFBF80, 0xFF0000},
                      LookCase{"turnedRound", 0xFFFFFFFF, true, true, 0xFFBF80, 0x000000, 0x0000FF},
                      LookCase{"halfFaded", 0x80FFFFFF, false, false, 0xFF7F7F, 0x7F7FFF, 0x7F7F7F},
                      LookCase{"tinted", 0xFF808080, false, false, 0x800000, 0x000080, 0x000000},
                      LookCase{"mirroredFadedAndTinted", 0x80FF00FF, true, false, 0x7F7FFF, 0xFF7F7F,
                               0xFFBFBF}),
    [](const auto& info) { return std::string(info.param.name); });

struct BleedCase {
  const char* name;
  platform::Rect rect;
  bool flipX, flipY;
  uint32_t shown;  // the one cell that covers the whole screen
};

// A case is named by its name in failures.
void PrintTo(const BleedCase& c, std::ostream* os) {
  *os << c.name;
}

class BleedingPictures : public ::testing::TestWithParam<BleedCase> {};

// A picture far larger than the screen is rasterised only where it shows: the cell of it that covers
// the screen fills every corner of it, mirrored ones showing their other side.
TEST_P(BleedingPictures, ShowTheirPartOnTheScreen) {
  const BleedCase& c = GetParam();
  Canvas canvas(640, 960);
  canvas.paint({grid(c.rect, 0xFFFFFFFF, c.flipX, c.flipY)});
  for (const auto& [x, y] :
       {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 959}, std::pair{639, 959}, std::pair{320, 480}}) {
    EXPECT_TRUE(near(canvas.at(x, y), c.shown, 3)) << x << "," << y << ": " << hex(canvas.at(x, y));
  }
  EXPECT_EQ(canvas.painter->counts().rasterised, 1);
}

// Cells of the bled picture are 640 x 960, the screen's own size.
INSTANTIATE_TEST_SUITE_P(
    Parts, BleedingPictures,
    ::testing::Values(BleedCase{"middle", {-640, -960, 1920, 2880}, false, false, 0x00FFFF},
                      BleedCase{"rightColumn", {-1280, -960, 1920, 2880}, false, false, 0xFF00FF},
                      BleedCase{"rightColumnMirrored", {-1280, -960, 1920, 2880}, true, false, 0xFFFF00},
                      BleedCase{"bottomRow", {-640, -1920, 1920, 2880}, false, false, 0x808080},
                      BleedCase{"bottomRowUpsideDown", {-640, -1920, 1920, 2880}, false, true, 0x00FF00},
                      BleedCase{"cornerTurnedRound", {-1280, -1920, 1920, 2880}, true, true, 0xFF0000}),
    [](const auto& info) { return std::string(info.param.name); });

class TintedBackdrops : public ::testing::TestWithParam<Uint32> {};

// An opaque picture tinted (the floor's park in the rush's light) is written onto the window's
// surface from its runs, and the window's frames come out as SDL alone draws them: whole and in the
// regions that changed, while the tint changes from white to colours with channels of 0 and 254,
// plain, mirrored, upside down and bleeding off the screen into the letterbox of a wide window, under
// a translucent picture walking over it.
TEST_P(TintedBackdrops, WrittenFromRunsTheyMatchSdlsOwnCopies) {
  Canvas window(800, 600, GetParam()), sdl(800, 600, GetParam());
  window.painter->keepBackdrop(window.surface);
  const std::string field = std::string(KC_TEST_DATA_DIR) + "/pictures/field.svg";
  const auto park = [&](platform::Rect rect, platform::Color tint, bool flipX, bool flipY) {
    DrawOp op = grid(rect, tint, flipX, flipY);
    op.picture = field;
    return op;
  };
  const platform::Color tints[] = {0xFFFFFFFF, 0xFFFFC8A0, 0xFFFFC8A0, 0xFF00FE80, 0xFFFE0001, 0xFFFFFFFF};
  int written = 0;
  for (int f = 0; f < 6; ++f) {
    const platform::Color tint = tints[f];
    const std::vector<DrawOp> ops = {
        park({-100, -40, 840, 560}, tint, false, false), park({330, 480, 420, 280}, tint, true, f % 2 == 1),
        park({40, 700, 90, 60}, tint, false, true), grid({100 + 40.0 * f, 600, 60, 90}, tint)};
    window.repaint(ops);
    written += window.painter->counts().written;
    ASSERT_TRUE(window.pixels() == sdl.paint(ops)) << "frame " << f;
    EXPECT_EQ(sdl.painter->counts().written, 0);
  }
  EXPECT_GE(written, 3 * 3);
}

INSTANTIATE_TEST_SUITE_P(Formats, TintedBackdrops,
                         ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888),
                         [](const auto& info) {
                           return std::string(SDL_GetPixelFormatName(info.param) + 16);
                         });

// A raster is made once for its size and kept while that size is drawn, wherever the picture moves
// and however many times it shows; a new size rasterises again and drops the old one; a picture left
// out of a frame keeps its raster for when it comes back; and a still screen rasterises nothing.
TEST(PictureCache, ARasterIsKeptUntilItsSizeChanges) {
  Canvas canvas(640, 960);
  const frontend::Painter& painter = *canvas.painter;
  DrawOp sign = grid({96, 192, 60, 90});
  canvas.paint({sign});
  EXPECT_EQ(painter.counts().rasterised, 1);
  EXPECT_EQ(painter.counts().made, 1);
  EXPECT_EQ(painter.rasters(), 1u);

  canvas.paint({sign});
  EXPECT_EQ(painter.counts().rasterised, 0);
  DrawOp moved = sign;
  moved.rect.x += 33.3;
  moved.rect.y -= 7.5;
  DrawOp mirrored = sign;
  mirrored.rect.x = 300;
  mirrored.flipX = true;
  mirrored.fill = 0x80FFFFFF;
  canvas.paint({moved, mirrored});
  EXPECT_EQ(painter.counts().rasterised, 0);
  EXPECT_EQ(painter.rasters(), 1u);

  DrawOp grown = sign;
  grown.rect.w *= 1.5;
  grown.rect.h *= 1.5;
  canvas.paint({grown});
  EXPECT_EQ(painter.counts().rasterised, 1);
  EXPECT_EQ(painter.rasters(), 1u);  // the old size is gone
  const uint32_t grownCell = canvas.at(96 + 45, 192 + 110);
  EXPECT_TRUE(near(grownCell, kCells[2][1], 3)) << hex(grownCell);

  canvas.paint({grown, sign});
  EXPECT_EQ(painter.counts().rasterised, 1);
  EXPECT_EQ(painter.rasters(), 2u);  // two sizes on one screen, both kept

  const DrawOp box = blackBox();
  canvas.paint({box});
  canvas.paint({box});
  canvas.paint({grown, sign});
  EXPECT_EQ(painter.counts().rasterised, 0);
  EXPECT_EQ(painter.rasters(), 2u);

  // The window's repaints of a still screen draw and rasterise nothing.
  const platform::ScreenFit fit = platform::fitScreen(640, 960, 640, 960);
  canvas.painter->repaint({grown, sign}, 640, 960, fit);
  EXPECT_TRUE(canvas.painter->repaint({grown, sign}, 640, 960, fit).empty());
  EXPECT_EQ(painter.counts().rasterised, 0);
  EXPECT_EQ(painter.counts().quads, 0);
  EXPECT_EQ(painter.rasters(), 2u);
}

// A raster no paint has drawn for a second of frames lets its texture go and keeps its runs of one
// colour; when its picture shows again its texture is filled from them, pixel for pixel as a fresh
// painter draws it (placed, mirrored, faded, or the part of a picture far larger than the screen),
// with nothing rasterised. A picture too fine for runs keeps its texture, and draws as it did. What
// the rasters take is counted as the window reports it.
TEST(PictureCache, APictureNotDrawnLatelyKeepsItsRunsAndShowsAgainAsItWas) {
  const std::string gradient = std::string(KC_TEST_DATA_DIR) + "/pictures/gradient.svg";
  DrawOp fine = grid({200, 300, 150, 225});
  fine.picture = gradient;
  const struct {
    const char* name;
    DrawOp op;
    size_t texturesLeft;
  } cases[] = {
      {"placed", grid({96, 192, 60, 90}), 0},
      {"mirrored and faded", grid({300, 400, 150, 225}, 0x80FFFFFF, true, true), 0},
      {"far larger than the screen", grid({-640, -960, 1920, 2880}), 0},
      {"too fine for runs", fine, 1},
  };
  const DrawOp box = blackBox();
  for (const auto& c : cases) {
    Canvas canvas(640, 960), fresh(640, 960);
    const std::vector<DrawOp> shown = {box, c.op};
    canvas.paint(shown);
    EXPECT_EQ(canvas.painter->textures(), 1u) << c.name;
    const frontend::PictureCache::Usage drawn = canvas.painter->pictureUsage();
    EXPECT_EQ(drawn.shown, 1u) << c.name;
    paintNoPictures(canvas, 40);
    EXPECT_EQ(canvas.painter->rasters(), 1u) << c.name;
    EXPECT_EQ(canvas.painter->textures(), c.texturesLeft) << c.name;
    // What it takes now: its runs, a small part of its texture, or its texture when kept whole.
    const frontend::PictureCache::Usage kept = canvas.painter->pictureUsage();
    EXPECT_EQ(kept.shown, 0u) << c.name;
    EXPECT_EQ(kept.kept, 1u) << c.name;
    if (c.texturesLeft == 0) {
      EXPECT_LT(kept.keptBytes * 4, drawn.shownBytes) << c.name;
    } else {
      EXPECT_EQ(kept.keptBytes, drawn.shownBytes) << c.name;
    }
    const std::vector<DrawOp> again = {box, c.op};
    EXPECT_EQ(canvas.paint(again), fresh.paint(again)) << c.name;
    EXPECT_EQ(canvas.painter->counts().rasterised, 0) << c.name;
    EXPECT_EQ(canvas.painter->textures(), 1u) << c.name;
  }
}

// A picture wholly off the screen is not rasterised until it comes on.
TEST(PictureCache, APictureOffTheScreenIsNotRasterised) {
  Canvas canvas(640, 960);
  canvas.paint({grid({700, 100, 60, 90}), grid({-100, 100, 60, 90})});
  EXPECT_EQ(canvas.painter->counts().rasterised, 0);
  canvas.paint({grid({600, 100, 60, 90})});
  EXPECT_EQ(canvas.painter->counts().rasterised, 1);
  EXPECT_EQ(canvas.at(610, 115), kCells[0][0]);
}

// A fresh data folder: a copy of the game's data, removed at the end.
class DataCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kc-picture-data-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::copy(KC_DATA_DIR, dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Writes a file of the copy (its folders made as needed).
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories(fs::path(dir + "/" + name).parent_path());
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  // Plays a one-line script on the copy; returns the exit code and fills the output. SDL_image 2.6
  // keeps the parsed image of an SVG whose size it finds unusable (16 bytes, once, as the game stops),
  // so a sanitizer build looks for no leaks in this run.
  int play(std::string& output) const {
    const std::string cmd = "printf 'wait 0\\n' | ASAN_OPTIONS=detect_leaks=0 XDG_CACHE_HOME=" + dir +
                            "/cache timeout 60 " + std::string(KC_BINARY) + " --headless --data " + dir +
                            " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    output.clear();
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir;
};

// The game stops at start with exit code 2 on a picture SDL_image cannot read (here a NUL byte in its
// leading comment ends the text its reader sees), naming the file, the symbol, the field and the
// picture, in the loader's form; the same picture whole starts the game.
TEST_F(DataCopy, APictureSdlImageCannotReadStopsTheGameAtStart) {
  write("assets/zz-picture.json", R"({"symbols": {"PictureProbe": {"box": {"w": 10, "h": 10},
    "looks": [{"frames": 1, "picture": "probe/sign.svg"}]}}})");
  const std::string picture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                              R"(<rect width="10" height="10" fill="#F6B8C8"/></svg>)";
  write("pictures/probe/sign.svg", std::string("<!-- damaged: \0 -->\n", 20) + picture);
  std::string output;
  EXPECT_EQ(play(output), 2) << output;
  EXPECT_NE(output.find(dir + "/assets/zz-picture.json: symbol PictureProbe: looks[0].picture: " + dir +
                        "/pictures/probe/sign.svg: SDL_image cannot read it"),
            std::string::npos)
      << output;

  write("pictures/probe/sign.svg", picture);
  EXPECT_EQ(play(output), 0) << output;

  // The pictures read without a fault are kept in the cache folder, so the next start reads none
  // of them; a file changed since (here damaged again, at the same size) is read again and stops it.
  write("pictures/probe/sign.svg", std::string("<!-- damaged: _ -->\n") + picture);
  EXPECT_EQ(play(output), 0) << output;
  std::ifstream cache(dir + "/cache/kitchencar/pictures-read");
  std::stringstream kept;
  kept << cache.rdbuf();
  EXPECT_NE(kept.str().find("/pictures/probe/sign.svg\n"), std::string::npos) << kept.str();
  write("pictures/probe/sign.svg", std::string("<!-- damaged: \0 -->\n", 20) + picture);
  fs::last_write_time(dir + "/pictures/probe/sign.svg",
                      fs::last_write_time(dir + "/pictures/probe/sign.svg") + std::chrono::seconds(2));
  EXPECT_EQ(play(output), 2) << output;
  EXPECT_NE(output.find("/pictures/probe/sign.svg: SDL_image cannot read it"), std::string::npos) << output;
}

// A data folder is outside input: a file that is no file (a link to a device, a FIFO, a folder) or
// that leads out of the folder stops the game at start with exit code 2, naming the file, without
// reading or waiting.
TEST_F(DataCopy, DataFilesThatAreNoFilesStopTheGameNamingThem) {
  struct Case {
    const char* file;
    const char* what;
  };
  const Case cases[] = {
      {"text/opening.json", "zero"},          {"talks/boy1.json", "fifo"},
      {"episodes/episodes.txt", "folder"},    {"assets/shell.json", "outside"},
      {"pictures/title/park.svg", "outside"}, {"text/boys.json", "fifo"},
  };
  const std::string outside = dir + "-outside.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + c.what);
    const std::string path = dir + "/" + c.file;
    const std::string kept = path + ".kept";
    if (!fs::exists(path)) {
      ADD_FAILURE() << "no such data file";
      continue;
    }
    fs::rename(path, kept);
    if (std::string(c.what) == "zero") fs::create_symlink("/dev/zero", path);
    if (std::string(c.what) == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    if (std::string(c.what) == "folder") fs::create_directory(path);
    if (std::string(c.what) == "outside") {
      fs::copy_file(kept, outside, fs::copy_options::overwrite_existing);
      fs::create_symlink(outside, path);
    }
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(play(output), 2) << output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(output.find(path + ": "), std::string::npos) << output;
    fs::remove_all(path);
    fs::rename(kept, path);
  }
  fs::remove(outside);
  std::string output;
  EXPECT_EQ(play(output), 0) << output;
}

// A page or caption longer than its box can hold stops the game at start naming the file, the entry
// and the field, measured by the box's own layout with the fonts that draw it; the real data fits.
// The cache of the texts found to fit, warmed by a first start, vouches for none of the changed ones,
// and a damaged cache is passed over.
TEST_F(DataCopy, ATextLongerThanItsBoxCanHoldStopsTheGameNamingIt) {
  std::string cache;
  {
    std::string output;
    ASSERT_EQ(play(output), 0) << output;
    for (const auto& entry : fs::directory_iterator(dir + "/cache/kitchencar")) {
      if (entry.path().filename().string().starts_with("texts-fit-")) cache = entry.path().string();
    }
    ASSERT_TRUE(fs::is_regular_file(cache));
  }
  std::string page, caption;
  for (int i = 0; i < 200; ++i) page += "あ";
  for (int i = 0; i < 40; ++i) caption += "あ";
  const struct {
    const char* file;
    std::string from, to;
    std::string named;
  } cases[] = {
      {"talks/boy1.json", "今日はいいお天気だね。お出かけ日和って感じ。", page,
       "/talks/boy1.json: tk1: lines.1: "},
      {"talks/boy1.json", "日帰りならたまに行くよ", caption, "/talks/boy1.json: tk1: answers.n1: "},
      {"text/requests.json", "実にうれしいんだ。", page, "/text/requests.json: review[2]: line: "},
      {"text/opening.json", "とある街の、", std::string(3'000'000, 'a'),
       "/text/opening.json: prologue: line: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const std::string path = dir + "/" + c.file;
    std::ifstream in(path);
    const std::string original((std::istreambuf_iterator<char>(in)), {});
    std::string changed = original;
    const size_t at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, c.from.size(), c.to);
    write(c.file, changed);
    std::string output;
    EXPECT_EQ(play(output), 2) << output;
    EXPECT_NE(output.find(dir + c.named + "does not fit its box"), std::string::npos) << output;
    write(c.file, original);
  }
  std::string output;
  EXPECT_EQ(play(output), 0) << output;
  std::ofstream(cache, std::ios::binary) << "not a cache\n-\nzz\n";
  EXPECT_EQ(play(output), 0) << output;
  EXPECT_GT(fs::file_size(cache), 1000u);  // written again whole

  // Two texts too long: a start that lays out only those two and one that lays out every text (on
  // several threads) name the same one, the first of the texts in their order.
  const std::string talk = dir + "/talks/boy1.json", requests = dir + "/text/requests.json";
  std::ifstream talkIn(talk), requestsIn(requests);
  const std::string talkText((std::istreambuf_iterator<char>(talkIn)), {});
  const std::string requestsText((std::istreambuf_iterator<char>(requestsIn)), {});
  std::string longTalk = talkText, longRequests = requestsText;
  longTalk.replace(longTalk.find("今日はいいお天気だね。"), std::string("今日はいいお天気だね。").size(),
                   page);
  longRequests.replace(longRequests.find("実にうれしいんだ。"), std::string("実にうれしいんだ。").size(),
                       page);
  write("talks/boy1.json", longTalk);
  write("text/requests.json", longRequests);
  std::string fewLaidOut, allLaidOut;
  EXPECT_EQ(play(fewLaidOut), 2) << fewLaidOut;
  fs::remove(cache);
  EXPECT_EQ(play(allLaidOut), 2) << allLaidOut;
  EXPECT_NE(fewLaidOut.find("does not fit its box"), std::string::npos) << fewLaidOut;
  EXPECT_EQ(allLaidOut, fewLaidOut);
}

// Every picture the real library names is a file SDL_image draws at the pixel size of its box on a
// 640 x 960 screen and on a 1080 x 1920 one (each side at most 1024 pixels, to keep the test short),
// with some pixel that is not transparent, and has its box's shape, so it fills it undistorted.
TEST(RealLibrary, EveryPictureDrawsAtBothScreenSizes) {
  const platform::AssetLibrary library = testing_support::gameLibrary(KC_DATA_DIR);
  const std::vector<platform::PictureUse> uses = library.pictures();
  RecordProperty("pictures", static_cast<int>(uses.size()));
  std::mutex faultsMutex;
  std::vector<std::string> faults;
  std::atomic<size_t> next = 0;
  const auto work = [&] {
    for (size_t i = next++; i < uses.size(); i = next++) {
      const platform::PictureUse& use = uses[i];
      const std::string path = library.picturePath(use.picture);
      const platform::Symbol& symbol = library.get(use.symbol);
      const platform::Look& look =
          use.field == "picture"
              ? symbol.look
              : symbol.frameLooks[std::stoul(use.field.substr(use.field.find('[') + 1))].second;
      std::vector<std::string> found;
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      try {
        const platform::svg::Root root = platform::svg::readRoot(text.str());
        const double ratio = (root.w / root.h) / (look.w / look.h);
        if (ratio < 0.99 || ratio > 1.01) {
          found.push_back("its area is " + std::to_string(root.w) + " x " + std::to_string(root.h) +
                          ", its box " + std::to_string(look.w) + " x " + std::to_string(look.h));
        }
      } catch (const std::invalid_argument& e) {
        found.push_back(e.what());
      }
      for (const double scale : {1.0, 1080.0 / 640.0}) {
        double w = look.w * scale, h = look.h * scale;
        const double fit = std::min(1.0, 1024 / std::max(w, h));
        const int pw = std::max(1, static_cast<int>(w * fit)), ph = std::max(1, static_cast<int>(h * fit));
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
        SDL_Surface* surface = file ? IMG_LoadSizedSVG_RW(file, pw, ph) : nullptr;
        if (file) SDL_RWclose(file);
        if (!surface) {
          found.push_back("SDL_image cannot read it at " + std::to_string(pw) + " x " + std::to_string(ph));
          continue;
        }
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        bool shows = false;
        for (int y = 0; rgba && y < rgba->h && !shows; ++y) {
          const auto* row =
              static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
          for (int x = 0; x < rgba->w && !shows; ++x) shows = row[x * 4 + 3] != 0;
        }
        SDL_FreeSurface(rgba);
        if (!shows) found.push_back("nothing shows at " + std::to_string(pw) + " x " + std::to_string(ph));
      }
      const std::lock_guard lock(faultsMutex);
      for (const std::string& fault : found) {
        faults.push_back(use.file + ": symbol " + use.symbol + ": " + use.field + ": " + path + ": " + fault);
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < 4; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  std::sort(faults.begin(), faults.end());
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// What may show next: the pictures a symbol's frame shows when entered are those the display list
// draws once it shows (placed, scaled and mirrored alike), and a request lasts as long as its owner.
TEST(PicturesAhead, AFrameAskedForIsTheFrameDrawnAndEndsWithItsOwner) {
  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  platform::Clip* sign = app.root().addChild("Sign", "sign");
  ASSERT_NE(sign, nullptr);
  sign->x = 210;
  sign->y = 333.3;
  sign->scaleX = -1.7;
  sign->scaleY = 0.6;
  platform::Stage& stage = app.stage();
  const uint64_t changes = stage.nextChanges();
  stage.prepareNext(*sign, {{"Sign", 2, platform::stagePlace(*sign)}});
  app.wait(40);
  ASSERT_EQ(stage.nextPictures().size(), 1u);
  EXPECT_GT(stage.nextChanges(), changes);

  sign->gotoAndStop(2);
  std::vector<DrawOp> ops;
  platform::buildDisplayList(app.root(), ops);
  const auto drawn =
      std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.kind == DrawOp::Kind::Picture; });
  ASSERT_NE(drawn, ops.end());
  const DrawOp& asked = stage.nextPictures().front();
  EXPECT_EQ(asked.picture, drawn->picture);
  EXPECT_EQ(asked.rect, drawn->rect);
  EXPECT_EQ(asked.flipX, drawn->flipX);
  EXPECT_EQ(asked.flipY, drawn->flipY);

  const uint64_t before = stage.nextChanges();
  sign->discard();
  app.wait(40);
  EXPECT_TRUE(stage.nextPictures().empty());
  EXPECT_GT(stage.nextChanges(), before);
}

// Waits up to two seconds for the painter to have made n rasters ahead.
bool madeAhead(const frontend::Painter& painter, size_t n) {
  for (int i = 0; i < 400 && painter.madeAhead() < n; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return painter.madeAhead() == n;
}

// Pictures made ahead are drawn by the paint that first shows them without rasterising anything,
// pixel for pixel as a painter that made them on that paint draws them; one off the screen is not made.
TEST(PicturesAhead, AScreenMadeAheadShowsWithoutRasterisingOnItsFrame) {
  const DrawOp box = blackBox();
  const std::vector<DrawOp> next = {grid({96, 192, 60, 90}), grid({300, 400, 150, 225}, 0x80FFFFFF, true),
                                    grid({-640, -960, 1920, 2880}), grid({700, 100, 60, 90})};
  Canvas ahead(640, 960), now(640, 960);
  ahead.paint({box});
  ahead.painter->prepareAhead(next);
  ASSERT_TRUE(madeAhead(*ahead.painter, 3));
  const std::vector<DrawOp> shown = {box, next[0], next[1], next[2]};
  const std::vector<uint32_t> pixels = ahead.paint(shown);
  EXPECT_EQ(ahead.painter->counts().rasterised, 0);
  EXPECT_EQ(ahead.painter->counts().ready, 3);
  EXPECT_EQ(ahead.painter->madeAhead(), 0u);
  EXPECT_EQ(pixels, now.paint(shown));
  EXPECT_EQ(now.painter->counts().rasterised, 3);
}

// A request replaced lets go of what it made that no paint drew (with the workers, or taken in by an
// idle frame) once 30 paints have passed without a request wanting it, and what a paint within them
// shows is drawn as made ahead; a paint that needs pictures still being made
// ahead waits for them, drawing each once, as it would.
TEST(PicturesAhead, WhatNoRequestWantsIsLetGoAndWhatIsBeingMadeIsWaitedFor) {
  Canvas canvas(640, 960), fresh(640, 960);
  const DrawOp box = blackBox();
  canvas.paint({box});
  for (const bool idle : {false, true}) {
    canvas.painter->prepareAhead({grid({96, 192, 60, 90})});
    ASSERT_TRUE(madeAhead(*canvas.painter, 1));
    if (idle) {
      canvas.painter->idle();
      EXPECT_EQ(canvas.painter->rasters(), 1u);   // taken in, not drawn yet
      EXPECT_EQ(canvas.painter->textures(), 0u);  // its runs alone until a paint draws it
      EXPECT_EQ(canvas.painter->madeAhead(), 1u);
    }
    canvas.painter->prepareAhead({});
    canvas.paint({box});
    // Wanted for a while still: the screen it was asked for may come just after its asker went.
    EXPECT_EQ(canvas.painter->madeAhead(), 1u) << idle;
    for (int paints = 0; paints < 30; ++paints) canvas.paint({box});
    EXPECT_EQ(canvas.painter->madeAhead(), 0u) << idle;
    EXPECT_EQ(canvas.painter->rasters(), 0u) << idle;
  }
  canvas.paint({box, grid({96, 192, 60, 90})});
  EXPECT_EQ(canvas.painter->counts().rasterised, 1);

  // Asked for, the request replaced by one without it, and shown two paints later: made ahead.
  canvas.painter->prepareAhead({grid({120, 240, 66, 99})});
  ASSERT_TRUE(madeAhead(*canvas.painter, 1));
  canvas.painter->prepareAhead({grid({96, 192, 60, 90})});
  canvas.paint({box});
  canvas.paint({box});
  canvas.paint({box, grid({120, 240, 66, 99})});
  EXPECT_EQ(canvas.painter->counts().rasterised, 0);
  EXPECT_EQ(canvas.painter->counts().ready, 1);

  // A raster taken in on an idle frame is drawn as made ahead, pixel for pixel.
  canvas.painter->prepareAhead({grid({300, 400, 150, 225}, 0x80FFFFFF, true)});
  ASSERT_TRUE(madeAhead(*canvas.painter, 1));
  canvas.painter->idle();
  const std::vector<DrawOp> shown = {box, grid({300, 400, 150, 225}, 0x80FFFFFF, true)};
  EXPECT_EQ(canvas.paint(shown), fresh.paint(shown));
  EXPECT_EQ(canvas.painter->counts().rasterised, 0);
  EXPECT_EQ(canvas.painter->counts().ready, 1);

  std::vector<DrawOp> many = {box};
  for (int i = 1; i <= 12; ++i) many.push_back(grid({10.0 * i, 20.0 * i, 6.0 * i + 1, 9.0 * i + 1}));
  canvas.painter->prepareAhead(many);
  const std::vector<uint32_t> pixels = canvas.paint(many);
  EXPECT_EQ(canvas.painter->counts().rasterised + canvas.painter->counts().ready, 12);
  EXPECT_EQ(pixels, fresh.paint(many));
}

// The wait before a paint takes in what is made ahead as soon as each is made, not only what was made
// when it began, and nothing once too little of it is left; the paint then rasterises none of them.
TEST(PicturesAhead, TheWaitBeforeAPaintTakesInWhatIsBeingMade) {
  Canvas canvas(640, 960), fresh(640, 960);
  const DrawOp box = blackBox();
  canvas.paint({box});
  std::vector<DrawOp> shown = {box};
  for (int i = 1; i <= 6; ++i) shown.push_back(grid({40.0 * i, 50.0 * i, 120.0 + 20 * i, 180.0 + 30 * i}));
  canvas.painter->prepareAhead({shown.begin() + 1, shown.end()});
  canvas.painter->idleUntil(SDL_GetTicks64());  // no time left: nothing is waited for
  EXPECT_EQ(canvas.painter->rasters(), 0u);
  canvas.painter->idleUntil(SDL_GetTicks64() + 10000);  // ends once all six are taken in
  EXPECT_EQ(canvas.painter->rasters(), 6u);
  EXPECT_EQ(canvas.painter->madeAhead(), 6u);
  EXPECT_EQ(canvas.paint(shown), fresh.paint(shown));
  EXPECT_EQ(canvas.painter->counts().rasterised, 0);
  EXPECT_EQ(canvas.painter->counts().ready, 6);
  canvas.painter->idleUntil(SDL_GetTicks64() + 10000);  // nothing left to make: ends at once
  EXPECT_EQ(canvas.painter->rasters(), 6u);
}

// Of what the next screens want, the largest pictures get their textures in the waits between paints
// and keep them while still wanted, leaving the frame that shows them the small ones to fill from
// their runs (about two million pixels in all); it then draws them all as a fresh painter does.
TEST(PicturesAhead, TheLargestPicturesWantedNextGetTheirTexturesBetweenPaints) {
  Canvas canvas(640, 960), fresh(640, 960);
  const DrawOp box = blackBox();
  canvas.paint({box});
  const std::vector<DrawOp> next = {grid({0, 0, 900, 1300}), grid({-100, -50, 880, 1280}, 0xFFFFFFFF, true),
                                    grid({96, 192, 60, 90})};
  canvas.painter->prepareAhead(next);
  ASSERT_TRUE(madeAhead(*canvas.painter, 3));
  canvas.painter->idleUntil(SDL_GetTicks64() + 10000);
  EXPECT_EQ(canvas.painter->rasters(), 3u);
  EXPECT_EQ(canvas.painter->textures(), 1u);  // the largest: the other two fill on their frame
  paintNoPictures(canvas, 40);
  EXPECT_EQ(canvas.painter->textures(), 1u);  // kept while wanted
  std::vector<DrawOp> shown = {box};
  shown.insert(shown.end(), next.begin(), next.end());
  EXPECT_EQ(canvas.paint(shown), fresh.paint(shown));
  EXPECT_EQ(canvas.painter->counts().rasterised, 0);
  EXPECT_EQ(canvas.painter->counts().ready, 3);
}

}  // namespace
