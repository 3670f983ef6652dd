// The album's page router: the screen that shows one boy's album page.
#pragma once

#include <string>

#include "platform/Clip.h"

namespace game {

// The clip on AppRoot's "plf", created afresh on every entry: from an emblem of the album top, or
// from the interstitial screen after an album replay. Its frame 1 reads AppRoot `pflag` and moves to
// the frame "c1" to "c6" that holds that boy number's page, whose own set-up then shows its top
// view. Any other number has no page: the router sends AppRoot to the album top rather than leave
// the player on an empty screen with no way out.
class AlbumPageRouter : public platform::Clip {
 public:
  static constexpr const char* kSymbol = "シンボル73_87";
  static constexpr int kPages = 6;

  // The label of boy number N's page frame: "c" and the number.
  static std::string pageLabel(int boy);

  // Registers the choice on frame 1 and a halt on every page frame.
  AlbumPageRouter();

 private:
  // Frame 1: the page of `pflag`, or the album top.
  void choose();
};

}  // namespace game
