// Binds the boys' classes to their symbols in the asset library (data/assets/boys.json): visit
// screens, affection bars, present shops, episode routers, and the stand-ins for the talks and the
// interstitial screen until their own players come. The episodes on the routers' frames are bound
// with the episode player (game/episodes/).
#include <memory>
#include <string>

#include "game/Game.h"
#include "game/boys/AffectionBar.h"
#include "game/boys/EpisodeRouter.h"
#include "game/boys/PresentShop.h"
#include "game/boys/StandIn.h"
#include "game/boys/VisitScreen.h"

namespace game {

namespace {
// The AppRoot symbol, for wiring that lies on the root.
constexpr const char* kRoot = "AppRoot";
// The stand-in of the interstitial screen on AppRoot's "cm".
constexpr const char* kInterstitialStandIn = "準備中_広告画面";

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

// A talk stand-in hosts the boy's bar (and the rain, in a rain talk); after a level-up it stops the
// main music of his visit label.
platform::Wiring talkWiring(const VisitScreen::Member& m, const std::string& music) {
  platform::Wiring w;
  w.labels = {{m.storyLabel, kRoot}, {"game", kRoot}, {"cm", kRoot}};
  w.instances = {{"1", "bar1", ""}, {m.label, "bgmc", kRoot}};
  if (!music.empty()) w.instances.push_back({"1", music, ""});
  return w;
}

}  // namespace

void registerBoysClasses(platform::ClassRegistry& registry) {
  for (const VisitScreen::Member& m : VisitScreen::members()) {
    registry.bind(
        m.symbol, [&m] { return std::make_unique<VisitScreen>(m); }, visitWiring());
    for (int topic = 1; topic <= VisitScreen::kTopics; ++topic) {
      const std::string music = topic == m.rainTopic ? "ame" : "";
      const StandIn::Role role{StandIn::Kind::Talk, m.boy, music, m.levelKey, m.storyLabel};
      registry.bind(
          m.topics[static_cast<size_t>(topic - 1)], [role] { return std::make_unique<StandIn>(role); },
          talkWiring(m, music));
    }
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
  registry.bind(kInterstitialStandIn,
                [] {
                  return std::make_unique<StandIn>(StandIn::Role{StandIn::Kind::Interstitial, 0, "", "", ""});
                },
                {{{"game", kRoot}, {"plf", kRoot}}, {}});
}

}  // namespace game
