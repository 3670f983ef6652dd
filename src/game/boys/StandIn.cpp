// Stand-ins: holding on frame 1 and leaving as the real episode, talk or interstitial screen leaves.
#include "game/boys/StandIn.h"

#include "game/shell/AppRoot.h"

namespace game {

namespace {
constexpr const char* kTapTag = "StandIn";
}  // namespace

StandIn::StandIn(Role role) : role_(std::move(role)) {
  frameScript(1, [this] { begin(); });
  addTouch(platform::TouchType::Tap, kTapTag, [this](const platform::TouchEvent&) { end(); });
}

void StandIn::begin() {
  stop();
}

void StandIn::stopMusic() {
  if (role_.music.empty()) return;
  if (Clip* player = instance(role_.music)) player->gotoAndStop(2);
}

void StandIn::end() {
  if (ended_) return;  // one tap leaves once
  ended_ = true;
  AppRoot& root = AppRoot::of(*this);
  switch (role_.kind) {
    case Kind::Episode:
      stopMusic();
      root.pflag = role_.boy;
      root.moveTo("cm");
      break;
    case Kind::FirstMeeting:
      stopMusic();
      root.pflag = role_.boy;
      if (root.aflag) {
        root.moveTo("cm");
      } else {
        root.bflag = true;
        root.moveTo("game");
      }
      break;
    case Kind::Interstitial:
      root.moveTo(root.aflag ? "plf" : "game");
      break;
  }
}

}  // namespace game
