// Loading one game's data, and finding it from any of its clips.
#include "game/GameData.h"

#include "game/text/HandOver.h"

namespace game {

std::shared_ptr<const GameData> GameData::load(Config config) {
  auto data = std::make_shared<GameData>();
  data->texts = ShellTexts::load(config.dataDir + "/text");
  data->boys = BoyLabels::load(config.dataDir + "/text/boys.json");
  data->episodes = HandOver<EpisodeBook>::take(config.dataDir + "/episodes", EpisodeBook::load);
  data->config = std::move(config);
  return data;
}

const GameData& GameData::of(const platform::Clip& clip) {
  // Every AppRoot is made with the whole of its game's data (registerGameClasses).
  return dynamic_cast<const GameData&>(ShellData::of(clip));
}

}  // namespace game
