// SDL drawing of display lists: boxes, ellipses and laid-out, aligned Japanese text.
#include "frontend/common/Painter.h"

#include <SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace frontend {

namespace {

// The most of one text the painter lays out and sets: far beyond any box of the game, so that a
// text from outside (a name of a damaged save) cannot cost memory without bound.
constexpr size_t kMaxTextBytes = 4096;
constexpr size_t kMaxTextLines = 32;

}  // namespace

namespace {

// The channels of an ARGB colour.
uint8_t alphaOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 24);
}
uint8_t redOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 16);
}
uint8_t greenOf(platform::Color c) {
  return static_cast<uint8_t>(c >> 8);
}
uint8_t blueOf(platform::Color c) {
  return static_cast<uint8_t>(c);
}

// How many pixels of rasters pictures not drawn in the last paint may keep: this many screens' worth
// of the target (at least the pixels of a 640 x 960 one's), so going back to a screen seen recently
// rasterises nothing while what is kept stays in proportion to the window.
constexpr int64_t kRasterBudgetScreens = 16;

// A picture whose box covers more pixels than this, either way, is not drawn: nothing shows it.
constexpr float kLargestPicture = 1 << 20;

// The stage backdrop: white over the 640 x 960 stage.
platform::DrawOp stageOp() {
  platform::DrawOp stage;
  stage.rect = {0, 0, 640, 960};
  stage.fill = Painter::kStage;
  return stage;
}

// Rectangles merged until none overlaps or touches another; many small ones become their union.
std::vector<SDL_Rect> mergeRegions(std::vector<SDL_Rect> rects) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const SDL_Rect a{rects[i].x - 1, rects[i].y - 1, rects[i].w + 2, rects[i].h + 2};
        if (!SDL_HasIntersection(&a, &rects[j])) continue;
        SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
        rects.erase(rects.begin() + static_cast<ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
  // Each region is a pass over the list; past a handful one pass over their union is cheaper.
  if (rects.size() > 12) {
    SDL_Rect all = rects[0];
    for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
    rects.assign(1, all);
  }
  return rects;
}

// A pixel rectangle as SDL's float rectangle.
SDL_FRect frect(const platform::Rect& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

// How many threads rasterise the new pictures of one paint at most: each picture is parsed once at
// the size it is drawn at and rasterised whole on one of them, so a screen change takes about as long
// as its largest picture.
constexpr unsigned kRasterThreads = 4;

// The part (x, y, w, h in the pixels of the picture at w x h) of a document rasterised by SDL_image,
// its area stretched over it one pixel for one. Null when SDL_image cannot.
SDL_Surface* rasterise(std::string_view text, const platform::svg::Root& root, int w, int h,
                       const SDL_Rect& part) {
  const double ux = root.w / w, uy = root.h / h;
  try {
    const std::string document = platform::svg::resized(
        text, root, root.x + part.x * ux, root.y + part.y * uy, part.w * ux, part.h * uy, part.w, part.h);
    SDL_RWops* in = SDL_RWFromConstMem(document.data(), static_cast<int>(document.size()));
    if (!in) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(in, part.w, part.h);
    SDL_RWclose(in);
    if (surface && (surface->w != part.w || surface->h != part.h)) {
      SDL_FreeSurface(surface);
      return nullptr;
    }
    return surface;
  } catch (const std::exception&) {
    return nullptr;  // out of memory for the document: the picture is not drawn
  }
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

Painter::~Painter() {
  for (auto& [key, picture] : ellipses_) {
    if (picture.own) SDL_DestroyTexture(picture.texture);
  }
  for (auto& [key, set] : texts_) {
    if (set.picture.own) SDL_DestroyTexture(set.picture.texture);
  }
  for (auto& [key, raster] : rasters_) {
    if (raster.texture) SDL_DestroyTexture(raster.texture);
  }
  if (atlas_) SDL_DestroyTexture(atlas_);
}

void Painter::trimCaches() {
  // Whatever the last paint drew is kept, so a steady screen never makes anything again.
  const auto stale = [this](const Picture& picture) {
    if (picture.usedIn + 1 >= paints_) return false;
    if (picture.own) SDL_DestroyTexture(picture.texture);
    return true;
  };
  if (ellipses_.size() >= 256)
    std::erase_if(ellipses_, [&](const auto& entry) { return stale(entry.second); });
  if (texts_.size() >= 256)
    std::erase_if(texts_, [&](const auto& entry) { return stale(entry.second.picture); });
  if (layouts_.size() >= 512) layouts_.clear();
}

void Painter::trimRasters() {
  // A picture this paint drew keeps only the rasters it drew: one of a size (or part) it no longer
  // has goes. The rasters of one file are neighbours in the map, so one pass finds them.
  bool dropped = false;
  const auto drop = [this, &dropped](std::map<RasterKey, Raster>::iterator it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    dropped = true;
    return rasters_.erase(it);
  };
  int64_t unusedPixels = 0;
  for (auto first = rasters_.begin(); first != rasters_.end();) {
    auto end = first;
    bool drawn = false;
    while (end != rasters_.end() && std::get<0>(end->first) == std::get<0>(first->first)) {
      drawn = drawn || end->second.usedIn == paints_;
      ++end;
    }
    for (auto it = first; it != end;) {
      if (it->second.usedIn == paints_) {
        ++it;
      } else if (drawn) {
        it = drop(it);
      } else {
        unusedPixels += static_cast<int64_t>(it->second.w) * it->second.h;
        ++it;
      }
    }
    first = end;
  }
  // The rest stay within the budget, the longest unused going first.
  const int64_t budget =
      kRasterBudgetScreens * std::max<int64_t>(640 * 960, static_cast<int64_t>(screen_.w) * screen_.h);
  while (unusedPixels > budget) {
    auto oldest = rasters_.end();
    for (auto it = rasters_.begin(); it != rasters_.end(); ++it) {
      if (it->second.usedIn != paints_ &&
          (oldest == rasters_.end() || it->second.usedIn < oldest->second.usedIn))
        oldest = it;
    }
    if (oldest == rasters_.end()) break;
    unusedPixels -= static_cast<int64_t>(oldest->second.w) * oldest->second.h;
    drop(oldest);
  }
  // The pixels let go go back to the system, not only to the allocator (which would keep the
  // largest the run has seen).
  if (dropped) malloc_trim(0);
}

Painter::Picture Painter::upload(SDL_Surface* surface) {
  Picture picture;
  picture.w = surface->w;
  picture.h = surface->h;
  picture.src = {0, 0, surface->w, surface->h};
  ++counts_.made;
  if (!atlas_) {
    int tw = 0, th = 0;
    if (SDL_GetRendererOutputSize(renderer_, &tw, &th) == 0)
      atlasSize_ = std::max(tw, th) <= 1024 ? 1024 : 2048;
  }
  // Small pictures go on the atlas's shelves, a pixel apart; a full atlas starts over.
  if (picture.w + 1 <= atlasSize_ / 2 && picture.h + 1 <= atlasSize_ / 4) {
    if (!atlas_) {
      atlas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, atlasSize_,
                                 atlasSize_);
      if (atlas_) SDL_SetTextureBlendMode(atlas_, SDL_BLENDMODE_BLEND);
    }
    if (atlas_) {
      if (shelfX_ + picture.w + 1 > atlasSize_) {
        shelfX_ = 0;
        shelfY_ += shelfH_;
        shelfH_ = 0;
      }
      if (shelfY_ + picture.h + 1 > atlasSize_) resetAtlas();
      picture.src = {shelfX_, shelfY_, picture.w, picture.h};
      if (SDL_UpdateTexture(atlas_, &picture.src, surface->pixels, surface->pitch) == 0) {
        shelfX_ += picture.w + 1;
        shelfH_ = std::max(shelfH_, picture.h + 1);
        picture.texture = atlas_;
        SDL_FreeSurface(surface);
        return picture;
      }
      picture.src = {0, 0, surface->w, surface->h};
    }
  }
  picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (picture.texture) {
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    picture.own = true;
  }
  return picture;
}

void Painter::resetAtlas() {
  flush();
  std::erase_if(ellipses_, [](const auto& entry) { return !entry.second.own; });
  std::erase_if(texts_, [](const auto& entry) { return !entry.second.picture.own; });
  shelfX_ = shelfY_ = shelfH_ = 0;
}

void Painter::quad(const Picture& picture, const SDL_FRect& dst, platform::Color tint) {
  if (measuring_) return touch(dst);
  if (picture.texture != batchTexture_) flush();
  batchTexture_ = picture.texture;
  int tw = picture.w, th = picture.h;
  if (!picture.own) tw = th = atlasSize_;
  const float u0 = static_cast<float>(picture.src.x) / static_cast<float>(tw);
  const float v0 = static_cast<float>(picture.src.y) / static_cast<float>(th);
  const float u1 = static_cast<float>(picture.src.x + picture.src.w) / static_cast<float>(tw);
  const float v1 = static_cast<float>(picture.src.y + picture.src.h) / static_cast<float>(th);
  const SDL_Color c{redOf(tint), greenOf(tint), blueOf(tint), alphaOf(tint)};
  const int base = static_cast<int>(vertices_.size());
  vertices_.push_back({{dst.x, dst.y}, c, {u0, v0}});
  vertices_.push_back({{dst.x + dst.w, dst.y}, c, {u1, v0}});
  vertices_.push_back({{dst.x + dst.w, dst.y + dst.h}, c, {u1, v1}});
  vertices_.push_back({{dst.x, dst.y + dst.h}, c, {u0, v1}});
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
  ++counts_.quads;
}

void Painter::flush() {
  if (!vertices_.empty() && batchTexture_) {
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++counts_.batches;
  }
  vertices_.clear();
  indices_.clear();
  batchTexture_ = nullptr;
}

const TextLayout& Painter::layout(const std::string& text, const platform::DrawOp& op) {
  auto key = std::make_tuple(text, op.size, op.rect.w, op.rect.h, op.middle);
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    Measure measure = [this](std::string_view t, double size) { return fonts_.measure(t, size); };
    it = layouts_.emplace(key, layoutText(text, op.size, op.rect.w, op.rect.h, op.middle, measure)).first;
  }
  return it->second;
}

void Painter::setBlend(SDL_BlendMode mode) {
  flush();  // every plain fill and outline comes after the quads queued before it
  if (mode == blend_) return;
  SDL_SetRenderDrawBlendMode(renderer_, mode);
  blend_ = mode;
}

void Painter::fillRect(const SDL_FRect& r, platform::Color c) {
  if (alphaOf(c) == 0) return;
  if (measuring_) return touch(r);
  setBlend(alphaOf(c) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), alphaOf(c));
  SDL_RenderFillRectF(renderer_, &r);
  ++counts_.fills;
}

void Painter::strokeRect(const SDL_FRect& r, platform::Color c) {
  if (alphaOf(c) == 0) return;
  if (measuring_) return touch(r);
  setBlend(alphaOf(c) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), alphaOf(c));
  SDL_RenderDrawRectF(renderer_, &r);
  ++counts_.fills;
}

void Painter::fillEllipse(const SDL_FRect& r, platform::Color c) {
  if (alphaOf(c) == 0 || r.w <= 0 || r.h <= 0) return;
  const int w = std::max(1, static_cast<int>(std::ceil(r.w - 0.001f)));
  const int h = std::max(1, static_cast<int>(std::ceil(r.h - 0.001f)));
  auto key = std::make_tuple(w, h, c);
  auto it = ellipses_.find(key);
  if (it == ellipses_.end()) {
    // The ellipse filling w x h pixels, its edge smoothed by 4 x 4 samples a pixel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    const uint32_t rgb = c & 0xFFFFFF;
    const double rx = w / 2.0, ry = h / 2.0;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < w; ++x) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy) {
          const double dy = (y + (sy + 0.5) / 4 - ry) / ry;
          for (int sx = 0; sx < 4; ++sx) {
            const double dx = (x + (sx + 0.5) / 4 - rx) / rx;
            if (dx * dx + dy * dy <= 1) ++inside;
          }
        }
        row[x] = (static_cast<uint32_t>(alphaOf(c) * inside / 16) << 24) | rgb;
      }
    }
    it = ellipses_.emplace(key, upload(surface)).first;
  }
  Picture& picture = it->second;
  picture.usedIn = paints_;
  if (!picture.texture) return;
  quad(picture, SDL_FRect{r.x, r.y, static_cast<float>(w), static_cast<float>(h)}, 0xFFFFFFFF);
}

const Painter::SetText* Painter::setText(const std::string& full, const TextLayout& laid,
                                         const platform::DrawOp& op, const SDL_FRect& r) {
  const double scale = fit_.stage.scale;
  const size_t shown = std::min(op.shown, full.size());
  auto key = std::make_tuple(full, op.size, op.rect.w, op.rect.h, op.middle, op.align, scale, shown);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.picture.usedIn = paints_;
    return &it->second;
  }
  const int px = static_cast<int>(std::lround(op.size * scale));
  TTF_Font* primary = fonts_.font(0, px);
  if (!primary) return nullptr;
  SetText set;
  set.px = px;
  set.fontHeight = TTF_FontHeight(primary);
  const double lineHeight = laid.lineHeight * scale;
  // Every run of every line, rendered white, placed from the box's top left.
  struct Placed {
    SDL_Surface* surface;
    double x, y;
  };
  std::vector<Placed> placed;
  for (size_t i = 0; i < laid.lines.size() && i < kMaxTextLines; ++i) {
    const TextLine& l = laid.lines[i];
    const double top = (laid.top + static_cast<double>(i) * laid.lineHeight) * scale;
    // Half the leading above the glyphs, half below; every face sits on the primary face's baseline.
    const double glyphTop = top + (lineHeight - set.fontHeight) / 2;
    const double baseline = glyphTop + TTF_FontAscent(primary);
    const size_t first = placed.size();
    int width = 0;
    // Only the shown part of a line being typed; a face is chosen by a character and those before
    // it, so the characters shown keep the faces and places they have once the line is all there.
    const size_t lineEnd = std::max(l.begin, std::min(l.end, shown));
    for (const FontSet::Run& run : fonts_.runs(std::string_view(full).substr(l.begin, lineEnd - l.begin))) {
      TTF_Font* f = fonts_.font(run.face, px);
      if (!f) continue;
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, run.text.c_str(), SDL_Color{255, 255, 255, 255});
      if (!glyphs) continue;
      if (glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(glyphs);
        if (!converted) continue;
        glyphs = converted;
      }
      placed.push_back({glyphs, 0, baseline - TTF_FontAscent(f)});
      width += glyphs->w;
    }
    // The line placed by its whole width (a typing line does not move) and its hanging indent.
    if (shown < l.end) width = static_cast<int>(std::lround(l.width * scale));
    double x = l.x * scale;
    if (op.align == "center") x = (r.w - width) / 2;
    if (op.align == "right") x = r.w - width;
    set.lines.push_back({x, glyphTop});
    for (size_t p = first; p < placed.size(); ++p) {
      placed[p].x = x;
      x += placed[p].surface->w;
    }
  }
  if (!placed.empty()) {
    double x0 = placed[0].x, y0 = placed[0].y, x1 = x0, y1 = y0;
    for (const Placed& p : placed) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x + p.surface->w);
      y1 = std::max(y1, p.y + p.surface->h);
    }
    set.x = std::floor(x0);
    set.y = std::floor(y0);
    const int w = static_cast<int>(std::ceil(x1 - set.x)) + 1,
              h = static_cast<int>(std::ceil(y1 - set.y)) + 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
      // White everywhere, the glyphs' coverage laid over each other in the alpha channel, so the
      // texture tinted and blended shows what drawing the runs one by one would.
      SDL_FillRect(surface, nullptr, 0x00FFFFFF);
      for (const Placed& p : placed) {
        const int ox = static_cast<int>(std::lround(p.x - set.x)),
                  oy = static_cast<int>(std::lround(p.y - set.y));
        for (int y = 0; y < p.surface->h; ++y) {
          if (oy + y < 0 || oy + y >= h) continue;
          const auto* from = reinterpret_cast<const uint32_t*>(
              static_cast<const uint8_t*>(p.surface->pixels) + y * p.surface->pitch);
          auto* to =
              reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + (oy + y) * surface->pitch);
          for (int x = 0; x < p.surface->w; ++x) {
            if (ox + x < 0 || ox + x >= w) continue;
            const uint32_t a = from[x] >> 24;
            if (a == 0) continue;
            const uint32_t under = to[ox + x] >> 24;
            to[ox + x] = ((a + under * (255 - a) / 255) << 24) | 0xFFFFFF;
          }
        }
      }
      set.picture = upload(surface);
    }
  }
  for (const Placed& p : placed) SDL_FreeSurface(p.surface);
  set.picture.usedIn = paints_;
  return &texts_.emplace(key, std::move(set)).first->second;
}

void Painter::text(const platform::DrawOp& op, const SDL_FRect& r) {
  if (alphaOf(op.fill) == 0 || (op.text.empty() && op.composition.empty() && !op.caret)) return;
  // A text costs a bounded amount whatever it holds: at most kMaxTextBytes of it are laid out (cut
  // at a whole character), and at most kMaxTextLines of its lines are set.
  std::string full = op.text + op.composition;
  if (full.size() > kMaxTextBytes) {
    size_t cut = kMaxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(full[cut]) & 0xC0) == 0x80) --cut;
    full.resize(cut);
  }
  const TextLayout& laid = layout(full, op);
  std::vector<std::string>& record = lines_.emplace_back();
  // What each line shows: a page being typed shows the start of its lines.
  const size_t shown = std::min(op.shown, full.size());
  for (const TextLine& l : laid.lines) {
    if (l.begin >= shown && shown < full.size()) break;
    record.push_back(visibleText(std::string_view(full).substr(l.begin, std::min(l.end, shown) - l.begin)));
  }

  const double scale = fit_.stage.scale;
  if (std::lround(op.size * scale) < 2) return;
  const SetText* set = setText(full, laid, op, r);
  if (!set) return;
  if (set->picture.texture) {
    quad(set->picture,
         SDL_FRect{static_cast<float>(r.x + set->x), static_cast<float>(r.y + set->y),
                   static_cast<float>(set->picture.w), static_cast<float>(set->picture.h)},
         op.fill);
  }
  if (op.composition.empty() && !op.caret) return;
  // The text being composed is underlined, as input methods show it; the caret of a focused field
  // follows the last character, on the last line.
  Measure measure = [this](std::string_view t, double size) { return fonts_.measure(t, size); };
  const size_t composing = op.text.size();  // where the composition begins
  const int px = set->px;
  for (size_t i = 0; i < laid.lines.size() && i < set->lines.size(); ++i) {
    const TextLine& l = laid.lines[i];
    const double lineX = r.x + set->lines[i].x;
    const double glyphTop = r.y + set->lines[i].glyphTop;
    if (!op.composition.empty() && l.end > composing) {
      const double from = lineX + offsetX(full, l, std::max(composing, l.begin), op.size, measure) * scale;
      const double to = lineX + offsetX(full, l, l.end, op.size, measure) * scale;
      const float thick = static_cast<float>(std::max(1.0, std::round(px / 16.0)));
      fillRect({static_cast<float>(from), static_cast<float>(glyphTop + set->fontHeight) - thick,
                static_cast<float>(to - from), thick},
               op.fill);
    }
    if (op.caret && i + 1 == laid.lines.size()) {
      // A small gap keeps it clear of the last glyph.
      const double at =
          lineX + offsetX(full, l, l.end, op.size, measure) * scale + (l.end > l.begin ? px / 16.0 : 0);
      SDL_Rect caret{static_cast<int>(std::lround(at)), static_cast<int>(std::lround(glyphTop)),
                     std::max(1, static_cast<int>(std::lround(px / 14.0))), set->fontHeight};
      if (measuring_) {
        touch(SDL_FRect{static_cast<float>(caret.x), static_cast<float>(caret.y), static_cast<float>(caret.w),
                        static_cast<float>(caret.h)});
        caret_ = caret;
        continue;
      }
      setBlend(alphaOf(op.fill) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, redOf(op.fill), greenOf(op.fill), blueOf(op.fill), alphaOf(op.fill));
      SDL_RenderFillRect(renderer_, &caret);
      ++counts_.fills;
      caret_ = caret;
    }
  }
}

const Painter::Source& Painter::source(const std::string& path) {
  auto it = sources_.find(path);
  if (it != sources_.end()) return it->second;
  Source read;
  std::string fault;
  std::ifstream in(path, std::ios::binary);
  if (in.is_open()) {
    std::ostringstream text;
    text << in.rdbuf();
    read.text = std::move(text).str();
    try {
      read.root = platform::svg::readRoot(read.text);
      read.ok = true;
    } catch (const std::invalid_argument& e) {
      fault = e.what();
    }
  } else {
    fault = "cannot read the file";
  }
  // The loader and the start-up check let no such file through; one that changed since is not drawn.
  if (!read.ok) std::cerr << "kitchencar: picture " << path << ": " << fault << " (not drawn)\n";
  return sources_.emplace(path, std::move(read)).first->second;
}

Painter::Raster& Painter::raster(const RasterKey& key) {
  auto it = rasters_.find(key);
  if (it != rasters_.end()) {
    it->second.usedIn = paints_;
    return it->second;
  }
  const auto& [path, w, h, partX, partY, partW, partH] = key;
  const Source& file = source(path);
  SDL_Surface* surface =
      file.ok ? rasterise(file.text, file.root, w, h, SDL_Rect{partX, partY, partW, partH}) : nullptr;
  return rasters_.emplace(key, rasterOf(surface, file.ok)).first->second;
}

Painter::Raster Painter::rasterOf(SDL_Surface* surface, bool counted) {
  Raster made;
  made.usedIn = paints_;
  if (surface) {
    made.w = surface->w;
    made.h = surface->h;
    // An opaque picture is copied without blending.
    made.opaque = true;
    const Uint32 alpha = surface->format->Amask;
    if (surface->format->BytesPerPixel == 4 && alpha != 0) {
      for (int y = 0; y < surface->h && made.opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(surface->pixels) +
                                                          static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
          if ((row[x] & alpha) != alpha) {
            made.opaque = false;
            break;
          }
        }
      }
    }
    made.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
  }
  if (counted) {
    ++counts_.made;
    ++counts_.rasterised;
  }
  return made;
}

std::optional<Painter::PictureAt> Painter::pictureAt(const platform::DrawOp& op, const SDL_FRect& r) const {
  if (alphaOf(op.fill) == 0 || !(r.w >= 0.5f && r.h >= 0.5f)) return std::nullopt;
  if (!(std::fabs(r.x) < kLargestPicture && std::fabs(r.y) < kLargestPicture && r.w < kLargestPicture &&
        r.h < kLargestPicture)) {
    return std::nullopt;
  }
  // On the pixel grid, one pixel of the raster to one of the target: crisp, and the same raster
  // wherever the box moves, since its size alone sets the raster's.
  const int w = static_cast<int>(std::lround(r.w)), h = static_cast<int>(std::lround(r.h));
  const SDL_Rect whole{static_cast<int>(std::floor(r.x + 0.5f)), static_cast<int>(std::floor(r.y + 0.5f)), w,
                       h};
  SDL_Rect shown;
  if (!SDL_IntersectRect(&whole, &screen_, &shown)) return std::nullopt;  // nothing of it is on the screen
  SDL_Rect dst = whole, part{0, 0, w, h};
  if (static_cast<int64_t>(w) * h > 2 * static_cast<int64_t>(screen_.w) * screen_.h) {
    // Far larger than the screen: only what shows is rasterised, counted in the picture's own
    // pixels (a mirrored picture shows its other side there).
    dst = shown;
    part = {op.flipX ? whole.x + w - (shown.x + shown.w) : shown.x - whole.x,
            op.flipY ? whole.y + h - (shown.y + shown.h) : shown.y - whole.y, shown.w, shown.h};
  }
  return PictureAt{RasterKey{op.picture, w, h, part.x, part.y, part.w, part.h}, dst};
}

void Painter::prepareRasters(const std::vector<platform::DrawOp>& ops, size_t first) {
  // The pictures this paint shows that have no raster yet, each once, with their files read here:
  // the threads below only parse and rasterise.
  struct Job {
    RasterKey key;
    const Source* file = nullptr;
    SDL_Surface* surface = nullptr;
  };
  std::vector<Job> jobs;
  std::set<RasterKey> queued;
  for (size_t i = first; i < ops.size(); ++i) {
    const platform::DrawOp& op = ops[i];
    if (op.kind != platform::DrawOp::Kind::Picture) continue;
    const std::optional<PictureAt> at = pictureAt(op, frect(fit_.stage.toPixels(op.rect)));
    if (!at || rasters_.contains(at->key) || !queued.insert(at->key).second) continue;
    const Source& file = source(std::get<0>(at->key));
    if (file.ok) jobs.push_back({at->key, &file});
  }
  if (jobs.size() < 2) return;  // one is made where it is drawn
  // The largest first, so that none of them is left to start last.
  const auto pixels = [](const Job& job) {
    return static_cast<int64_t>(std::get<5>(job.key)) * std::get<6>(job.key);
  };
  std::stable_sort(jobs.begin(), jobs.end(),
                   [&](const Job& a, const Job& b) { return pixels(a) > pixels(b); });
  std::atomic<size_t> next = 0;
  const auto work = [&] {
    for (size_t j = next++; j < jobs.size(); j = next++) {
      const auto& [path, w, h, partX, partY, partW, partH] = jobs[j].key;
      jobs[j].surface =
          rasterise(jobs[j].file->text, jobs[j].file->root, w, h, SDL_Rect{partX, partY, partW, partH});
    }
  };
  const unsigned threads = std::min({kRasterThreads, std::max(1u, std::thread::hardware_concurrency()),
                                     static_cast<unsigned>(jobs.size())});
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    helpers.emplace_back([&work] {
      work();
      SDL_TLSCleanup();  // what SDL keeps for the thread (its error text) goes with it
    });
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  // Textures are made on the renderer's own thread.
  for (Job& job : jobs) rasters_.emplace(job.key, rasterOf(job.surface, true));
}

void Painter::picture(const platform::DrawOp& op, const SDL_FRect& r) {
  const std::optional<PictureAt> at = pictureAt(op, r);
  if (!at) return;
  const RasterKey& key = at->key;
  const SDL_Rect& dst = at->dst;
  if (measuring_) {
    // Measured, not drawn: the raster is still the one this paint shows.
    if (const auto it = rasters_.find(key); it != rasters_.end()) it->second.usedIn = paints_;
    return touch(SDL_FRect{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                           static_cast<float>(dst.h)});
  }
  const Raster& made = raster(key);
  if (!made.texture) return;
  flush();
  SDL_SetTextureBlendMode(made.texture,
                          made.opaque && alphaOf(op.fill) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(made.texture, redOf(op.fill), greenOf(op.fill), blueOf(op.fill));
  SDL_SetTextureAlphaMod(made.texture, alphaOf(op.fill));
  const int flip = (op.flipX ? SDL_FLIP_HORIZONTAL : 0) | (op.flipY ? SDL_FLIP_VERTICAL : 0);
  if (flip == 0) {
    SDL_RenderCopy(renderer_, made.texture, nullptr, &dst);
  } else {
    SDL_RenderCopyEx(renderer_, made.texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  ++counts_.quads;
  ++counts_.batches;
}

void Painter::draw(const platform::DrawOp& op) {
  drawOp(op);
  flush();
}

void Painter::drawOp(const platform::DrawOp& op) {
  const SDL_FRect r = frect(fit_.stage.toPixels(op.rect));
  switch (op.kind) {
    case platform::DrawOp::Kind::Box:
      fillRect(r, op.fill);
      strokeRect(r, op.stroke);
      break;
    case platform::DrawOp::Kind::Ellipse:
      fillEllipse(r, op.fill);
      break;
    case platform::DrawOp::Kind::Text:
      text(op, r);
      break;
    case platform::DrawOp::Kind::Picture:
      picture(op, r);
      break;
  }
}

void Painter::paint(const std::vector<platform::DrawOp>& ops, int width, int height) {
  paint(ops, width, height, platform::fitScreen(width, height, width, height));
}

void Painter::begin(const platform::ScreenFit& fit) {
  fit_ = fit;
  lines_.clear();
  caret_.reset();
  counts_ = {};
  ++paints_;
  trimCaches();
  blend_ = SDL_BLENDMODE_INVALID;  // whoever drew last may have changed it
}

Painter::Plan Painter::plan(const std::vector<platform::DrawOp>& ops, int width, int height) const {
  Plan p;
  // Nothing is drawn outside the device screen, as on the device.
  const int x0 = std::clamp(static_cast<int>(std::lround(fit_.screen.x)), 0, width);
  const int y0 = std::clamp(static_cast<int>(std::lround(fit_.screen.y)), 0, height);
  const int x1 = std::clamp(static_cast<int>(std::lround(fit_.screen.x + fit_.screen.w)), x0, width);
  const int y1 = std::clamp(static_cast<int>(std::lround(fit_.screen.y + fit_.screen.h)), y0, height);
  p.screen = {x0, y0, x1 - x0, y1 - y0};
  p.whole = x0 == 0 && y0 == 0 && p.screen.w == width && p.screen.h == height;

  // Under the screen's margin, the stage backdrop and the operations, whatever lies beneath the last
  // opaque box that covers the whole screen is hidden: it is not drawn, and that box's colour is the
  // screen's ground (a clear of the target when the screen fills it).
  const auto coversScreen = [&](const platform::DrawOp& op) {
    if (op.kind != platform::DrawOp::Kind::Box || alphaOf(op.fill) != 255) return false;
    const platform::Rect r = fit_.stage.toPixels(op.rect);
    return r.x <= p.screen.x && r.y <= p.screen.y && r.x + r.w >= p.screen.x + p.screen.w &&
           r.y + r.h >= p.screen.y + p.screen.h;
  };
  p.ground = kMargin;
  p.groundOp = ops.size();
  if (coversScreen(stageOp())) {
    p.ground = kStage;
    p.groundOp = ops.size() + 1;
  }
  for (size_t i = 0; i < ops.size(); ++i) {
    if (!coversScreen(ops[i])) continue;
    p.ground = ops[i].fill;
    p.groundOp = i;
    p.first = i + 1;
  }
  return p;
}

void Painter::drawPlanned(const std::vector<platform::DrawOp>& ops, const Plan& p, const SDL_Rect* region,
                          const std::vector<SDL_Rect>* extents) {
  SDL_Rect inScreen = p.screen;
  if (region) {
    SDL_RenderSetClipRect(renderer_, region);
    // An empty clip would clip nothing: a region wholly outside the screen is only letterbox.
    if (!SDL_IntersectRect(region, &p.screen, &inScreen)) {
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      blend_ = SDL_BLENDMODE_NONE;
      SDL_SetRenderDrawColor(renderer_, redOf(kLetterbox), greenOf(kLetterbox), blueOf(kLetterbox), 255);
      SDL_RenderFillRect(renderer_, region);
      return;
    }
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  const auto fillWith = [this](const SDL_Rect& r, platform::Color c) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    blend_ = SDL_BLENDMODE_NONE;
    SDL_SetRenderDrawColor(renderer_, redOf(c), greenOf(c), blueOf(c), 255);
    SDL_RenderFillRect(renderer_, &r);
  };
  if (p.whole) {
    if (region) {
      fillWith(*region, p.ground);
    } else {
      SDL_SetRenderDrawColor(renderer_, redOf(p.ground), greenOf(p.ground), blueOf(p.ground), 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderSetClipRect(renderer_, &inScreen);
  } else {
    if (region) {
      fillWith(*region, kLetterbox);
    } else {
      SDL_SetRenderDrawColor(renderer_, redOf(kLetterbox), greenOf(kLetterbox), blueOf(kLetterbox), 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderSetClipRect(renderer_, &inScreen);
    fillRect(SDL_FRect{static_cast<float>(p.screen.x), static_cast<float>(p.screen.y),
                       static_cast<float>(p.screen.w), static_cast<float>(p.screen.h)},
             p.ground);
  }
  if (p.groundOp == ops.size()) {
    drawOp(stageOp());
  } else if (p.groundOp < ops.size()) {
    platform::DrawOp outline = ops[p.groundOp];  // the ground box's outline still shows over its fill
    outline.fill = 0;
    drawOp(outline);
  }
  for (size_t i = p.first; i < ops.size(); ++i) {
    if (region && !SDL_HasIntersection(region, &(*extents)[i - p.first])) continue;
    drawOp(ops[i]);
  }
  flush();
}

void Painter::paint(const std::vector<platform::DrawOp>& ops, int width, int height,
                    const platform::ScreenFit& fit) {
  begin(fit);
  const Plan p = plan(ops, width, height);
  screen_ = p.screen;
  prepareRasters(ops, p.first);
  drawPlanned(ops, p, nullptr, nullptr);
  trimRasters();
}

void Painter::touch(const SDL_FRect& r) {
  const int x0 = static_cast<int>(std::floor(r.x)) - 1, y0 = static_cast<int>(std::floor(r.y)) - 1;
  const int x1 = static_cast<int>(std::ceil(r.x + r.w)) + 1, y1 = static_cast<int>(std::ceil(r.y + r.h)) + 1;
  const SDL_Rect more{x0, y0, x1 - x0, y1 - y0};
  if (SDL_RectEmpty(&touched_)) {
    touched_ = more;
  } else {
    SDL_UnionRect(&touched_, &more, &touched_);
  }
}

SDL_Rect Painter::extent(const platform::DrawOp& op) {
  // The operation drawn with every draw call turned into a rectangle gathered (its text and caret are
  // recorded as a drawing would).
  measuring_ = true;
  touched_ = {};
  drawOp(op);
  measuring_ = false;
  return touched_;
}

std::vector<SDL_Rect> Painter::repaint(const std::vector<platform::DrawOp>& ops, int width, int height,
                                       const platform::ScreenFit& fit) {
  begin(fit);
  const Plan p = plan(ops, width, height);
  screen_ = p.screen;
  std::vector<SDL_Rect> extents;
  extents.reserve(ops.size() - p.first);
  for (size_t i = p.first; i < ops.size(); ++i) extents.push_back(extent(ops[i]));
  prepareRasters(ops, p.first);
  // The measure recorded every text and the caret, as a whole paint would; the passes below redraw some.
  std::vector<std::vector<std::string>> texts = std::move(lines_);
  const std::optional<SDL_Rect> caret = caret_;
  const SDL_Rect target{0, 0, width, height};
  const bool samePlace =
      kept_ && kept_->width == width && kept_->height == height && kept_->fit.screen.x == fit.screen.x &&
      kept_->fit.screen.y == fit.screen.y && kept_->fit.screen.w == fit.screen.w &&
      kept_->fit.screen.h == fit.screen.h && kept_->fit.stage.scale == fit.stage.scale &&
      kept_->fit.stage.offsetX == fit.stage.offsetX && kept_->fit.stage.offsetY == fit.stage.offsetY;
  // How the ground was chosen: -1 by nothing, -2 by the stage backdrop, else by that operation.
  const auto groundBy = [](const Plan& q, size_t n) {
    return q.groundOp >= n ? -1 - static_cast<std::ptrdiff_t>(q.groundOp - n)
                           : static_cast<std::ptrdiff_t>(q.groundOp);
  };
  const bool sameGround = samePlace && kept_->plan.ground == p.ground && kept_->plan.first == p.first &&
                          groundBy(kept_->plan, kept_->ops.size()) == groundBy(p, ops.size()) &&
                          (p.groundOp >= ops.size() || kept_->ops[p.groundOp] == ops[p.groundOp]);
  std::vector<SDL_Rect> regions;
  if (!sameGround) {
    drawPlanned(ops, p, nullptr, nullptr);
    regions.push_back(target);
  } else {
    // Operation i of the old list and of the new are compared in place: a pixel no changed
    // operation covers, before or now, is drawn over by the same operations in the same order.
    std::vector<SDL_Rect> changed;
    const auto add = [&](const SDL_Rect& r) {
      SDL_Rect in;
      if (SDL_IntersectRect(&r, &target, &in)) changed.push_back(in);
    };
    const std::vector<platform::DrawOp>& old = kept_->ops;
    for (size_t i = p.first; i < std::max(ops.size(), old.size()); ++i) {
      if (i < ops.size() && i < old.size() && ops[i] == old[i]) continue;
      if (i < old.size()) add(kept_->extents[i - p.first]);
      if (i < ops.size()) add(extents[i - p.first]);
    }
    regions = mergeRegions(std::move(changed));
    for (const SDL_Rect& r : regions) drawPlanned(ops, p, &r, &extents);
  }
  lines_ = std::move(texts);
  caret_ = caret;
  kept_ = Kept{ops, std::move(extents), width, height, fit, p};
  trimRasters();
  return regions;
}

}  // namespace frontend
