// Binds the album's classes to their symbols in the asset library (data/assets/album.json), each with
// the wiring its code relies on: the album top, the page router, the six pages, the two story
// pagers, the six story menus and the four present menus, with their button art.
#include "game/album/AlbumClasses.h"

#include <memory>
#include <string>

#include "game/album/AlbumPage.h"
#include "game/album/AlbumPageRouter.h"
#include "game/album/AlbumPresentMenu.h"
#include "game/album/AlbumStoryMenu.h"
#include "game/album/AlbumTop.h"
#include "game/album/StoryPager.h"
#include "game/shell/AppRoot.h"
#include "game/shell/HaltingClip.h"
#include "game/shell/PressButton.h"

namespace game {

namespace {

// The album's buttons with a press animation, all silent: the album top plays its click itself and
// the pages and menus play none.
constexpr const char* kButtonArt[] = {"アルバム_もどる", "アルバム_ストーリー", "アルバム_プレゼント",
                                      "アルバム_左", "アルバム_右"};
// Art that holds still until code moves it: the emblems (locked, unlocked) and the pager's indicator.
constexpr const char* kHaltingArt[] = {"アルバム_エンブレム", "アルバム_ページ表示"};

// The album top: its emblems and back button on its set-up frame, and the two root labels it leaves
// for.
platform::Wiring topWiring() {
  platform::Wiring w;
  for (int n = 1; n <= AlbumTop::kEmblems; ++n) w.instances.push_back({"2", "em" + std::to_string(n), ""});
  w.instances.push_back({"2", "backBtn", ""});
  w.labels = {{"plf", kRootSymbol}, {"game", kRootSymbol}};
  return w;
}

// The page router: its six page frames, and the album top for a number with no page.
platform::Wiring routerWiring() {
  platform::Wiring w;
  for (int boy = 1; boy <= AlbumPageRouter::kPages; ++boy)
    w.labels.push_back({AlbumPageRouter::pageLabel(boy), ""});
  w.labels.push_back({"album", kRootSymbol});
  return w;
}

// A page: its views and the buttons of its top view, and the album top its back leads to.
platform::Wiring pageWiring(const AlbumPage::Member& m) {
  platform::Wiring w;
  w.labels = {{"top", ""}, {"album", kRootSymbol}};
  w.instances = {{"top", "backBtn", ""}};
  if (m.menus) {
    w.labels.push_back({"story", ""});
    w.labels.push_back({"present", ""});
    w.instances.push_back({"top", "stoBtn", ""});
    w.instances.push_back({"top", "preBtn", ""});
  }
  return w;
}

// A pager: its two pages, with the indicator and the arrows on both.
platform::Wiring pagerWiring() {
  platform::Wiring w;
  w.labels = {{"sto1", ""}, {"sto2", ""}};
  for (const char* page : {"sto1", "sto2"}) {
    for (const char* name : {"ss", "leftBtn", "rightBtn"}) w.instances.push_back({page, name, ""});
  }
  return w;
}

// A menu: its entries and back button, the main music on "plf" and the router it replays through.
platform::Wiring menuWiring(const std::vector<std::string>& entries, const std::string& routerLabel) {
  platform::Wiring w;
  for (const std::string& entry : entries) w.instances.push_back({"1", entry, ""});
  w.instances.push_back({"1", "backBtn", ""});
  w.instances.push_back({"plf", "bgmc", kRootSymbol});
  w.labels = {{routerLabel, kRootSymbol}};
  return w;
}

}  // namespace

void registerAlbumClasses(platform::ClassRegistry& registry) {
  registry.bind<AlbumTop>(AlbumTop::kSymbol, topWiring());
  registry.bind<AlbumPageRouter>(AlbumPageRouter::kSymbol, routerWiring());
  for (const AlbumPage::Member& m : AlbumPage::members()) {
    registry.bind(
        m.symbol, [&m] { return std::make_unique<AlbumPage>(m); }, pageWiring(m));
  }
  for (const StoryPager::Member& m : StoryPager::members())
    registry.bind<StoryPager>(m.symbol, pagerWiring());
  for (const AlbumStoryMenu::Member& m : AlbumStoryMenu::members()) {
    std::vector<std::string> entries;
    for (int story = m.first; story <= m.last; ++story) entries.push_back(AlbumStoryMenu::entryName(story));
    registry.bind(
        m.symbol, [&m] { return std::make_unique<AlbumStoryMenu>(m); }, menuWiring(entries, m.routerLabel));
  }
  for (const AlbumPresentMenu::Member& m : AlbumPresentMenu::members()) {
    std::vector<std::string> entries;
    for (int present = 1; present <= AlbumPresentMenu::kPresents; ++present)
      entries.push_back(AlbumPresentMenu::entryName(present));
    registry.bind(
        m.symbol, [&m] { return std::make_unique<AlbumPresentMenu>(m); }, menuWiring(entries, m.routerLabel));
  }
  for (const char* art : kButtonArt) PressButton::bind(registry, art, "");
  for (const char* art : kHaltingArt) registry.bind<HaltingClip>(art);
}

}  // namespace game
