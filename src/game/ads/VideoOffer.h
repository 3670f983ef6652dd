// The two rewarded-video offers over the floor (the customer rush and the day skip) and the day
// skip's effect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clip.h"

namespace platform {
class Store;
}

namespace game {

class AppRoot;

// A rewarded-video offer panel: the rush offer (`シンボル767_63`, AppRoot `movew`) and the day-skip
// offer (`シンボル900_74`, AppRoot `dayw`), one class with a row each. Frame 1 is closed; the floor
// opens it on frame 2 with its buttons hidden. While open, every frame shows one of three states in
// the status clip `ttc`: the countdown of the cool-down (frame 1, text `timcount`), not available
// (frame 2, whose `why` says the reason: no video, or visits still left for the day skip) or ready
// (frame 3). The first two dim the watch button `movep` and unhook it; ready brings it
// back. The watch tap starts a video when the service has one, raises the row's AppRoot flag, stores
// the cool-down's start and closes the panel; the floor's video-finish handler then grants the
// reward. When no video could be started the floor's buttons come back at once, since no finish will
// come to bring them back. The close button `cmwind_btn` shows the floor's buttons and closes.
class VideoOffer : public platform::Clip {
 public:
  // What an offer's status shows.
  enum class Status { Countdown = 1, NoVideo = 2, Ready = 3 };

  struct Member {
    std::string symbol;
    int tc;                       // the cool-down, seconds
    std::string coolKey;          // the store key of the cool-down's start (a real): `ct` or `dayold`
    bool readOnOpen;              // the start is read once when the panel opens (else on every frame)
    bool needsNoCharge;           // offered only while the floor holds no visit charge
    void (AppRoot::*askVideo)();  // the request the watch tap records on AppRoot (its flag)
  };
  // The rush offer and the day-skip offer.
  static const std::vector<Member>& members();

  // An offer of the family; registers its frames.
  explicit VideoOffer(const Member& member);

  // The status for a moment: a video available or not, the charges (for the day skip), the
  // seconds since the cool-down's start. Returns the countdown's seconds left in `left`.
  static Status status(const Member& m, bool available, int charges, int64_t elapsed, int64_t& left);

  bool available = false;  // whether a video is available, as last asked
  int tc = 0;              // the cool-down, seconds
  double ct = 0;           // the rush offer's cool-down start, read when it opens
  int64_t ctime = 0;       // the countdown's seconds left
  std::string str;         // the countdown text
  platform::Handle<AppRoot> parentObject;
  platform::Store* so = nullptr;

  // The watch tap.
  void movepClick();
  // The close tap.
  void Click_cmw();
  // The per-frame status.
  void playListDepthOrder();
  // Unhooks the status and both taps and closes the panel.
  void end();

 private:
  // Frame 2: the set-up.
  void open();
  // Hooks or unhooks the watch tap.
  void hookWatch(bool on);

  const Member& m_;
};

// The day skip's effect (`シンボル1055_55`, AppRoot `eff2`): idle on frame 1; played from frame 2 by the
// floor's video-finish handler, it sounds `henSE` on frame 11 and on its last frame 31 shows the
// floor's buttons again and goes back to frame 1. It takes no input, so the floor under it stays
// playable.
class DaySkipEffect : public platform::Clip {
 public:
  static constexpr int kSoundFrame = 11, kLastFrame = 31;
  // Registers its frames.
  DaySkipEffect();

 protected:
  void onCreated() override;
};

}  // namespace game
