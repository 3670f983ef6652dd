// Binds the episode player to every episode's symbol, one record each, and the tutorial replay to
// its symbol over the tutorial's page list.
#include "game/episodes/EpisodeClasses.h"

#include <memory>
#include <string>

#include "game/episodes/EpisodeScene.h"
#include "game/episodes/TutorialScene.h"
#include "game/shell/AppRoot.h"
#include "game/shell/Bust.h"
#include "game/shell/ShellData.h"
#include "game/text/TextFile.h"

namespace game {

namespace {

// What the player reaches: its music players where it stops them, the text box and the two busts on
// every frame that shows or hides them, and the two AppRoot labels of its end.
platform::Wiring episodeWiring(const EpisodeRecord& r) {
  platform::Wiring w;
  w.labels = {{"cm", kRootSymbol}, {"game", kRootSymbol}};
  const std::string last = std::to_string(r.frameCount());
  w.instances.push_back({last, r.endMusic(), ""});
  if (r.switchFrame != 0) w.instances.push_back({std::to_string(r.switchFrame), r.music, ""});
  for (int k = 2; k < r.frameCount(); ++k) {
    w.instances.push_back({std::to_string(k), "textBox", ""});
    Bust::wire(w, std::to_string(k));
  }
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

// What the tutorial replay relies on: the text box on every page frame, one page frame for each page
// of the tutorial's list and one end frame after them, and the AppRoot label of its end. A timeline
// that disagrees with the list stops the game at start naming the list.
platform::Wiring tutorialWiring(const ShellTexts& texts) {
  platform::Wiring w;
  w.labels = {{"game", kRootSymbol}};
  const int pages = static_cast<int>(texts.tutorial.size());
  for (int k = 1; k <= pages; ++k) w.instances.push_back({std::to_string(k), "textBox", ""});
  w.rule = [file = texts.tutorialFile, entry = texts.tutorialEntry, pages](const platform::Symbol& symbol) {
    std::vector<std::string> faults;
    if (symbol.frames != pages + 1)
      faults.push_back(
          TextFile::message(file, entry, "",
                            std::to_string(pages) + " pages, but symbol " + symbol.name + " has " +
                                std::to_string(symbol.frames) +
                                " frames (one a page and the end frame: " + std::to_string(pages + 1) + ")"));
    return faults;
  };
  return w;
}

}  // namespace

void registerEpisodeClasses(platform::ClassRegistry& registry, std::shared_ptr<const EpisodeBook> book,
                            std::shared_ptr<const ShellData> data) {
  for (const EpisodeRecord& r : book->records) {
    registry.bind(
        r.symbol, [book, &r] { return std::make_unique<EpisodeScene>(r); }, episodeWiring(r));
  }
  registry.bind(
      TutorialScene::kSymbol, [data] { return std::make_unique<TutorialScene>(data->texts.tutorial); },
      tutorialWiring(data->texts));
}

}  // namespace game
