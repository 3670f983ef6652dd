// Stand-ins: holding on frame 1 and leaving as the real talk or interstitial screen leaves.
#include "game/boys/StandIn.h"

#include "game/boys/AffectionBar.h"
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
  // The visit screen has stored the spent charge before any topic frame shows: 0 means this visit
  // used the last one.
  if (role_.kind == Kind::Talk) kpkp = SaveStore(*this).getInt("kpkp");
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
    case Kind::Talk: {
      stopMusic();
      root.kflag = static_cast<int>(SaveStore(*this).getInt(role_.levelKey));
      const AffectionBar* bar = instanceAs<AffectionBar>("bar1");
      if (bar != nullptr && bar->flag) {
        if (Clip* bgmc = root.instance("bgmc")) bgmc->gotoAndStop(2);
        root.aflag = false;
        root.moveTo(role_.storyLabel);
      } else if (kpkp == 0) {
        root.mflag = true;
        root.moveTo("game");
      } else {
        root.moveTo("cm");
      }
      break;
    }
    case Kind::Interstitial:
      root.moveTo(root.aflag ? "plf" : "game");
      break;
  }
}

}  // namespace game
