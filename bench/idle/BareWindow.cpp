// The least a window of this game can cost: a bare SDL program that opens a window of the game's size
// with SDL's accelerated renderer (the usual way to draw a window), and every frame (30 a second,
// paced as the game paces them) clears it, copies one text and presents. scripts/idle_cpu.sh measures
// the game's window on the shop floor against it.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "frontend/common/FontLocator.h"

// Opens the window and draws until it is closed or the given number of seconds has passed (0: until
// closed).
int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::stoi(argv[1]) : 0;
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
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
    return 1;
  }
  TTF_Font* font = TTF_OpenFont(frontend::FontLocator::japaneseFont().c_str(), 32);
  SDL_Surface* surface =
      font ? TTF_RenderUTF8_Blended(font, "いらっしゃいませ", SDL_Color{40, 30, 20, 255}) : nullptr;
  SDL_Texture* text = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
  if (!text) {
    std::fprintf(stderr, "bare window: no text: %s\n", TTF_GetError());
    return 1;
  }
  const SDL_Rect at{40, 40, surface->w, surface->h};
  SDL_FreeSurface(surface);

  const Uint64 start = SDL_GetTicks64();
  Uint64 frame = 0;
  bool running = true;
  while (running && (seconds == 0 || SDL_GetTicks64() - start < static_cast<Uint64>(seconds) * 1000)) {
    const Uint64 due = start + (frame + 1) * 1000 / 30;
    SDL_Event event;
    const Uint64 now = SDL_GetTicks64();
    if (now < due) {
      if (SDL_WaitEventTimeout(&event, static_cast<int>(due - now)) && event.type == SDL_QUIT)
        running = false;
      continue;
    }
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) running = false;
    }
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, text, nullptr, &at);
    SDL_RenderPresent(renderer);
    ++frame;
  }
  SDL_DestroyTexture(text);
  TTF_CloseFont(font);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
