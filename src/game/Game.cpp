// Binds the classes of every area of the game to their symbols, and reads AppRoot's flags for dumps.
#include "game/Game.h"

#include <future>

#include "game/GameData.h"
#include "game/album/AlbumTitles.h"
#include "game/episodes/EpisodeSymbols.h"
#include "game/shell/AppRoot.h"
#include "game/talk/TalkBook.h"
#include "game/text/HandOver.h"

namespace game {

// The data is loaded before the first binding, so a broken text file throws while the registry is
// still untouched by this call. The shell and episode bindings share that data; the talk and
// advert bindings take the configuration instead.
void registerGameClasses(platform::ClassRegistry& registry, const Config& config) {
  const std::shared_ptr<const GameData> data = GameData::load(config);
  HandOver<std::shared_ptr<const GameData>>::keep(config.dataDir, data);  // for shownTexts, which follows
  registerShellClasses(registry, data);
  registerFloorClasses(registry);
  registerBoysClasses(registry);
  // The aliasing pointer points at the book inside the data but shares ownership of the whole
  // GameData, so the book stays valid for as long as this pointer is held.
  registerEpisodeClasses(registry, std::shared_ptr<const EpisodeBook>(data, &data->episodes), data);
  registerTalkClasses(registry, config);
  registerAdsClasses(registry, config);
  registerAlbumClasses(registry);
}

// Each future is kept under its folder's path, so generateGameSymbols picks up the episodes only
// if it builds the same string from dataDir. The tasks get their own copies of the paths, so
// config need not outlive them.
void readBooksAhead(const Config& config) {
  const std::string episodes = config.dataDir + "/episodes", talks = config.dataDir + "/talks";
  HandOver<std::future<EpisodeBook>>::keep(episodes,
                                           std::async(std::launch::async, EpisodeBook::load, episodes));
  HandOver<std::future<TalkBook>>::keep(talks, std::async(std::launch::async, TalkBook::load, talks));
}

void generateGameSymbols(platform::AssetLibrary& library, const Config& config) {
  // What an earlier start bound and no check took is not this start's.
  HandOver<std::shared_ptr<const GameData>>::drop();
  HandOver<std::shared_ptr<const TalkBook>>::drop();
  const std::string dir = config.dataDir + "/episodes";
  // Takes the reading already under way, or else a deferred one that runs on this thread inside
  // get(). Either way get() waits for the book and rethrows what its load threw.
  EpisodeBook book = HandOver<std::future<EpisodeBook>>::take(dir, [](const std::string& d) {
                       return std::async(std::launch::deferred, EpisodeBook::load, d);
                     }).get();
  const PlaceBook places = PlaceBook::load(config.dataDir + "/" + kPlacesFile);
  generateEpisodeSymbols(library, book, places, BoyLabels::load(config.dataDir + "/text/boys.json"),
                         dir + "/episodes.txt");
  // The move gives the book away, so it has to come after generateEpisodeSymbols has used it.
  HandOver<EpisodeBook>::keep(dir, std::move(book));  // for GameData::load, which follows
  generateTalkSymbols(library, config);
  titleAlbumEntries(library, places);
}

std::map<std::string, std::string> rootFlags(const platform::Clip& root) {
  const auto* app = dynamic_cast<const AppRoot*>(&root);
  if (app == nullptr) return {};
  auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
  return {
      {"opf", flag(app->opf)},
      {"m1flag", flag(app->m1flag)},
      {"m2flag", flag(app->m2flag)},
      {"aflag", flag(app->aflag)},
      {"bflag", flag(app->bflag)},
      {"mflag", flag(app->mflag)},
      {"pflag", std::to_string(app->pflag)},
      {"kflag", std::to_string(app->kflag)},
      {"rand_old", std::to_string(app->rand_old)},
      {"visitBoy", std::to_string(app->visitBoy)},
  };
}

}  // namespace game
