// Binds the boys' classes to their symbols in the asset library (data/assets/boys.json): visit
// screens, affection bars, present shops and episode routers. The talks on the visit screens' topic
// frames are bound by the talk player (game/talk/), the episodes on the routers' frames by the
// episode player (game/episodes/).
#include <memory>
#include <string>

#include "game/Game.h"
#include "game/boys/AffectionBar.h"
#include "game/boys/EpisodeRouter.h"
#include "game/boys/PresentShop.h"
#include "game/boys/VisitScreen.h"

namespace game {

namespace {
// The AppRoot symbol, for wiring that lies on the root.
constexpr const char* kRoot = "AppRoot";

// A visit screen moves to its topic frames and reaches its buttons, bar and shop on its menu frame.
platform::Wiring visitWiring() {
  platform::Wiring w;
  for (int topic = 1; topic <= VisitScreen::kTopics; ++topic)
    w.labels.push_back({VisitScreen::topicLabel(topic), ""});
  for (const char* name : {"bmae", "bato", "bar1", "shop"}) w.instances.push_back({"2", name, ""});
  return w;
}

// A router moves to its episode frames, or sends AppRoot to the floor.
platform::Wiring routerWiring(const EpisodeRouter::Member& m) {
  platform::Wiring w;
  for (size_t k = 1; k <= m.episodes.size(); ++k) {
    w.labels.push_back({EpisodeRouter::episodeLabel(static_cast<int>(k)), ""});
  }
  w.labels.push_back({"game", kRoot});
  return w;
}

}  // namespace

void registerBoysClasses(platform::ClassRegistry& registry) {
  for (const VisitScreen::Member& m : VisitScreen::members()) {
    registry.bind(
        m.symbol, [&m] { return std::make_unique<VisitScreen>(m); }, visitWiring());
  }
  for (const AffectionBar::Member& m : AffectionBar::members()) {
    registry.bind(m.symbol, [&m] { return std::make_unique<AffectionBar>(m); }, {{}, {{"2", "bar2", ""}}});
  }
  for (const PresentShop::Member& m : PresentShop::members()) {
    registry.bind(m.symbol, [&m] { return std::make_unique<PresentShop>(m); },
                  {{}, {{"2", "backBtn", ""}, {"2", "bar1", ""}}});
  }
  for (const EpisodeRouter::Member& m : EpisodeRouter::members()) {
    registry.bind(
        m.symbol, [&m] { return std::make_unique<EpisodeRouter>(m); }, routerWiring(m));
  }
}

}  // namespace game
