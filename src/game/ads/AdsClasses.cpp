// Binds the adverts' classes to their symbols in the asset library (data/assets/ads.json), each with
// the wiring its code relies on: the icon advert, the interstitial panels and screen, the two video
// offers with the day skip's effect, the two request panels, and the press art of their buttons.
#include "game/ads/AdsClasses.h"

#include <memory>
#include <string>

#include "game/Config.h"
#include "game/ads/AdvertPlaces.h"
#include "game/ads/RequestPanel.h"
#include "game/ads/VideoOffer.h"
#include "game/shell/AppRoot.h"
#include "game/shell/HaltingClip.h"
#include "game/shell/PressButton.h"

namespace game {

namespace {

// AppRoot's frame that shows the floor, with the floor on it.
constexpr const char* kFloorLabel = "game";

// The close buttons of the panels over the floor (with the click) and of the interstitial screen
// (silent, as the scene ends).
constexpr const char* kPanelClose = "ボタン_広告とじる";
constexpr const char* kScreenClose = "ボタン_広告画面とじる";

// Every panel over the floor reaches the floor to show or hide its buttons.
platform::Wiring::Instance floorInstance() {
  return {kFloorLabel, "game", kRootSymbol};
}

}  // namespace

void registerAdsClasses(platform::ClassRegistry& registry, const Config& config) {
  registry.bind<IconAd>("シンボル191_41");
  registry.bind<HaltingClip>(IconAd::kPicture);

  for (const InterstitialPanel::Member& m : InterstitialPanel::members()) {
    platform::Wiring w;
    w.instances = {{std::to_string(m.openFrame), "cmwind_btn", ""}, floorInstance()};
    w.labels = {{"off", kPanelClose}};
    registry.bind(
        m.symbol, [&m] { return std::make_unique<InterstitialPanel>(m); }, std::move(w));
  }
  registry.bind<InterstitialScreen>(
      "シンボル681_149",
      {{{"game", kRootSymbol}, {"plf", kRootSymbol}, {"off", kScreenClose}}, {{"1", "closebtn", ""}}});

  for (const VideoOffer::Member& m : VideoOffer::members()) {
    platform::Wiring w;
    for (const char* name : {"movep", "ttc", "cmwind_btn"}) w.instances.push_back({"2", name, ""});
    w.instances.push_back(floorInstance());
    w.labels = {{"off", kPanelClose}};
    registry.bind(
        m.symbol, [&m] { return std::make_unique<VideoOffer>(m); }, std::move(w));
  }
  registry.bind<HaltingClip>("動画_状態");
  registry.bind<HaltingClip>("動画_状態_理由");
  registry.bind<DaySkipEffect>("シンボル1055_55", {{}, {floorInstance()}});

  auto texts =
      std::make_shared<const RequestTexts>(RequestTexts::load(config.dataDir + "/text/requests.json"));
  for (const RequestPanel::Member& m : RequestPanel::members()) {
    platform::Wiring w;
    for (int n = 1; n <= RequestTexts::kBoys; ++n) w.labels.push_back({RequestPanel::boyLabel(n), ""});
    w.labels.push_back({"end", ""});
    w.instances = {{"2", "kya", ""}, {"end", "serect4Btn", ""}, {"end", "serect5Btn", ""}, floorInstance()};
    if (m.kind == RequestPanel::Kind::Review) w.instances.push_back({"end", "serect6Btn", ""});
    for (int n = 1; n <= RequestTexts::kBoys; ++n)
      w.instances.push_back({RequestPanel::boyLabel(n), "text2Box", ""});
    registry.bind(
        m.symbol, [&m, texts] { return std::make_unique<RequestPanel>(m, texts); }, std::move(w));
  }
  registry.bind<HaltingClip>("お願い_男の子");

  PressButton::bind(registry, kPanelClose, "ClickSE");
  PressButton::bind(registry, kScreenClose, "");
}

}  // namespace game
