// AppRoot: the outermost clip, for the whole run of the app.
//
// Every top-level screen sits on one of its labelled frames; a screen changes when some handler moves
// AppRoot to another label (always by label, never by number), and AppRoot halts there: it halts on
// every labelled frame of its symbol, as the library gives them, and plays through the others. Moving AppRoot
// from inside any handler is safe: the screen being left is discarded at once and freed after the
// tick. AppRoot also carries the flags screens leave for one another and the one remembered value of
// the shared random draw.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Clip.h"
#include "platform/Store.h"

namespace game {

struct GameData;

// The root of the game. It owns the start-up step (run each time it enters "title"), the flags that
// screens leave for one another during a run (never stored), and the shared random draw. The screens
// themselves are placed on its labelled frames by the asset library.
class AppRoot : public platform::Clip {
 public:
  // Holds the game's data for every screen; the halts and the start-up step follow the symbol's
  // labels once it is attached.
  explicit AppRoot(std::shared_ptr<const GameData> data);

  // The configuration and texts of this game.
  const GameData& data() const { return *data_; }

  // The label of the first screen, whose frame holds the start-up step.
  static constexpr const char* kTitleLabel = "title";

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
  // The boy (1 to 4) whose visit screen opened last, for the video request; 0 before any visit.
  int visitBoy = 0;

 private:
  std::shared_ptr<const GameData> data_;

  // Registers a halt on every labelled frame and the start-up step on "title".
  void onCreated() override;
  // The "title" frame: ambient audio, the store, the launch interstitial due, the video-advert service.
  void startUp();
};

// Opens the app's shared store (every screen opens it itself, by the application identifier).
platform::Store& SaveStore(const platform::Clip& clip);

}  // namespace game
