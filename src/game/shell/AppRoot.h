// AppRoot: the outermost clip, for the whole run of the app.
//
// Every top-level screen sits on one of its labelled frames; a screen changes when some handler moves
// AppRoot to another label (always by label, never by number), and AppRoot halts there. Moving AppRoot
// from inside any handler is safe: the screen being left is discarded at once and freed after the
// tick. AppRoot also carries the flags screens leave for one another and the one remembered value of
// the shared random draw.
#pragma once

#include <string>
#include <string_view>

#include "platform/Clip.h"
#include "platform/Store.h"

namespace game {

class AppRoot : public platform::Clip {
 public:
  AppRoot();

  // The AppRoot of the stage any clip sits on.
  static AppRoot& of(const platform::Clip& clip);

  // Moves to a label and halts there.
  void moveTo(std::string_view label) { gotoAndStop(label); }

  // One shared draw in 1..range (range >= 2), never the same number twice in a row app-wide.
  int RandGetInt(int range);

  // The running application's identifier and its store, opened by the start-up step.
  std::string appid;
  platform::Store* so = nullptr;

  // Flags screens leave for one another; none is stored.
  bool opf = false;
  bool m1flag = false;
  bool m2flag = false;
  bool aflag = false;
  bool bflag = false;
  bool mflag = false;
  int pflag = 0;
  int kflag = 0;
  int rand_old = 0;
};

// Opens the app's shared store (every screen opens it itself, by the application identifier).
platform::Store& SaveStore(const platform::Clip& clip);

}  // namespace game
