// The invariants and the tables of owners they rest on.
#include "monkey/Invariants.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "game/ads/AdvertPlaces.h"
#include "game/album/AlbumPage.h"
#include "game/album/AlbumTop.h"
#include "game/boys/AffectionBar.h"
#include "game/floor/ShopFloor.h"
#include "game/floor/ShopLevel.h"
#include "game/floor/VisitCharges.h"
#include "game/shell/MusicPlayer.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace monkey {

const std::vector<ScreenRow>& screenTable() {
  static const std::vector<ScreenRow> table = {
      {"title", "title screen"},
      {"init", "start-up router (measures the screen)"},
      {"opening", "opening scene with the name entry"},
      {"game", "shop floor"},
      {"cm", "interstitial screen"},
      {"tyut", "tutorial replay"},
      {"album", "album top"},
      {"plf", "album page router"},
      {"k1a", "Boy1's visit screen"},
      {"k2a", "Boy2's visit screen"},
      {"k3a", "Boy3's visit screen"},
      {"k4a", "Boy4's visit screen"},
      {"k1b", "Boy1's present-episode router"},
      {"k2b", "Boy2's present-episode router"},
      {"k3b", "Boy3's present-episode router"},
      {"k4b", "Boy4's present-episode router"},
      {"k1c", "Boy1's level-story router"},
      {"k2c", "Boy2's level-story router"},
      {"k3c", "Boy3's level-story router"},
      {"k4c", "Boy4's level-story router"},
  };
  return table;
}

const std::vector<MusicRow>& musicTable() {
  static const std::vector<MusicRow> table = {
      {"op.mp3", "opbgm", {"title"}, "the title music: AppRoot places opbgm on \"title\" only"},
      {"bgm1.mp3",
       "bgmc",
       {"init", "opening", "game", "cm", "tyut", "album", "plf", "k1a", "k2a", "k3a", "k4a"},
       "the main music: AppRoot's one bgmc placement spans these labels and no router of an episode "
       "(every episode's start sends bgmc to its stop frame)"},
      {"bgm13.mp3", "bgmc3", {"game"}, "the rush music: AppRoot places bgmc3 on \"game\" only"},
      {"bgm10.mp3",
       "bgm",
       {"k1b", "k2b", "k3b", "k4b", "k1c", "k2c", "k3c", "k4c"},
       "the story music: every episode places its bgm from frame 1, and episodes stand on the routers only"},
      {"bgm8.mp3",
       "bgm8",
       {"k1c"},
       "Boy1's level story 7 plays bgm8 in place of bgm (his level-story router)"},
      {"bgm12.mp3",
       "bgm12",
       {"k2c"},
       "Boy2's level story 6 plays bgm12 from its frame 5 (his level-story router)"},
      {"ame.mp3",
       "ame",
       {"k2a", "k3a"},
       "the rain: only Boy2's topic 5 and Boy3's topic 1 place it, and talks stand on their boy's visit "
       "screen"},
  };
  return table;
}

const std::vector<WebRow>& webTable() {
  static const std::vector<WebRow> table = {
      {"shop floor banner",
       {"velkorn/ad.html", "velkorn/ad2.html"},
       {"game"},
       "the floor loads its banner on entry and disposes of it in Reset, on every way off the floor"},
      {"icon advert", {"velkorn/ad9.html"}, {"game"}, "the floor's icon advert shows it on its frame 1"},
      {"interstitial panel", {"velkorn/ad7.html"}, {"game"}, "AppRoot's cm1 shows it on its open frame 2"},
      {"launch interstitial", {"velkorn/cm1.html"}, {"game"}, "the floor's launch panel shows it on frame 3"},
      {"interstitial screen", {"velkorn/ad7.html"}, {"cm"}, "the screen on \"cm\" shows it on entry"},
      {"album top banner", {"velkorn/ad.html", "velkorn/ad2.html"}, {"album"}, "the album top's banner"},
      {"album page banner", {"quarn/ad.html", "quarn/ad2.html"}, {"plf"}, "an album page's banner"},
  };
  return table;
}

const std::vector<BoyRow>& boyTable() {
  static const std::vector<BoyRow> table = {
      {1, "k1lev", "k1exp", {60, 120, 180, 240, 300, 360, 420}},
      {2, "k2lev", "k2exp", {60, 120, 180, 240, 300, 360, 420}},
      {3, "k3lev", "k3exp", {100, 160, 220, 280, 340}},
      {4, "k4lev", "k4exp", {100, 160, 220, 280, 340}},
  };
  return table;
}

namespace {

// The web-view owner of a clip by the table's names, with its advert; nullopt for a clip that owns
// none.
struct OwnedAdvert {
  const WebRow* row;
  const game::WebAdvert* advert;
};

// The table row of an owner name.
const WebRow* webRow(std::string_view owner) {
  for (const WebRow& row : webTable()) {
    if (row.owner == owner) return &row;
  }
  return nullptr;
}

// The advert a clip owns, if it is one of the table's owners.
std::optional<OwnedAdvert> ownedAdvert(const platform::Clip& clip) {
  if (auto* floor = dynamic_cast<const game::ShopFloor*>(&clip))
    return OwnedAdvert{webRow("shop floor banner"), &floor->banner()};
  if (auto* icon = dynamic_cast<const game::IconAd*>(&clip))
    return OwnedAdvert{webRow("icon advert"), &icon->swv};
  if (auto* panel = dynamic_cast<const game::InterstitialPanel*>(&clip)) {
    const bool launch = clip.symbol().name == "シンボル22_59";
    return OwnedAdvert{webRow(launch ? "launch interstitial" : "interstitial panel"), &panel->swv};
  }
  if (auto* screen = dynamic_cast<const game::InterstitialScreen*>(&clip))
    return OwnedAdvert{webRow("interstitial screen"), &screen->swv};
  if (auto* top = dynamic_cast<const game::AlbumTop*>(&clip))
    return OwnedAdvert{webRow("album top banner"), &top->banner()};
  if (auto* page = dynamic_cast<const game::AlbumPage*>(&clip))
    return OwnedAdvert{webRow("album page banner"), &page->banner()};
  return std::nullopt;
}

// Calls visit on every clip of the tree under clip (inclusive), shown or not.
void everyClip(const platform::Clip& clip, const std::function<void(const platform::Clip&)>& visit) {
  visit(clip);
  for (int i = 0; i < clip.numChildren(); ++i) {
    const platform::Clip* child = clip.childAt(i);
    if (child != nullptr && !child->discarded()) everyClip(*child, visit);
  }
}

// "FOLDER/PAGE" of an advert address (".../ad/DEVICE/FOLDER/PAGE?MS").
std::string pageOf(const std::string& url) {
  const std::string path = url.substr(0, url.find('?'));
  const size_t last = path.rfind('/');
  if (last == std::string::npos || last == 0) return path;
  const size_t before = path.rfind('/', last - 1);
  return before == std::string::npos ? path : path.substr(before + 1);
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

Failure invariant(const std::string& name, const std::string& message) {
  return Failure{"invariant", name, name + ": " + message};
}

// The store's part: coins, charges, shops, the floor's crowd and the boys.
std::optional<Failure> checkStore(platform::Store& store) {
  const auto number = [&](const char* key) { return store.getInt(key); };
  if (store.has("coin") && (number("coin") < 0 || number("coin") > game::ShopFloor::kMaxCoins)) {
    return invariant("coin", "the balance is " + std::to_string(number("coin")) + ", outside 0.." +
                                 std::to_string(game::ShopFloor::kMaxCoins));
  }
  if (store.has("kpkp") && (number("kpkp") < 0 || number("kpkp") > game::VisitCharges::kMax)) {
    return invariant("kpkp", "the visit charges are " + std::to_string(number("kpkp")) + ", outside 0..3");
  }
  if (store.has("car") && (number("car") < 0 || number("car") > 3)) {
    return invariant("car", "the shop in use is " + std::to_string(number("car")) + ", outside 0..3");
  }
  for (const char* key : {"car1lev", "car2lev", "car3lev"}) {
    if (store.has(key) && (number(key) < 0 || number(key) > 3)) {
      return invariant("shop level",
                       std::string(key) + " is " + std::to_string(number(key)) + ", outside 0..3");
    }
  }
  if (store.has("num")) {
    // The crowd: a customer arrives while the floor holds at most its cap (so up to cap + 1 of
    // them), and a visiting boy may stand there too. A crowd gathered under a larger shop stays on
    // the floor when the player switches to a smaller one (the next entry opens at the smaller cap),
    // so the bound is the cap of the largest shop owned.
    int cap = game::ShopLevel::cap(1);
    for (int car = 1; car <= 3; ++car) {
      const int64_t level = store.getInt(game::ShopLevel::shop(car)->levelKey);
      if (level >= 1)
        cap = std::max(cap, game::ShopLevel::cap(static_cast<int>(std::min<int64_t>(level, 3))));
    }
    if (number("num") < 0 || number("num") > cap + 2) {
      return invariant("num", "the floor saved " + std::to_string(number("num")) +
                                  " actors; the cap of the " + "largest shop owned is " +
                                  std::to_string(cap) + " (at most " + std::to_string(cap + 2) +
                                  " with the one over the cap and a boy)");
    }
  }
  for (const BoyRow& boy : boyTable()) {
    const int64_t level = store.getInt(boy.levelKey);
    const int64_t points = store.getInt(boy.pointsKey);
    const std::string who = "Boy" + std::to_string(boy.boy);
    if (level < 0 || level > boy.cap()) {
      return invariant("boy level", who + "'s level " + boy.levelKey + " = " + std::to_string(level) +
                                        ", outside 0.." + std::to_string(boy.cap()));
    }
    // Points are what remains toward the next level's need; at the cap, what remained of the award
    // that reached it (less than that level's own need); a boy never met has none.
    const int64_t most = level == 0          ? 0
                         : level < boy.cap() ? boy.needs[static_cast<size_t>(level - 1)] - 1
                                             : boy.needs[static_cast<size_t>(boy.cap() - 2)] - 1;
    if (points < 0 || points > most) {
      return invariant("boy points", who + "'s points " + boy.pointsKey + " = " + std::to_string(points) +
                                         " at level " + std::to_string(level) + ", outside 0.." +
                                         std::to_string(most));
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> checkTables(frontend::HeadlessApp& app) {
  std::vector<std::string> problems;
  // AppRoot's labels.
  std::set<std::string> table, game;
  for (const ScreenRow& row : screenTable()) table.insert(row.label);
  for (const auto& [label, frame] : app.root().symbol().labels) game.insert(label);
  for (const std::string& label : game) {
    if (!table.contains(label))
      problems.push_back("AppRoot has a label \"" + label + "\" the screen table lacks");
  }
  for (const std::string& label : table) {
    if (!game.contains(label))
      problems.push_back("the screen table has a label \"" + label + "\" AppRoot lacks");
  }
  // The music players.
  for (const game::MusicPlayer::Member& m : game::MusicPlayer::members()) {
    const auto row = std::find_if(musicTable().begin(), musicTable().end(),
                                  [&](const MusicRow& r) { return r.file == m.file; });
    if (row == musicTable().end()) {
      problems.push_back("the music table lacks the game's player of " + m.file);
    } else if (row->player != m.instance) {
      problems.push_back("the music table names " + std::string(row->player) + " for " + m.file +
                         "; the game's player is " + m.instance);
    }
  }
  if (musicTable().size() != game::MusicPlayer::members().size())
    problems.push_back("the music table lists another number of players than the game");
  // The boys' levels.
  for (const BoyRow& boy : boyTable()) {
    const game::AffectionBar::Member& bar = game::AffectionBar::of(boy.boy);
    if (bar.levelKey != boy.levelKey || bar.pointsKey != boy.pointsKey || bar.needs != boy.needs) {
      problems.push_back("the boy table's row of Boy" + std::to_string(boy.boy) + " differs from his bar");
    }
  }
  return problems;
}

void Invariants::relaunched() {
  musicFrom_ = 0;
  webFrom_ = 1;
  titleSeen_ = false;
}

std::optional<Failure> Invariants::check(frontend::HeadlessApp& app) {
  if (auto f = checkStore(app.store())) return f;

  // AppRoot stands on one of its screens' labels, halted on the labelled frame (after the frames
  // before the title, which play through once at launch).
  platform::Clip& root = app.root();
  const std::string label = root.currentLabel();
  const bool known = std::any_of(screenTable().begin(), screenTable().end(),
                                 [&](const ScreenRow& r) { return label == r.label; });
  if (label == "title") titleSeen_ = true;
  if (titleSeen_ && (!known || root.currentFrame() != root.symbol().frameOf(label))) {
    return invariant("label", "AppRoot shows frame " + std::to_string(root.currentFrame()) + " (label \"" +
                                  label + "\"), not one of its screens' labelled frames");
  }

  // Music: every stream playing has a player on the stage that plays it, on a label where that
  // player stands.
  const std::vector<frontend::MusicRecord>& music = app.sound().music();
  while (musicFrom_ < music.size() && !music[musicFrom_].playing()) ++musicFrom_;
  std::map<std::string, int> streams;
  for (size_t i = musicFrom_; i < music.size(); ++i) {
    if (music[i].playing()) ++streams[music[i].file];
  }
  if (!streams.empty()) {
    std::map<std::string, int> players;
    everyClip(root, [&](const platform::Clip& clip) {
      if (auto* player = dynamic_cast<const game::MusicPlayer*>(&clip);
          player != nullptr && player->playingNow())
        ++players[player->file()];
    });
    for (const auto& [file, count] : streams) {
      const auto row = std::find_if(musicTable().begin(), musicTable().end(),
                                    [&, playing = file](const MusicRow& r) { return playing == r.file; });
      if (row == musicTable().end()) return invariant("music", file + " plays, and no player streams it");
      if (!contains(row->labels, label)) {
        return invariant("music", file + " plays on \"" + label + "\", where its player " + row->player +
                                      " never stands (" + row->reason + ")");
      }
      if (count > players[file]) {
        return invariant("music", std::to_string(count) + " stream(s) of " + file + " play and " +
                                      std::to_string(players[file]) + " player(s) on the stage own one");
      }
    }
  }

  // Web views: every view alive belongs to an advert of a screen on the stage, on that screen's label.
  // A view is its advert's by the address it loaded; one whose page moved on to another address
  // before its first load completed (the advert lets such a navigation through) belongs to one of
  // the adverts left once every other view has found its own.
  frontend::HeadlessWebViews& web = app.web();
  while (webFrom_ <= web.count() && web.view(webFrom_)->disposed) ++webFrom_;
  std::vector<const frontend::WebViewRecord*> live;
  for (int id = webFrom_; id <= web.count(); ++id) {
    if (!web.view(id)->disposed) live.push_back(web.view(id));
  }
  if (!live.empty()) {
    std::vector<OwnedAdvert> owners;
    everyClip(root, [&](const platform::Clip& clip) {
      if (auto owned = ownedAdvert(clip); owned && owned->advert->live()) owners.push_back(*owned);
    });
    for (bool moved : {false, true}) {
      for (const frontend::WebViewRecord* view : live) {
        if (view->navigations.empty() == moved) continue;
        auto owner = std::find_if(owners.begin(), owners.end(), [&](const OwnedAdvert& o) {
          return moved || o.advert->url() == view->url;
        });
        const std::string what = "web view " + std::to_string(view->id) + " (" + pageOf(view->url) + ")";
        if (owner == owners.end()) {
          return invariant(
              "web", what + " is alive on \"" + label + "\" and no advert of a screen on the stage owns it");
        }
        if (!contains(owner->row->labels, label) ||
            (!moved && !contains(owner->row->pages, pageOf(view->url)))) {
          return invariant("web", what + " of the " + owner->row->owner + " is alive on \"" + label + "\" (" +
                                      owner->row->reason + ")");
        }
        owners.erase(owner);
      }
    }
  }

  // The system browser: the game hands it web addresses only (it drops every other scheme itself).
  const std::vector<std::string>& refused = app.browser().refused();
  if (!refused.empty()) {
    return invariant("browser", "the game asked the system browser to open \"" + refused.front() +
                                    "\", which is no web address");
  }
  return std::nullopt;
}

}  // namespace monkey
