// AppRoot: halts on its labelled frames, the start-up step, the shared random draw and the store opener.
#include "game/shell/AppRoot.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "game/shell/ShellData.h"
#include "game/text/BoyLabels.h"
#include "platform/Defect.h"
#include "platform/Render.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

namespace {

// The screens each screen can lead to, by label, whose pictures are made ready while it shows. The
// boys' screens from the floor are asked for by the boy who walks in, the pages and talks inside a
// screen by the screens themselves.
const std::vector<std::string_view>* nextScreens(std::string_view label) {
  static const std::map<std::string_view, std::vector<std::string_view>> table = {
      {"title", {"opening", "game"}},
      {"init", {"opening", "game"}},
      {"opening", {"game"}},
      {"tyut", {"game"}},
      {"game", {"album"}},
      {"cm", {"game"}},
      {"album", {"plf", "game"}},
      {"plf", {"album"}},
  };
  // A boy's screen ("k", his number, and a for his visit screen, b for his present-episode router, c
  // for his level-story router) leads back to the floor or to the interstitial screen on the way.
  static const std::vector<std::string_view> fromABoysScreen = {"game", "cm"};
  if (label.size() == 3 && label[0] == 'k' && label[1] >= '1' && label[1] < '1' + BoyLabels::kBoys &&
      label[2] >= 'a' && label[2] <= 'c')
    return &fromABoysScreen;
  const auto it = table.find(label);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

AppRoot::AppRoot(std::shared_ptr<const ShellData> data) : data_(std::move(data)) {}

void AppRoot::onCreated() {
  // The frames before the first label carry nothing and play through once; every screen's frame
  // halts. The start-up step (which halts too) replaces the title's halt.
  for (const auto& [name, frame] : symbol().labels) {
    frameScript(frame, [this, label = name] {
      stop();
      prepareScreensAfter(label);
    });
  }
  frameScript(kTitleLabel, [this] {
    startUp();
    prepareScreensAfter(kTitleLabel);
  });
  // The title is made ready while the frames before it play.
  stage().prepareNext(*this, nextScreen(kTitleLabel));
}

std::vector<platform::Stage::NextFrame> AppRoot::nextScreen(std::string_view label, std::string_view instance,
                                                            std::string_view frame) const {
  const platform::StagePlace at = platform::stagePlace(*this);
  const int entered = symbol().frameOf(label);
  std::vector<platform::Stage::NextFrame> frames{{symbol().name, entered, at}};
  if (instance.empty()) return frames;
  for (const platform::Placement& p : symbol().placements) {
    if (p.name != instance || !p.frames.contains(entered)) continue;
    const platform::Symbol* placed = stage().assets().find(p.symbol);
    int shown = placed ? placed->frameOf(frame) : 0;
    if (shown == 0 && !frame.empty() && frame.find_first_not_of("0123456789") == std::string_view::npos)
      shown = std::stoi(std::string(frame));
    frames.push_back({p.symbol, shown, at.within(p.x, p.y, p.scaleX, p.scaleY)});
    return frames;
  }
  platform::reportDefect("AppRoot::nextScreen: no instance " + std::string(instance) + " on the frame " +
                         std::string(label));
  return frames;
}

void AppRoot::prepareScreensAfter(std::string_view label) {
  std::vector<platform::Stage::NextFrame> frames;
  if (const std::vector<std::string_view>* screens = nextScreens(label)) {
    for (std::string_view next : *screens) {
      for (platform::Stage::NextFrame& frame : nextScreen(next)) frames.push_back(std::move(frame));
    }
  }
  stage().prepareNext(*this, std::move(frames));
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
