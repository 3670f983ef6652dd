// Stand-ins: holding on frame 1 and leaving as the real interstitial screen leaves.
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

void StandIn::end() {
  if (ended_) return;  // one tap leaves once
  ended_ = true;
  AppRoot& root = AppRoot::of(*this);
  switch (role_.kind) {
    case Kind::Interstitial:
      root.moveTo(root.aflag ? "plf" : "game");
      break;
  }
}

}  // namespace game
