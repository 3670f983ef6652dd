// Text operations: laid out, set once in a white picture, placed and tinted, with the composition's
// underline and a focused field's caret.
#include "frontend/common/TextDrawer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace frontend {

TextDrawer::TextDrawer(Ink& ink, Atlas& atlas) : ink_(ink), atlas_(atlas) {
  atlas_.onReset(
      [this] { std::erase_if(texts_, [](const auto& entry) { return !entry.second.picture.own; }); });
}

TextDrawer::~TextDrawer() {
  for (const auto& [key, set] : texts_) Atlas::release(set.picture);
}

void TextDrawer::begin() {
  lines_.clear();
  caret_.reset();
  // Whatever the last paint drew is kept, so a steady screen never makes anything again.
  if (texts_.size() >= 256) {
    std::erase_if(texts_, [this](const auto& entry) {
      if (entry.second.picture.usedIn + 1 >= ink_.paint()) return false;
      Atlas::release(entry.second.picture);
      return true;
    });
  }
  if (layouts_.size() >= 512) layouts_.clear();
}

const TextLayout& TextDrawer::layout(const std::string& text, const platform::DrawOp& op) {
  auto key = std::make_tuple(text, op.size, op.rect.w, op.rect.h, op.middle);
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    Measure measure = [this](std::string_view t, double size) { return fonts_.measure(t, size); };
    it = layouts_.emplace(key, layoutText(text, op.size, op.rect.w, op.rect.h, op.middle, measure)).first;
  }
  return it->second;
}

const TextDrawer::SetText* TextDrawer::set(const std::string& full, const TextLayout& laid,
                                           const platform::DrawOp& op, const SDL_FRect& r, double scale) {
  const size_t shown = std::min(op.shown, full.size());
  auto key = std::make_tuple(full, op.size, op.rect.w, op.rect.h, op.middle, op.align, scale, shown);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.picture.usedIn = ink_.paint();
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
      set.picture = atlas_.upload(surface);
    }
  }
  for (const Placed& p : placed) SDL_FreeSurface(p.surface);
  set.picture.usedIn = ink_.paint();
  return &texts_.emplace(key, std::move(set)).first->second;
}

void TextDrawer::draw(const platform::DrawOp& op, const SDL_FRect& r, double scale) {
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

  if (std::lround(op.size * scale) < 2) return;
  const SetText* set = this->set(full, laid, op, r, scale);
  if (!set) return;
  if (set->picture.texture) {
    ink_.quad(set->picture,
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
      ink_.fill(SDL_FRect{static_cast<float>(from), static_cast<float>(glyphTop + set->fontHeight) - thick,
                          static_cast<float>(to - from), thick},
                op.fill);
    }
    if (op.caret && i + 1 == laid.lines.size()) {
      // A small gap keeps it clear of the last glyph.
      const double at =
          lineX + offsetX(full, l, l.end, op.size, measure) * scale + (l.end > l.begin ? px / 16.0 : 0);
      SDL_Rect caret{static_cast<int>(std::lround(at)), static_cast<int>(std::lround(glyphTop)),
                     std::max(1, static_cast<int>(std::lround(px / 14.0))), set->fontHeight};
      ink_.fill(caret, op.fill);
      caret_ = caret;
    }
  }
}

}  // namespace frontend
