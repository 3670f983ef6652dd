// Binds the episode player to every episode's symbol, one record each.
#include <memory>
#include <string>

#include "game/Game.h"
#include "game/GameData.h"
#include "game/episodes/EpisodeScene.h"

namespace game {

namespace {

// What the player reaches: its music players where it stops them, the text box on every frame that
// shows or hides it, and the two AppRoot labels of its end.
platform::Wiring episodeWiring(const EpisodeRecord& r) {
  platform::Wiring w;
  w.labels = {{"cm", kRootSymbol}, {"game", kRootSymbol}};
  const std::string last = std::to_string(r.frameCount());
  w.instances.push_back({last, r.endMusic(), ""});
  if (r.switchFrame != 0) w.instances.push_back({std::to_string(r.switchFrame), r.music, ""});
  for (int k = 2; k < r.frameCount(); ++k) w.instances.push_back({std::to_string(k), "textBox", ""});
  const int frames = r.frameCount();
  w.rule = [frames, title = r.title()](const platform::Symbol& symbol) {
    std::vector<std::string> faults;
    if (symbol.frames != frames)
      faults.push_back(title + ": " + std::to_string(frames) + " frames in its record, " +
                       std::to_string(symbol.frames) + " in symbol " + symbol.name);
    return faults;
  };
  return w;
}

}  // namespace

void registerEpisodeClasses(platform::ClassRegistry& registry, std::shared_ptr<const GameData> data) {
  for (const EpisodeRecord& r : data->episodes.records) {
    registry.bind(
        r.symbol, [data, &r] { return std::make_unique<EpisodeScene>(r); }, episodeWiring(r));
  }
}

}  // namespace game
