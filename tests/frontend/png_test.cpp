// Screenshots on disk: a shot reads back (through SDL2_image) to the pixels drawn, is compressed, and
// a path that cannot be written stops with the path named.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "frontend/common/Screenshot.h"
#include "platform/Render.h"

namespace {

namespace fs = std::filesystem;
using platform::DrawOp;

// A mostly flat screen: a backdrop, a translucent ellipse, an outlined box and a line of text (whose
// smoothed edges give many shades to carry through the file).
std::vector<DrawOp> sampleScreen() {
  std::vector<DrawOp> ops(4);
  ops[0].rect = {0, 0, 640, 960};
  ops[0].fill = 0xFF3060A0;
  ops[1].kind = DrawOp::Kind::Ellipse;
  ops[1].rect = {100, 200, 300, 180};
  ops[1].fill = 0x80FFC000;
  ops[2].rect = {40, 700, 560, 120};
  ops[2].fill = 0xFFFFFFFF;
  ops[2].stroke = 0xFF000000;
  ops[3].kind = DrawOp::Kind::Text;
  ops[3].rect = {40, 700, 560, 120};
  ops[3].fill = 0xFF000000;
  ops[3].text = "いらっしゃいませ";
  ops[3].size = 40;
  ops[3].align = "center";
  ops[3].middle = true;
  return ops;
}

// A temporary folder, removed afterwards.
class ScreenshotFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kc-shot-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The message Screenshot::write throws for path, or empty when it wrote the file.
  static std::string writeError(const std::string& path) {
    try {
      frontend::Screenshot::write(path, sampleScreen(), 64, 64);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return {};
  }

  fs::path dir;
};

// The file decodes to exactly the RGBA pixels the painter drew, and is far smaller than them.
TEST_F(ScreenshotFile, ReadsBackToThePixelsDrawnAndIsCompressed) {
  const int w = 640, h = 960;
  const std::vector<DrawOp> ops = sampleScreen();
  const std::vector<uint8_t> drawn = frontend::Screenshot::render(ops, w, h);
  const std::string path = (dir / "shot.png").string();
  frontend::Screenshot::write(path, ops, w, h);

  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr) << SDL_GetError();
  ASSERT_EQ(rgba->w, w);
  ASSERT_EQ(rgba->h, h);
  std::vector<uint8_t> decoded(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    std::copy(row, row + static_cast<size_t>(w) * 4, decoded.begin() + static_cast<ptrdiff_t>(y) * w * 4);
  }
  SDL_FreeSurface(rgba);
  EXPECT_TRUE(decoded == drawn) << "the decoded screenshot differs from the pixels drawn";

  // The drawing is not trivial: the backdrop, the ellipse over it and the text's shades all show.
  const auto at = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return (uint32_t{decoded[i]} << 16) | (uint32_t{decoded[i + 1]} << 8) | decoded[i + 2];
  };
  EXPECT_EQ(at(5, 5), 0x3060A0u);
  EXPECT_NE(at(250, 290), 0x3060A0u);
  std::vector<uint32_t> shades;
  for (int x = 40; x < 600; ++x) shades.push_back(at(x, 760));
  std::sort(shades.begin(), shades.end());
  EXPECT_GT(std::unique(shades.begin(), shades.end()) - shades.begin(), 3);

  // Stored uncompressed, the file would hold every byte of the pixels.
  const auto size = fs::file_size(path);
  EXPECT_LT(size, drawn.size() / 20) << size << " bytes for " << drawn.size() << " bytes of pixels";
}

// A path that cannot be written (its folder is a file, it is a folder, its folder is missing) throws
// naming the path, for root too, and leaves nothing behind.
TEST_F(ScreenshotFile, APathThatCannotBeWrittenThrowsNamingIt) {
  std::ofstream(dir / "plain.txt") << "a file, not a folder";
  fs::create_directory(dir / "folder.png");
  const std::string paths[] = {
      (dir / "plain.txt" / "shot.png").string(),
      (dir / "folder.png").string(),
      (dir / "missing" / "shot.png").string(),
  };
  for (const std::string& path : paths) {
    const std::string error = writeError(path);
    EXPECT_NE(error.find(path), std::string::npos) << path << ": " << error;
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
}

// The headless `shot` command writes through the same code: a file that decodes, and the same
// error naming the path when its folder cannot be made.
TEST_F(ScreenshotFile, TheHeadlessShotCommandWritesAndReportsThroughIt) {
  frontend::DeviceOptions device = frontend_test::testDevice(320, 480);
  device.shotsDir = dir.string();
  frontend::HeadlessApp app(frontend_test::testGame(), device);
  const std::string path = (dir / "sub" / "title.png").string();
  app.shot("sub/title.png");
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  EXPECT_EQ(loaded->w, 320);
  EXPECT_EQ(loaded->h, 480);
  SDL_FreeSurface(loaded);

  std::ofstream(dir / "plain.txt") << "a file, not a folder";
  const std::string bad = (dir / "plain.txt" / "title.png").string();
  try {
    app.shot("plain.txt/title.png");
    ADD_FAILURE() << "wrote under a file: " << bad;
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
  }
}

}  // namespace
