// Binds the talk scenes: the book is loaded once, each record generates its scene's timeline for the
// asset library, and every scene symbol is run by the one TalkScene player.
#include "game/talk/TalkClasses.h"

#include <future>
#include <iostream>
#include <memory>

#include "game/boys/AffectionBar.h"
#include "game/boys/VisitScreen.h"
#include "game/episodes/EpisodeSymbols.h"
#include "game/shell/Bust.h"
#include "game/shell/MusicPlayer.h"
#include "game/shell/PressButton.h"
#include "game/shell/TypingTextBox.h"
#include "game/talk/TalkBook.h"
#include "game/talk/TalkScene.h"
#include "game/text/HandOver.h"
#include "game/text/PlaceBook.h"

namespace game {

namespace {

constexpr const char* kRoot = "AppRoot";
// The answer buttons' art (data/assets/talks.json): a silent press, a caption field.
constexpr const char* kAnswerButton = "ボタン_答え";
// The instance name of the rain player.
constexpr const char* kRain = "ame";

// The symbol of the music player that streams a file.
std::string playerOf(const std::string& file) {
  for (const MusicPlayer::Member& m : MusicPlayer::members()) {
    if (m.file == file) return m.symbol;
  }
  return {};
}

// What a scene's code relies on: its labels, its instances on their frames, the root labels it
// leaves for and the main music on the visit screen's label.
platform::Wiring sceneWiring(const TalkRecord& r) {
  const VisitScreen::Member& visit = VisitScreen::members().at(static_cast<size_t>(r.boy - 1));
  platform::Wiring w;
  for (const char* label : {"n1", "b1", "g1", "n2", "b2", "g2", "n3", "b3", "g3", "end"})
    w.labels.push_back({label, ""});
  w.labels.push_back({visit.storyLabel, kRoot});
  w.labels.push_back({"game", kRoot});
  w.labels.push_back({"cm", kRoot});
  w.instances = {{"1", "bar1", ""}, {"1", "textBox", ""}, {visit.label, "bgmc", kRoot}};
  // Every frame shows its page's bust or hides both.
  for (int frame = 1; frame <= r.frameCount(); ++frame) Bust::wire(w, std::to_string(frame));
  if (r.rain) w.instances.push_back({"1", kRain, ""});
  for (int button = 1; button <= 9; ++button) {
    w.instances.push_back(
        {std::to_string(r.choiceFrame((button - 1) / 3 + 1)), "serect" + std::to_string(button) + "Btn", ""});
  }
  return w;
}

// The scenes' shared art: the text box, the answer buttons, the rain player and a full-screen backdrop.
TalkRecord::Art sceneArt() {
  TalkRecord::Art art;
  art.textBoxSymbol = TypingTextBox::members().front().symbol;
  art.buttonSymbol = kAnswerButton;
  art.rainSymbol = playerOf("ame.mp3");
  art.look.hasBox = true;
  art.look.x = -640;
  art.look.y = -960;
  art.look.w = 1920;
  art.look.h = 2880;
  art.look.fill = 0xFFF6F0FA;
  return art;
}

}  // namespace

void generateTalkSymbols(platform::AssetLibrary& library, const Config& config) {
  const std::string dir = config.dataDir + "/talks";
  TalkBook book = HandOver<std::future<TalkBook>>::take(dir, [](const std::string& d) {
                    return std::async(std::launch::deferred, TalkBook::load, d);
                  }).get();  // read ahead by readBooksAhead, else here
  const PlaceBook places = PlaceBook::load(config.dataDir + "/" + kPlacesFile);
  std::vector<std::pair<int, int>> talks;
  for (const TalkScript& script : book.scenes()) talks.emplace_back(script.record.boy, script.record.topic);
  places.checkTalks(talks);
  addStoryWashes(library, places.path());
  TalkRecord::Art art = sceneArt();
  art.textBoxArt = library.find(art.textBoxSymbol);
  for (const TalkScript& script : book.scenes()) {
    const TalkRecord& r = script.record;
    if (const platform::Symbol* existing = library.find(r.symbol)) {
      throw platform::AssetError(existing->file + ": symbol " + r.symbol + ": is generated from " + dir +
                                 "/scenes.txt; remove it from the asset files");
    }
    art.barSymbol = AffectionBar::of(r.boy).symbol;
    // A talk plays over its place of the places table, under the wash of its time of day.
    const Setting& setting = places.talk(r.boy, r.topic)->setting;
    art.look.picture = setting.place.picture;
    platform::Symbol scene = r.timeline(art);
    if (setting.washed()) {
      platform::Placement wash;
      wash.symbol = storyWashSymbol(setting.time);
      wash.frames = platform::FrameSet::range(1, scene.frames);
      wash.depth = -1;  // behind everything the scene places
      wash.file = places.path();
      wash.field = r.key();
      scene.placements.insert(scene.placements.begin(), std::move(wash));
    }
    library.add(std::move(scene));
  }
  HandOver<TalkBook>::keep(dir, std::move(book));  // for registerTalkClasses, which follows
}

void registerTalkClasses(platform::ClassRegistry& registry, const Config& config) {
  auto book =
      std::make_shared<const TalkBook>(HandOver<TalkBook>::take(config.dataDir + "/talks", TalkBook::load));
  HandOver<std::shared_ptr<const TalkBook>>::keep(config.dataDir + "/talks", book);  // for shownTexts
  // Said once a run: which talks still wait for their writer.
  static bool told = false;
  if (!told && book->unwrittenScenes() > 0) {
    told = true;
    std::cerr << config.dataDir << "/talks: " << book->unwrittenScenes() << " talk scenes ("
              << book->unwrittenLines() << " lines) are not written yet and show " << TalkBook::kUnwritten
              << "\n";
  }
  for (const TalkScript& script : book->scenes()) {
    const TalkRecord& r = script.record;
    registry.bind(
        r.symbol, [book, &script] { return std::make_unique<TalkScene>(book, script); }, sceneWiring(r));
  }
  PressButton::bind(registry, kAnswerButton, "");
}

}  // namespace game
