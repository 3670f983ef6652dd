// The day button's gauge and countdown.
#include "game/floor/DayButton.h"

#include <algorithm>

#include "game/floor/CountdownText.h"
#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

DayButton::DayButton() {
  frameScript(2, [this] { setUp(); });
}

double DayButton::gaugeX(int charges) {
  switch (charges) {
    case 2:
      return -25;
    case 1:
      return -70;
    case 0:
      return -130;
    default:
      return 0;
  }
}

void DayButton::setUp() {
  stop();
  so_ = &SaveStore(*this);
  // The floor sits behind this button on AppRoot, so its set-up has run on this same frame.
  floor_ = AppRoot::of(*this).instanceAs<ShopFloor>("game");
  tc = floor_ ? floor_->chargePeriod() : 0;
  addEnterFrame("playListDepthOrder", [this] { playListDepthOrder(); });
}

void DayButton::playListDepthOrder() {
  ShopFloor* floor = floor_.get();
  if (platform::Clip* ten = instance("ten")) ten->x = gaugeX(floor != nullptr ? floor->charges() : 3);
  // A damaged save may hold any clock until the floor repairs it; kept within a far bound of now, the
  // countdown's arithmetic can't overflow (such a clock shows as done, or as a long wait).
  constexpr int64_t kFar = 1'000'000'000'000;
  const int64_t now = stage().clock().nowSeconds();
  const int64_t e = now - std::clamp(readSavedInt(*so_, "coldt", now), now - kFar, now + kFar);
  if (e <= tc) {
    ctime = tc - e;
    str = TimeGetTimeString(ctime);
  } else {
    str = kCountdownDone;
  }
  if (platform::TextField* field = textField("timcount")) {
    if (field->text != str) field->text = str;
  }
}

void DayButton::end() {
  removeEnterFrame("playListDepthOrder");
}

}  // namespace game
