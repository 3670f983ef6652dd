// Binds the boys' classes to their symbols in the asset library (data/assets/boys.json and
// presents.json): visit screens, affection bars, present shops with their offers and badges, and
// episode routers. The talks on the visit screens' topic frames are bound by the talk player
// (game/talk/), the episodes on the routers' frames by the episode player (game/episodes/).
#include "game/boys/BoysClasses.h"

#include <algorithm>
#include <memory>
#include <string>

#include "game/boys/AffectionBar.h"
#include "game/boys/EpisodeRouter.h"
#include "game/boys/PresentOffer.h"
#include "game/boys/PresentShop.h"
#include "game/boys/VisitScreen.h"
#include "game/shell/PressButton.h"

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

// The cancel button of an offer's confirmation, held on its press frame.
constexpr const char* kCancelButton = "プレゼント_やめる";

// A present shop reaches its back button, coin display and five offers on its open frame.
platform::Wiring shopWiring() {
  platform::Wiring w;
  for (const char* name : {"backBtn", "bar1"}) w.instances.push_back({"2", name, ""});
  for (int present = 1; present <= PresentShop::kOffers; ++present) {
    w.instances.push_back({"2", PresentShop::offerName(present), ""});
  }
  return w;
}

// An offer reaches its present button and its confirmation's buttons, stops the main music of the
// boy's visit label and moves AppRoot to his present label.
platform::Wiring offerWiring(const PresentOffer::Member& m) {
  platform::Wiring w;
  w.instances = {
      {"1", "p1Btn", ""}, {"2", "buyBtn", ""}, {"2", "cancelBtn", ""}, {m.visitLabel, "bgmc", kRoot}};
  w.labels = {{"off", kCancelButton}, {m.label, kRoot}};
  // The badge beside the present shows the offer's state only when its threshold is the offer's gate.
  w.rule = [&m](const platform::Symbol& symbol) {
    std::vector<std::string> faults;
    std::string wanted;
    for (const PresentBadge::Member& badge : PresentBadge::members()) {
      if (badge.threshold == m.gate) wanted = badge.symbol;
    }
    const bool placed =
        std::any_of(symbol.placements.begin(), symbol.placements.end(),
                    [&](const platform::Placement& p) { return p.symbol == wanted && p.frames.contains(1); });
    if (wanted.empty() || !placed) {
      faults.push_back("frame 1 places no badge " +
                       (wanted.empty() ? std::string("for gate ") + std::to_string(m.gate) : wanted) +
                       " (the badge of the offer's gate " + std::to_string(m.gate) + ")");
    }
    return faults;
  };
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
    registry.bind(
        m.symbol, [&m] { return std::make_unique<PresentShop>(m); }, shopWiring());
  }
  for (const PresentOffer::Member& m : PresentOffer::members()) {
    registry.bind(
        m.symbol, [&m] { return std::make_unique<PresentOffer>(m); }, offerWiring(m));
  }
  for (const PresentBadge::Member& m : PresentBadge::members()) {
    registry.bind(m.symbol, [&m] { return std::make_unique<PresentBadge>(m); });
  }
  PressButton::bind(registry, kCancelButton, "ClickSE");
  for (const EpisodeRouter::Member& m : EpisodeRouter::members()) {
    registry.bind(
        m.symbol, [&m] { return std::make_unique<EpisodeRouter>(m); }, routerWiring(m));
  }
}

}  // namespace game
