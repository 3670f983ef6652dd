// AppRoot: halts on its labelled frames, the start-up step, the shared random draw and the store opener.
#include "game/shell/AppRoot.h"

#include <stdexcept>

#include "game/shell/ShellData.h"
#include "platform/Defect.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

AppRoot::AppRoot(std::shared_ptr<const ShellData> data) : data_(std::move(data)) {}

void AppRoot::onCreated() {
  // The frames before the first label carry nothing and play through once; every screen's frame
  // halts. The start-up step (which halts too) replaces the title's halt.
  for (const auto& [label, frame] : symbol().labels) frameScript(frame, [this] { stop(); });
  frameScript(kTitleLabel, [this] { startUp(); });
}

AppRoot& AppRoot::of(const platform::Clip& clip) {
  auto* root = dynamic_cast<AppRoot*>(clip.stage().root());
  if (root == nullptr) {
    platform::reportDefect(
        "AppRoot::of: the stage's root is not an AppRoot (did the stage start \"AppRoot\"?)");
    throw std::logic_error("the stage's root is not an AppRoot");
  }
  return *root;
}

void AppRoot::startUp() {
  stop();
  platform::Services& services = stage().services();
  if (services.sound != nullptr) services.sound->setAmbientMode();
  appid = services.appId;
  so = &SaveStore(*this);
  opf = true;
  // The game runs on without rewarded videos when the service cannot start; nothing is reported.
  if (services.video != nullptr) {
    try {
      services.video->start(data().config.videoAppIds);
    } catch (...) {
    }
  }
}

int AppRoot::RandGetInt(int range) {
  // A range below 2 cannot give a number other than the last one: the draw would never end.
  if (range < 2) {
    platform::reportDefect("RandGetInt(" + std::to_string(range) + "): the range must be at least 2");
    return 1;
  }
  platform::Random* random = stage().services().random;
  if (random == nullptr) {
    platform::reportDefect("RandGetInt: the front end gave the stage no random source");
    static platform::Random fallback;
    random = &fallback;
  }
  int r = rand_old;
  while (r == rand_old) {
    r = static_cast<int>(random->next() * range) + 1;
    if (r > range) r = range;  // next() is below 1, but guard the rounding of u * range
  }
  rand_old = r;
  return r;
}

platform::Store& SaveStore(const platform::Clip& clip) {
  platform::Services& services = clip.stage().services();
  if (services.stores == nullptr) {
    platform::reportDefect("SaveStore: the front end gave the stage no store hub");
    throw std::logic_error("no store hub");
  }
  return services.stores->open(services.appId);
}

void AppRoot::showFloorButtons(bool shown) {
  for (const char* name : {"albumBtn", "setupBtn", "cusBtn", "dayBtn", "bar1", "movead"}) {
    if (platform::Clip* clip = instance(name)) clip->visible = shown;
  }
}

}  // namespace game
