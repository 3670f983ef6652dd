// The least a window of this game can cost, drawn the way the game's window draws: a bare SDL program
// that opens a window of the game's size, draws with SDL's software renderer on the window's own
// framebuffer (no OpenGL) and sends only the rectangles it changed, 30 frames a second paced as the
// game paces them. scripts/idle_cpu.sh measures the game's window against it. What changes each frame
// is given by its mode:
//   moving  a box the size of a walking customer crosses the screen (the floor)
//   crowd   UNITS boxes of a customer's size (default 10) walk the floor's band a stage unit a frame
//           each way, as the floor's customers walk, each one's old and new place sent as its rectangle
//   typing  a page of text types out in a box of the talk's text box size, a character every 50 ms as
//           the game types, UNITS characters long (default 60), then rests (a talk's page as a
//           player reading it sees it)
//   still   nothing (a page that has finished typing): frames run and draw nothing
// In every mode the first frame shows a line of text at the top, drawn once.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/common/FontLocator.h"

// Opens the window and draws until it is closed or the given number of seconds has passed (0: until
// closed): kc_bare_window [SECONDS [MODE [UNITS]]].
int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::stoi(argv[1]) : 0;
  const std::string mode = argc > 2 ? argv[2] : "moving";
  const size_t units = argc > 3 ? static_cast<size_t>(std::stoul(argv[3])) : (mode == "crowd" ? 10 : 60);
  if (mode != "moving" && mode != "crowd" && mode != "typing" && mode != "still") {
    std::fprintf(stderr, "bare window: mode moving, crowd, typing or still, not %s\n", mode.c_str());
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
    return 1;
  }
  // The game's window: the 640 x 960 screen scaled to fit the desktop.
  SDL_Rect usable{0, 0, 1280, 1000};
  SDL_GetDisplayUsableBounds(0, &usable);
  const double fit = std::min({1.0, 0.92 * usable.w / 640, 0.92 * usable.h / 960});
  SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        static_cast<int>(640 * fit), static_cast<int>(960 * fit),
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : nullptr;
  SDL_Renderer* renderer = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
    return 1;
  }
  const int px = static_cast<int>(32 * fit);
  TTF_Font* font = TTF_OpenFont(frontend::FontLocator::japaneseFont().c_str(), px);
  if (!font) {
    std::fprintf(stderr, "bare window: no font: %s\n", TTF_GetError());
    return 1;
  }
  // Everything drawn once, whole, with a line of text in the first frame (the program's first line,
  // which idle_cpu.sh times the game's first picture against).
  SDL_SetRenderDrawColor(renderer, 250, 240, 225, 255);
  SDL_RenderClear(renderer);
  if (SDL_Surface* first = TTF_RenderUTF8_Blended(font, "いらっしゃいませ", SDL_Color{90, 70, 54, 255})) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, first);
    const SDL_Rect at{static_cast<int>(40 * fit), static_cast<int>(60 * fit), first->w, first->h};
    SDL_RenderCopy(renderer, texture, nullptr, &at);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(first);
  }
  SDL_RenderFlush(renderer);
  SDL_UpdateWindowSurface(window);

  // The page: a line said again until it is long enough, wrapped in the box as the talk's box wraps.
  const std::string line = "いらっしゃいませ、今日も元気に営業中です。";  // characters of three bytes each
  std::string page;
  while (page.size() < units * 3) page += line;
  page.resize(units * 3);
  const SDL_Rect lineBox{static_cast<int>(40 * fit), static_cast<int>(740 * fit), static_cast<int>(560 * fit),
                         static_cast<int>(180 * fit)};
  size_t typed = 0;
  // The crowd: stage positions and steps, spread over the floor's band.
  struct Walker {
    int x, y, dx, dy;
  };
  std::vector<Walker> crowd;
  for (size_t i = 0; i < (mode == "crowd" ? units : 0); ++i) {
    const int k = static_cast<int>(i);
    crowd.push_back({(k * 157) % 576, 440 + (k * 71) % 190, k % 2 ? 1 : -1, k % 3 ? 1 : -1});
  }
  const auto toPixels = [fit](int x, int y, int w, int h) {
    return SDL_Rect{static_cast<int>(x * fit), static_cast<int>(y * fit),
                    static_cast<int>((x + w) * fit) - static_cast<int>(x * fit),
                    static_cast<int>((y + h) * fit) - static_cast<int>(y * fit)};
  };
  std::vector<SDL_Rect> sent;
  const int boxW = static_cast<int>(90 * fit), boxH = static_cast<int>(150 * fit);
  const Uint64 start = SDL_GetTicks64();
  Uint64 frame = 0;
  // Frames are due a thirtieth of a second apart from the origin; after a stall of more than half a
  // second (the program stopped meanwhile) they carry on from now, as the game's do.
  Uint64 origin = start, originFrame = 0;
  bool running = true;
  while (running && (seconds == 0 || SDL_GetTicks64() - start < static_cast<Uint64>(seconds) * 1000)) {
    Uint64 due = origin + (frame - originFrame) * 1000 / 30;
    SDL_Event event;
    const Uint64 now = SDL_GetTicks64();
    if (now > due + 500) {
      origin = due = now;
      originFrame = frame;
    }
    if (now < due) {
      if (SDL_WaitEventTimeout(&event, static_cast<int>(due - now)) && event.type == SDL_QUIT)
        running = false;
      continue;
    }
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = false;
    }
    if (mode == "moving") {
      // The box's old and new place, sent as one rectangle (within the window: X refuses any more).
      const int span = screen->w + boxW;
      const int x0 = static_cast<int>((frame * 3) % span) - boxW,
                x1 = static_cast<int>((frame * 3 + 3) % span) - boxW;
      const SDL_Rect swept{std::min(x0, x1), static_cast<int>(500 * fit), std::abs(x1 - x0) + boxW, boxH};
      const SDL_Rect whole{0, 0, screen->w, screen->h};
      SDL_Rect changed;
      if (!SDL_IntersectRect(&swept, &whole, &changed)) {
        ++frame;
        continue;
      }
      SDL_SetRenderDrawColor(renderer, 250, 240, 225, 255);
      SDL_RenderFillRect(renderer, &changed);
      const SDL_Rect box{x1, changed.y, boxW, boxH};
      SDL_SetRenderDrawColor(renderer, 200, 90, 60, 255);
      SDL_RenderFillRect(renderer, &box);
      SDL_RenderFlush(renderer);
      SDL_UpdateWindowSurfaceRects(window, &changed, 1);
    } else if (mode == "crowd") {
      // Each walker's old and new place drawn again: the ground, then the walker.
      sent.clear();
      for (Walker& w : crowd) {
        if (w.x + w.dx < 0 || w.x + w.dx > 576) w.dx = -w.dx;
        if (w.y + w.dy < 440 || w.y + w.dy > 630) w.dy = -w.dy;
        const SDL_Rect swept = toPixels(std::min(w.x, w.x + w.dx), std::min(w.y, w.y + w.dy), 65, 111);
        w.x += w.dx;
        w.y += w.dy;
        SDL_SetRenderDrawColor(renderer, 250, 240, 225, 255);
        SDL_RenderFillRect(renderer, &swept);
        sent.push_back(swept);
      }
      SDL_SetRenderDrawColor(renderer, 200, 90, 60, 255);
      for (const Walker& w : crowd) {
        const SDL_Rect box = toPixels(w.x, w.y, 64, 110);
        SDL_RenderFillRect(renderer, &box);
      }
      SDL_RenderFlush(renderer);
      SDL_UpdateWindowSurfaceRects(window, sent.data(), static_cast<int>(sent.size()));
    } else if (mode == "typing" && typed < units &&
               std::min<Uint64>(units, (SDL_GetTicks64() - start) / 50 + 1) > typed) {
      // The page so far, drawn again over its box.
      typed = std::min<Uint64>(units, (SDL_GetTicks64() - start) / 50 + 1);
      const std::string part = page.substr(0, typed * 3);
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended_Wrapped(font, part.c_str(), SDL_Color{60, 40, 30, 255},
                                                           static_cast<Uint32>(lineBox.w));
      SDL_SetRenderDrawColor(renderer, 250, 240, 225, 255);
      SDL_RenderFillRect(renderer, &lineBox);
      if (glyphs) {
        SDL_Texture* text = SDL_CreateTextureFromSurface(renderer, glyphs);
        const SDL_Rect at{lineBox.x, lineBox.y, glyphs->w, glyphs->h};
        SDL_RenderCopy(renderer, text, nullptr, &at);
        SDL_DestroyTexture(text);
        SDL_FreeSurface(glyphs);
      }
      SDL_RenderFlush(renderer);
      SDL_UpdateWindowSurfaceRects(window, &lineBox, 1);
    }
    ++frame;
  }
  TTF_CloseFont(font);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
