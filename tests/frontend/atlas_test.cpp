// The painter's atlas: pages made only as the shelves need them, the same start over as one texture
// of a page's width square, and pictures that draw the same on any page.
#include "frontend/common/Atlas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/common/Ink.h"
#include "frontend/common/TextDrawer.h"
#include "platform/Render.h"

namespace {

using frontend::Atlas;
using frontend::Picture;

// A software target, the parts that draw on it, and a count of the atlas's starts over. The target
// is made first and goes last.
struct Parts {
  struct Target {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Target(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~Target() {
      SDL_DestroyRenderer(renderer);
      SDL_FreeSurface(surface);
    }
  } target;
  frontend::Ink ink;
  Atlas atlas;
  frontend::Ellipses ellipses;
  frontend::TextDrawer text;
  int resets = 0;

  Parts(int w, int h)
      : target(w, h), ink(target.renderer), atlas(ink), ellipses(ink, atlas), text(ink, atlas) {
    atlas.onReset([this] { ++resets; });
  }
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  // Places a picture of w x h of one colour.
  Picture upload(int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, 0xFF806040);
    return atlas.upload(surface);
  }
  // Draws one paint on a cleared target and returns its pixels as 0xAARRGGBB.
  template <typename Draw>
  std::vector<uint32_t> paint(Draw&& draw) {
    ink.begin();
    ink.clear(0xFFF0E8D8);
    std::forward<Draw>(draw)();
    ink.flush();
    SDL_RenderFlush(target.renderer);
    const SDL_Surface* s = target.surface;
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      out.insert(out.end(), row, row + s->w);
    }
    return out;
  }
};

struct Uploads {
  int w, h, count;
};

struct PageCase {
  const char* name;
  int targetW, targetH;
  std::vector<Uploads> uploads;
  int pages, resets;
  int pageW, pageH;  // 0 when no page is made
};

void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.name;
}

class AtlasPages : public ::testing::TestWithParam<PageCase> {};

// Pages are made as the shelves reach the end of the last one, and no sooner; the pages start over
// at the picture a square texture of a page's width would have been full (at 1,024: rows of ten
// pictures 100 wide, ten rows of 100 pixels but sixteen of 61), however much of the pages a shelf
// that would not straddle two of them left unused; what starts over keeps one page.
TEST_P(AtlasPages, AreMadeAsTheShelvesNeedThemAndStartOverAtTheSquaresLimit) {
  const PageCase& c = GetParam();
  Parts parts(c.targetW, c.targetH);
  Picture last;
  for (const Uploads& u : c.uploads) {
    for (int i = 0; i < u.count; ++i) last = parts.upload(u.w, u.h);
  }
  EXPECT_EQ(parts.atlas.pages(), c.pages);
  EXPECT_EQ(parts.resets, c.resets);
  EXPECT_EQ(parts.atlas.pageWidth(), c.pageW);
  EXPECT_EQ(parts.atlas.pageHeight(), c.pageH);
  ASSERT_NE(last.texture, nullptr);
  if (c.pages == 0) {
    EXPECT_TRUE(last.own);  // too large for a page: a texture of its own, of its own size
    EXPECT_EQ(last.textureW, last.w);
    EXPECT_EQ(last.textureH, last.h);
  } else {
    EXPECT_FALSE(last.own);
    EXPECT_EQ(last.textureW, c.pageW);
    EXPECT_EQ(last.textureH, c.pageH);
    EXPECT_LE(last.src.y + last.src.h, c.pageH);
  }
  Atlas::release(last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtlasPages,
    ::testing::Values(
        PageCase{"a_few_small_pictures_hold_one_page", 640, 960, {{200, 40, 6}}, 1, 0, 1024, 256},
        PageCase{"a_full_page_is_not_followed_before_needed", 640, 960, {{100, 99, 20}}, 1, 0, 1024, 256},
        PageCase{"the_next_picture_makes_the_second", 640, 960, {{100, 99, 21}}, 2, 0, 1024, 256},
        PageCase{"room_left_at_page_ends_does_not_bring_the_start_over_sooner",
                 640,
                 960,
                 {{100, 99, 100}},
                 5,
                 0,
                 1024,
                 256},
        PageCase{"the_square_full_starts_over_on_one_page", 640, 960, {{100, 99, 101}}, 1, 1, 1024, 256},
        PageCase{"half_pages_go_on_to_seven", 640, 960, {{100, 128, 70}}, 7, 0, 1024, 256},
        PageCase{"short_shelves_fill_four_pages", 640, 960, {{100, 60, 160}}, 4, 0, 1024, 256},
        PageCase{"and_then_start_over", 640, 960, {{100, 60, 161}}, 1, 1, 1024, 256},
        PageCase{"twice_the_square_starts_over_twice", 640, 960, {{100, 99, 201}}, 1, 2, 1024, 256},
        PageCase{"too_wide_or_too_tall_for_a_page", 640, 960, {{513, 10, 1}, {100, 256, 1}}, 0, 0, 0, 0},
        PageCase{"a_large_target_has_larger_pages", 1080, 1920, {{200, 40, 6}}, 1, 0, 2048, 512},
        PageCase{"whose_square_is_as_large", 1080, 1920, {{200, 199, 100}}, 5, 0, 2048, 512},
        PageCase{"and_as_full", 1080, 1920, {{200, 199, 101}}, 1, 1, 2048, 512}),
    [](const auto& info) { return std::string(info.param.name); });

// An ellipse picture of w x h of a colour numbered n, all different.
void ellipse(frontend::Ellipses& e, int n, float x, float y, float w = 100, float h = 99) {
  e.draw(SDL_FRect{x, y, w, h}, 0xFF000000u | static_cast<uint32_t>(n * 2654435761u & 0xFFFFFF));
}

// A scene of texts and ellipses, some translucent, at fractional places.
void scene(Parts& parts) {
  ellipse(parts.ellipses, 9001, 10.5f, 20.25f, 60, 45);
  ellipse(parts.ellipses, 9002, 300, 40, 37, 81);
  parts.ellipses.draw(SDL_FRect{50, 400, 120, 60}, 0x80FF4060);
  const char* texts[] = {"お客さん", "コイン 120", "ひとやすみ"};
  for (int i = 0; i < 3; ++i) {
    platform::DrawOp op;
    op.kind = platform::DrawOp::Kind::Text;
    op.rect = {20, 150.0 + i * 70, 400, 60};
    op.size = 24 + i * 8;
    op.fill = i == 1 ? 0xC0302018 : 0xFF204080;
    op.text = texts[i];
    parts.text.draw(op, SDL_FRect{20, 150.0f + i * 70, 400, 60}, 1.0);
  }
}

struct DrawCase {
  const char* name;
  int filler;  // 100 x 99 pictures made before the scene, 20 to a page
  int pages;   // the pages after the scene
};

void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << c.name;
}

class AtlasDrawing : public ::testing::TestWithParam<DrawCase> {};

// Pictures made on a later page, or made again after the pages started over, draw exactly what a new
// atlas draws (their place and their page's size give the texture coordinates).
TEST_P(AtlasDrawing, PicturesOnAnyPageDrawAsOnANewAtlas) {
  const DrawCase& c = GetParam();
  Parts fresh(640, 960);
  const std::vector<uint32_t> expected = fresh.paint([&] { scene(fresh); });
  Parts used(640, 960);
  used.paint([&] {
    for (int i = 0; i < c.filler; ++i) ellipse(used.ellipses, i, 0, 0);
  });
  const std::vector<uint32_t> got = used.paint([&] { scene(used); });
  EXPECT_EQ(used.atlas.pages(), c.pages);
  EXPECT_EQ(used.ink.counts().made, 6);
  EXPECT_TRUE(got == expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtlasDrawing,
                         ::testing::Values(DrawCase{"on_the_first_page", 0, 1},
                                           DrawCase{"on_the_second_page", 20, 2},
                                           DrawCase{"on_the_fifth_page", 80, 5},
                                           DrawCase{"made_again_after_starting_over", 100, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starting over forgets the pictures of every page: those of the first and the last page are made
// again, where they are drawn the same as before.
TEST(AtlasDrawing, StartingOverForgetsThePicturesOfEveryPage) {
  Parts parts(640, 960);
  auto two = [&] {
    ellipse(parts.ellipses, 3, 10, 10);    // on the first page
    ellipse(parts.ellipses, 95, 10, 300);  // on the fifth
  };
  parts.paint([&] {
    for (int i = 0; i < 100; ++i) ellipse(parts.ellipses, i, 0, 0);
  });
  ASSERT_EQ(parts.atlas.pages(), 5);
  const std::vector<uint32_t> before = parts.paint(two);
  EXPECT_EQ(parts.ink.counts().made, 0);
  parts.paint([&] { ellipse(parts.ellipses, 100, 0, 0); });
  EXPECT_EQ(parts.resets, 1);
  const std::vector<uint32_t> after = parts.paint(two);
  EXPECT_EQ(parts.ink.counts().made, 2);
  EXPECT_TRUE(after == before);
}

// The quads of one page go to the renderer together; a quad of another page starts a new call.
TEST(AtlasDrawing, QuadsOfOnePageGoTogether) {
  Parts parts(640, 960);
  parts.paint([&] {
    for (int i = 0; i < 20; ++i) ellipse(parts.ellipses, i, 0, 0);  // the first page, full
  });
  parts.paint([&] {
    ellipse(parts.ellipses, 0, 0, 0);     // first page
    ellipse(parts.ellipses, 20, 0, 100);  // second
    ellipse(parts.ellipses, 21, 0, 200);  // second
    ellipse(parts.ellipses, 22, 0, 300);  // second
    ellipse(parts.ellipses, 1, 0, 400);   // first
  });
  EXPECT_EQ(parts.atlas.pages(), 2);
  EXPECT_EQ(parts.ink.counts().quads, 5);
  EXPECT_EQ(parts.ink.counts().batches, 3);
}

}  // namespace
