// The album top: the album's entry screen, with one emblem per boy number and a bottom banner.
#pragma once

#include <array>
#include <cstdint>

#include "game/ads/WebAdvert.h"
#include "platform/Clip.h"

namespace game {

// The screen on AppRoot's "album". Its frame 1 only passes; on frame 2 it sets itself up once per
// entry: the bottom banner (with its 46 s reload), the six emblems `em1` to `em6` on their unlocked
// look (frame 2) for every boy number met (`k1lev` to `k6lev` at least 1) and on their locked look
// (frame 1) otherwise, and the taps of the emblems and of `backBtn`. An unlocked emblem leaves for
// that boy's page ("plf" with `pflag` = N); back leaves for the floor. Both ways out release the
// banner and every tap handler first, so nothing of the screen runs after it. It writes no store key
// and leaves the main music alone.
class AlbumTop : public platform::Clip {
 public:
  static constexpr const char* kSymbol = "シンボル92_79";
  static constexpr int kEmblems = 6;
  // The store keys of the boy numbers' levels, `k1lev` to `k6lev` (no one writes the last two).
  static constexpr std::array<const char*, kEmblems> kLevelKeys = {"k1lev", "k2lev", "k3lev",
                                                                   "k4lev", "k5lev", "k6lev"};

  // Registers the set-up on frame 2.
  AlbumTop();

  // The levels read at set-up, boy number 1 to 6 at index 0 to 5.
  std::array<int64_t, kEmblems> levels{};

  // The tap of emblem N (1 to 6): nothing while that boy is locked, else his page.
  void emClick(int n);
  // The tap of `backBtn`: back to the floor.
  void backBtnClick();
  // Releases the screen before it is left: the banner, then the seven tap handlers.
  void syoukyo();
  // Disposes the banner and its reload tick; nothing when there is none.
  void adOff() { swv.dispose(); }
  // Plays the click sound once.
  void ClickSound();

  // The bottom banner.
  const WebAdvert& banner() const { return swv; }

 private:
  // Frame 2: the banner, the emblems' looks and the taps.
  void SetUP();

  WebAdvert swv{*this};  // the bottom banner: its view, adtm and adtimer
};

}  // namespace game
