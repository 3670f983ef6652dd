// The least a start of this game's headless player can cost: a bare SDL program that starts SDL's
// video on the dummy driver and SDL_ttf, opens the game's Japanese font, draws one line and prints
// it, then ends. BM_HeadlessStartVsBareSdl times the player's one-line script against it.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "frontend/common/FontLocator.h"

int main() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "bare start: %s\n", SDL_GetError());
    return 1;
  }
  TTF_Font* font = TTF_OpenFont(frontend::FontLocator::japaneseFont().c_str(), 32);
  SDL_Surface* line =
      font ? TTF_RenderUTF8_Blended(font, "いらっしゃいませ", SDL_Color{40, 30, 20, 255}) : nullptr;
  if (!line) {
    std::fprintf(stderr, "bare start: no text: %s\n", TTF_GetError());
    return 1;
  }
  std::printf("line %d x %d\n", line->w, line->h);
  SDL_FreeSurface(line);
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
