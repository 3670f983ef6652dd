// The game harness: the harness's options turned into a headless run of the real game.
#include "support/GameHarness.h"

namespace testing_support {

namespace {

// The headless options of the real game for these harness options.
frontend::HeadlessOptions toHeadless(const HarnessOptions& o) {
  frontend::HeadlessOptions h;
  h.screenWidth = o.screenWidth;
  h.screenHeight = o.screenHeight;
  h.ios = o.ios;
  h.seed = o.seed;
  h.clockStartSeconds = o.clockStartSeconds;
  h.video = o.video;
  h.offline = o.offline;
  h.savePath = o.savePath;
  return h;
}

}  // namespace

GameHarness::GameHarness(HarnessOptions options) : app_(toHeadless(options)) {}

}  // namespace testing_support
