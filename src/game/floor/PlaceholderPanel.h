// The panels and effects over the floor whose own screens come later, as closed clips.
#pragma once

#include "platform/Clip.h"

namespace game {

// A panel over the shop floor on its closed frame 1, opened by moving it to frame 2, where it shows a
// captioned placeholder and a close button `closeBtn` that brings the floor's buttons back and
// closes it again. It stands for the two video offers, the two request panels
// and the interstitial panel until their own classes are bound to their symbols. The
// two request panels clear AppRoot's `bflag` and `mflag` when they open, as the real ones do, so the
// floor's requests end. Every frame halts, except that an effect (`overlay`) plays from frame 2 to
// its end and back to its halting frame 1, and takes no input so swipes reach the floor under it.
class PlaceholderPanel : public platform::Clip {
 public:
  struct Kind {
    bool clearsRequests = false;  // the request panels
    bool overlay = false;         // the rush overlay and the day-skip effect
  };
  // A panel or effect of a kind.
  explicit PlaceholderPanel(Kind kind) : kind_(kind) {}

 protected:
  // Registers the frame scripts for its frames (their number is known once it is on the stage).
  void onCreated() override;

 private:
  // Frame 2: open.
  void open();
  // The close button: back to frame 1, the floor's buttons shown.
  void close();

  Kind kind_;
};

}  // namespace game
