// The advert places of the floor and of the interstitial screen: the icon advert, the interstitial
// panel, the launch interstitial and the interstitial screen "cm" that every scene passes through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/ads/WebAdvert.h"
#include "platform/Clip.h"
#include "platform/Timer.h"

namespace game {

// The icon advert at the top right of the floor (`シンボル191_41`, floor instance `iconad`). Its frame
// 1 shows it: the picture `Adm` and, over it, an advert view of "ad9.html" 160 x 120 at (455, y), y
// 15 on a squarer screen, else just below the margin above the stage. Its frame 2 hides it: the view
// is disposed and the picture removed. The floor's bton and btoff move it between the two; a move to
// the frame it shows does nothing, so nothing is created or disposed twice.
class IconAd : public platform::Clip {
 public:
  // The icon's place: its left edge, size and page.
  static constexpr double kX = 455, kWidth = 160, kHeight = 120;
  static constexpr const char* kPage = "ad9.html";
  // The picture under the view.
  static constexpr const char* kPicture = "Adm";

  // Registers its two frames.
  IconAd();

  // The icon's top on a screen of these metrics.
  static double top(double marginAbove, double pad);

  int y = 0;             // the icon's top, as last shown
  WebAdvert swv{*this};  // the view over the picture

 private:
  // Frame 1: the picture and the view.
  void show();
  // Frame 2: neither.
  void hide();

  platform::Handle<> Adm;  // the picture, while shown
};

// An interstitial panel over the floor: the cadence's panel (`シンボル189_62`, AppRoot `cm1`, open on
// frame 2, "ad7.html") and the launch interstitial (`シンボル22_59`, beside the floor, open on frame 3,
// "cm1.html"), both with the advert at (52, 240, 540, 450) and the close button `cmwind_btn` below it.
// The launch interstitial takes AppRoot `opf` on its frame 1: when it is due it clears it and plays on
// to its open frame, where it hides the floor's buttons (the floor has been set up by then). Closing
// either plays the button's press, disposes the view, stops listening, shows the floor's buttons
// (unless another panel over the floor is still open, whose own close brings them back) and goes back
// to frame 1. Leaving the floor discards the panel and its view with it.
class InterstitialPanel : public platform::Clip {
 public:
  struct Member {
    std::string symbol;
    std::string page;  // the advert page
    int openFrame;     // the frame that shows the advert
    bool launch;       // the launch interstitial: takes `opf`, hides the floor's buttons itself
  };
  // The view-port of both panels, in stage units.
  static constexpr platform::Rect kViewport{52, 240, 540, 450};
  // The cadence's panel and the launch interstitial.
  static const std::vector<Member>& members();

  // A panel of the family; registers its frames.
  explicit InterstitialPanel(const Member& member);

  WebAdvert swv{*this};  // the advert, while open

  // The close tap.
  void Click_cmw();

 private:
  // Frame 1: closed; the launch interstitial plays on when it is due.
  void closedFrame();
  // The open frame: the advert and the close button.
  void open();

  const Member& m_;
};

// The interstitial screen (`シンボル681_149`, on AppRoot "cm"): every story episode and every talk that
// ends with charges left and no level-up passes through it. Each entry shows the advert "ad7.html" at
// (52, 250, 540, 450) and hides its close button `closebtn` for a second (a link tapped in the page
// shows it at once). The close disposes the view and returns to the album page "plf" after an album
// replay (AppRoot `aflag`), else to the floor "game".
class InterstitialScreen : public platform::Clip {
 public:
  static constexpr platform::Rect kViewport{52, 250, 540, 450};
  static constexpr const char* kPage = "ad7.html";
  // How long the close button stays hidden.
  static constexpr int64_t kCloseDelayMs = 1000;

  // Registers its frame 1 and the one-shot timer.
  InterstitialScreen();

  WebAdvert swv{*this};   // the advert
  platform::Timer timer;  // the close button's one-shot second

  // The close tap (only while the button shows).
  void closebtnClick();

 private:
  // Frame 1: the advert, the hidden close button, its timer and its listener.
  void enter();
  // Shows the close button and stops the timer.
  void showClose();
};

}  // namespace game
