// The start-up router: screen metrics on every pass through "init", then the opening or the floor.
#include "game/shell/StartupRouter.h"

#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "game/shell/ScreenMetrics.h"
#include "platform/Stage.h"

namespace game {

StartupRouter::StartupRouter() {
  frameScript(2, [this] { route(); });
}

void StartupRouter::route() {
  stop();
  platform::Store& store = SaveStore(*this);
  ScreenMetrics::measure(stage().services().screen).store(store);
  store.flushOrRetryLater();
  AppRoot::of(*this).moveTo(readOpeningDone(store) ? "game" : "opening");
}

}  // namespace game
