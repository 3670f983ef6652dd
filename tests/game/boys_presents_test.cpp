// Present shops, offers and badges: the state of every present over level, bought key and coins; the
// confirmation with buy and cancel; several confirmations at once; the purchase road and what is
// stored before AppRoot moves to the present label.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "boys_harness.h"
#include "game/boys/PresentOffer.h"
#include "game/boys/PresentShop.h"
#include "game/shell/MusicPlayer.h"
#include "platform/Assets.h"

namespace {

using boys_test::BoysGame;
using game::PresentOffer;
using game::PresentShop;

// The price list as the design gives it, written out here rather than read from the game's own table,
// so a wrong price, gate, key or label in the game's table fails these tests.
struct Listed {
  // The pair identifies a row: listedPrice and row look presents up by it. In the list below boys
  // run from 1 to 4 and presents from 1 to 5.
  int boy, present;
  const char* symbol;
  // The gate is the lowest level at which the present can be chosen: with gate 2, level 1 is
  // Locked and level 2 Available. The price is in coins.
  int gate, price;
  // Store key of the bool that a purchase sets to true.
  const char* boughtKey;
  const char* label;
};
// Every boy's gates run 2, 3, 4, 5, 5, so a visit at level 5 opens all of his presents. Prices
// follow no such pattern and have to be kept row by row.
constexpr Listed kPriceList[] = {
    {1, 1, "シンボル1093_160", 2, 1000, "k1p1", "k1b"}, {1, 2, "シンボル1094_158", 3, 200, "k1p2", "k1b"},
    {1, 3, "シンボル1095_156", 4, 1500, "k1p3", "k1b"}, {1, 4, "シンボル1096_155", 5, 600, "k1p4", "k1b"},
    {1, 5, "シンボル1097_152", 5, 2000, "k1p5", "k1b"}, {2, 1, "シンボル1231_176", 2, 1200, "k2p1", "k2b"},
    {2, 2, "シンボル1232_175", 3, 600, "k2p2", "k2b"},  {2, 3, "シンボル1233_174", 4, 2000, "k2p3", "k2b"},
    {2, 4, "シンボル1234_173", 5, 2000, "k2p4", "k2b"}, {2, 5, "シンボル1235_172", 5, 600, "k2p5", "k2b"},
    {3, 1, "シンボル1236_192", 2, 100, "k3p1", "k3b"},  {3, 2, "シンボル1237_191", 3, 150, "k3p2", "k3b"},
    {3, 3, "シンボル1238_190", 4, 1000, "k3p3", "k3b"}, {3, 4, "シンボル1239_189", 5, 2000, "k3p4", "k3b"},
    {3, 5, "シンボル1240_188", 5, 800, "k3p5", "k3b"},  {4, 1, "シンボル1241_207", 2, 1000, "k4p1", "k4b"},
    {4, 2, "シンボル1242_206", 3, 500, "k4p2", "k4b"},  {4, 3, "シンボル1243_205", 4, 1000, "k4p3", "k4b"},
    {4, 4, "シンボル1244_204", 5, 800, "k4p4", "k4b"},  {4, 5, "シンボル1245_203", 5, 1500, "k4p5", "k4b"},
};

// The listed price of a boy's present.
int64_t listedPrice(int boy, int present) {
  for (const Listed& l : kPriceList) {
    if (l.boy == boy && l.present == present) return l.price;
  }
  // Throwing makes a mistyped boy or present fail the test, where a default of 0 would pass as a
  // price.
  throw std::logic_error("no listed present");
}

// The offer row of a boy's present in the game's table.
const PresentOffer::Member& row(int boy, int present) {
  for (const PresentOffer::Member& m : PresentOffer::members()) {
    if (m.boy == boy && m.present == present) return m;
  }
  throw std::logic_error("no offer");
}

// A visit of a boy at a level, with his present shop open.
struct ShopVisit {
  BoysGame g;

  // Needs enter() to have run first. Gives nullptr when the shop button takes no tap, so callers
  // assert on the result; the frame after the tap lets the shop move to its open state.
  PresentShop* open(int boy, int64_t level) {
    g.visitBoy(boy, level, 3);
    if (!g.game.tap("bato")) return nullptr;
    g.game.frames(1);
    return shop();
  }
  PresentShop* shop() { return g.visit() ? g.visit()->childAs<PresentShop>("shop") : nullptr; }
  // Looked up afresh on each call, and nullptr while the shop is closed, since the offers are its
  // children only while it is open.
  PresentOffer* offer(int present) {
    return shop() ? shop()->childAs<PresentOffer>(PresentShop::offerName(present)) : nullptr;
  }
  // The badge beside an offer's present button; nullptr when it shows none.
  game::PresentBadge* badge(int present) {
    PresentOffer* o = offer(present);
    for (int i = 0; o != nullptr && i < o->numChildren(); ++i) {
      // The badge is found by its type because its symbol differs with the gate; the first one
      // found is returned.
      if (auto* b = dynamic_cast<game::PresentBadge*>(o->childAt(i))) return b;
    }
    return nullptr;
  }
  // Taps a button of one offer.
  bool tap(int present, const std::string& button) {
    return g.game.tap("shop." + PresentShop::offerName(present) + "." + button);
  }
  // How many times an event sound has played.
  int played(const std::string& sound) {
    // The count covers everything in the effects log so far, so a test that wants the sound of one
    // tap takes the count before it and compares the difference.
    const auto& effects = g.game.sound().effects();
    return static_cast<int>(
        std::count_if(effects.begin(), effects.end(), [&](const auto& e) { return e.name == sound; }));
  }
};

TEST(BoysPresents, TheGamesTableIsThePriceList) {
  // Equal sizes together with a successful lookup of every listed pair mean that the game's table
  // has no extra row either.
  ASSERT_EQ(PresentOffer::members().size(), std::size(kPriceList));
  for (const Listed& l : kPriceList) {
    SCOPED_TRACE(std::string(l.boughtKey));
    const PresentOffer::Member& m = row(l.boy, l.present);
    EXPECT_EQ(m.symbol, l.symbol);
    EXPECT_EQ(m.gate, l.gate);
    EXPECT_EQ(m.price, l.price);
    EXPECT_EQ(m.boughtKey, l.boughtKey);
    // Level key and visit label are derived from the boy's number, so Boy3 must have k3lev and
    // k3a.
    EXPECT_EQ(m.levelKey, "k" + std::to_string(l.boy) + "lev");
    EXPECT_EQ(m.label, l.label);
    EXPECT_EQ(m.visitLabel, "k" + std::to_string(l.boy) + "a");
  }
}

// Each case is checked twice: first the bare rule through stateOf, then the real shop on a save
// holding the same level, key and coins.
TEST(BoysPresents, EachPresentsStateFollowsLevelAndBoughtKeyAndNeverTheCoins) {
  struct Case {
    int boy, present;
    int64_t level;
    bool bought;
    int64_t coins;
    PresentOffer::State state;
    int badgeFrame;
  };
  using S = PresentOffer::State;
  // Coins are set against the expected state on purpose: Boy1's present 1 (gate 2) is Available at
  // level 2 with 0 coins, while Boy4's present 4 (gate 5) stays Locked at level 4 with 99999.
  const Case cases[] = {
      {1, 1, 1, false, 99999, S::Locked, 1}, {1, 1, 2, false, 0, S::Available, 2},
      {1, 1, 7, true, 99999, S::Bought, 3},  {2, 2, 2, false, 99999, S::Locked, 1},
      {2, 2, 3, false, 0, S::Available, 2},  {2, 3, 3, false, 5000, S::Locked, 1},
      {3, 3, 4, false, 0, S::Available, 2},  {3, 3, 5, true, 0, S::Bought, 3},
      {4, 4, 4, false, 99999, S::Locked, 1}, {4, 4, 5, false, 0, S::Available, 2},
      {4, 5, 5, false, 0, S::Available, 2},  {3, 5, 5, true, 100, S::Bought, 3},
      {1, 5, 0, false, 99999, S::Locked, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.boy) + "p" + std::to_string(c.present) + " lev " + std::to_string(c.level));
    const PresentOffer::Member& m = row(c.boy, c.present);
    EXPECT_EQ(PresentOffer::stateOf(m, c.level, c.bought), c.state);
    // A fresh game for each case keeps bought keys and coins of one case out of the next.
    ShopVisit v;
    // The extra keys are written after the new-game values and before the flush, so they override
    // what a new game stores.
    v.g.enter([&](platform::Store& s) {
      s.setInt("coin", c.coins);
      s.setBool(m.boughtKey, c.bought);
    });
    ASSERT_NE(v.open(c.boy, c.level), nullptr);
    PresentOffer* offer = v.offer(c.present);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->currentFrame(), 1);
    platform::Clip* button = offer->child("p1Btn");
    const bool armed = c.state == S::Available;
    EXPECT_EQ(button->hasTouch(platform::TouchType::Tap), armed);
    EXPECT_DOUBLE_EQ(button->alpha, armed ? 1.0 : 0.3);
    ASSERT_NE(v.badge(c.present), nullptr);
    EXPECT_EQ(v.badge(c.present)->currentFrame(), c.badgeFrame);
    // The expected amount comes from the list above, not from m.price, so a wrong price in the
    // game's table shows up here too.
    EXPECT_EQ(v.g.text(offer, "priceText"),
              PresentOffer::priceCaption(static_cast<int>(listedPrice(c.boy, c.present))));
    // A dimmed present takes no tap.
    if (!armed) {
      // The result of the tap is left unchecked; what counts is that the offer stays on frame 1
      // and opens no confirmation.
      v.tap(c.present, "p1Btn");
      v.g.game.frames(1);
      EXPECT_EQ(offer->currentFrame(), 1);
    }
  }
}

// Reads the asset library directly, without booting a game, and joins three sources: the offer
// table, the badge table and the placements inside each offer's symbol.
TEST(BoysPresents, EveryOfferHoldsTheBadgeOfItsGateAndAReadableCaption) {
  const platform::AssetLibrary assets = testing_support::gameLibrary();
  std::set<std::string> captions;
  for (const PresentOffer::Member& m : PresentOffer::members()) {
    SCOPED_TRACE(m.symbol);
    const platform::Symbol* offer = assets.find(m.symbol);
    ASSERT_NE(offer, nullptr);
    std::string badge, button;
    for (const platform::Placement& p : offer->placements) {
      if (p.name == "p1Btn") button = p.symbol;
      for (const game::PresentBadge::Member& b : game::PresentBadge::members()) {
        if (p.symbol == b.symbol) {
          // Runs only for placements whose symbol is a known badge; a gate 4 offer that holds the
          // gate 3 badge fails here.
          EXPECT_EQ(b.threshold, m.gate);
          badge = b.symbol;
        }
      }
    }
    // Without this check an offer holding no badge at all would pass, because the threshold
    // comparison would not have run.
    EXPECT_FALSE(badge.empty());
    ASSERT_NE(assets.find(button), nullptr);
    const std::string caption = assets.find(button)->look.caption;
    EXPECT_FALSE(caption.empty());
    captions.insert(caption);
  }
  // The set drops duplicates, so two presents sharing a caption make it smaller than the table.
  EXPECT_EQ(captions.size(), PresentOffer::members().size());  // one name a present
}

// Works on a temporary copy of the game's data, breaks one placement in it and boots a game on
// that copy.
TEST(BoysPresents, AnOfferWithoutTheBadgeOfItsGateStopsTheStartNamingIt) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's copy.
  const fs::path dir = fs::temp_directory_path() / ("kc-presents-" + std::to_string(getpid()));
  // A leftover directory has to go first, since the recursive copy below fails on files that
  // already exist.
  fs::remove_all(dir);
  fs::copy(KC_DATA_DIR, dir, fs::copy_options::recursive);
  const fs::path file = dir / "assets" / "presents.json";
  nlohmann::json doc;
  {
    std::ifstream in(file);
    // The last two arguments let parse errors throw and let the file contain comments. The
    // enclosing block closes the input before the same file is rewritten.
    doc = nlohmann::json::parse(in, nullptr, true, true);
  }
  // Boy2's present 3 (gate 4) is given the badge of gate 3.
  for (nlohmann::json& placement : doc["symbols"][row(2, 3).symbol]["placements"]) {
    if (placement["symbol"] == "シンボル1253_157") placement["symbol"] = "シンボル1212_159";
  }
  // The temporary stream is closed at the end of this statement, so the whole document is on disk
  // before the harness reads it.
  std::ofstream(file) << doc.dump(1);
  testing_support::HarnessOptions options;
  options.dataDir = dir.string();
  std::string message;
  try {
    // The constructor is expected to throw. If it does not, the message stays empty and both
    // searches below fail.
    testing_support::GameHarness game(options);
  } catch (const std::exception& e) {
    message = e.what();
  }
  fs::remove_all(dir);
  EXPECT_NE(message.find(row(2, 3).symbol), std::string::npos) << message;
  // The message must name the badge that was taken away, the one the gate calls for, as well as
  // the offer.
  EXPECT_NE(message.find("シンボル1253_157"), std::string::npos) << message;
}

TEST(BoysPresents, AnExactBalanceBuysThePresentAndTheRoadReachesItsEpisode) {
  ShopVisit v;
  // The balance equals the price of 1000, which separates "at least the price" from "more than the
  // price" and leaves exactly 0.
  v.g.enter([&](platform::Store& s) { s.setInt("coin", listedPrice(1, 1)); });
  ASSERT_NE(v.open(1, 2), nullptr);
  // Raised beforehand so that the check after the purchase proves it was lowered, not merely never
  // set.
  v.g.app().aflag = true;
  ASSERT_TRUE(v.tap(1, "p1Btn"));
  v.g.game.frames(1);
  EXPECT_EQ(v.offer(1)->currentFrame(), 2);
  const int tya = v.played("tyaSE");
  ASSERT_TRUE(v.tap(1, "buyBtn"));
  EXPECT_EQ(v.played("tyaSE"), tya + 1);
  // No frame runs between the tap and this check: the move to the present label happens within the
  // tap itself.
  EXPECT_EQ(v.g.game.label(), "k1b");
  EXPECT_EQ(v.g.store().getInt("coin"), 0);
  EXPECT_TRUE(v.g.store().getBool("k1p1"));
  EXPECT_EQ(v.g.app().pflag, 1);
  EXPECT_FALSE(v.g.app().aflag);
  v.g.game.frames(2);
  ASSERT_NE(v.g.presentRouter(), nullptr);
  EXPECT_EQ(v.g.presentRouter()->currentLabel(), "ep1");
  // The next visit shows it bought.
  v.g.go("game");
  ASSERT_NE(v.open(1, 2), nullptr);
  EXPECT_FALSE(v.offer(1)->child("p1Btn")->hasTouch(platform::TouchType::Tap));
  EXPECT_EQ(v.badge(1)->currentFrame(), 3);
}

// What the probes saw of a purchase as AppRoot left the visit screen for the present label.
struct Seen {
  // Every default differs from the value the test expects, so a probe that is not reached cannot
  // pass by accident.
  bool entered = false;
  int64_t coin = -1;
  bool bought = false;
  bool musicPlaying = true;
  int musicFrameAtLeave = 0;  // the main music player's frame as the visit screen's label was left
  int pflag = 0;
  bool aflag = true;
};

// A present router that writes down, as AppRoot enters the present label, what the save file
// holds, whether the main music still plays, and the flags.
class ProbeRouter : public platform::Clip {
 public:
  ProbeRouter(std::shared_ptr<Seen> seen, testing_support::GameHarness* game, std::string key)
      : seen_(std::move(seen)), game_(game), key_(std::move(key)) {
    frameScript(1, [this] {
      stop();
      // A second hub on the save path reads what is in the file. The game's own store would also
      // show values that had been set but not yet flushed.
      auto hub = platform::StoreHub::forFile(game_->savePath());
      platform::Store& file = hub->open(game_->stage().services().appId);
      seen_->entered = true;
      seen_->coin = file.getInt("coin");
      seen_->bought = file.getBool(key_);
      const auto playing = game_->sound().playing();
      seen_->musicPlaying = std::find(playing.begin(), playing.end(), "bgm1.mp3") != playing.end();
      game::AppRoot& root = game::AppRoot::of(*this);
      seen_->pflag = root.pflag;
      seen_->aflag = root.aflag;
    });
  }

 private:
  std::shared_ptr<Seen> seen_;
  // Not owned: the harness holds the game this clip lives in and has to outlive it.
  testing_support::GameHarness* game_;
  std::string key_;
};

// The main music player, writing down the frame it was on when AppRoot left the label that shows it.
class ProbeMusic : public game::MusicPlayer {
 public:
  ProbeMusic(const Member& member, std::shared_ptr<Seen> seen)
      : MusicPlayer(member), seen_(std::move(seen)) {}

 protected:
  void onDiscarded() override {
    // Later discards overwrite earlier ones until the router has entered, so the value kept is
    // from the last discard before the present label. If the music were discarded only after the
    // router's script, the frame would stay 0 and the test would fail.
    if (!seen_->entered) seen_->musicFrameAtLeave = currentFrame();
    MusicPlayer::onDiscarded();
  }

 private:
  std::shared_ptr<Seen> seen_;
};

TEST(BoysPresents, ThePurchaseStoresAndStopsTheMusicBeforeAppRootMoves) {
  for (int boy = 1; boy <= 4; ++boy) {
    SCOPED_TRACE(boy);
    // Present 3 has gate 4 for every boy and costs 1500, 2000, 1000 and 1000, so the 2500 coins
    // below suffice each time.
    const PresentOffer::Member& m = row(boy, 3);
    auto seen = std::make_shared<Seen>();
    // A slot for the harness pointer: the bindings are made before the harness exists, so the
    // router's factory reads the slot when it creates the clip, by which time it has been filled.
    auto game = std::make_shared<testing_support::GameHarness*>(nullptr);
    testing_support::HarnessOptions options;
    const std::string router = "シンボル424_261_k" + std::to_string(boy) + "b";
    // The harness's own bindings are captured and run first; the probes are then bound to the
    // router's and the music player's symbols on top of them.
    options.game.bindClasses = [bind = options.game.bindClasses, seen, game, router, key = m.boughtKey](
                                   platform::ClassRegistry& registry, const frontend::GameConfig& config) {
      bind(registry, config);
      registry.bind(router, [seen, game, key] { return std::make_unique<ProbeRouter>(seen, *game, key); });
      for (const game::MusicPlayer::Member& music : game::MusicPlayer::members()) {
        if (music.instance != "bgmc") continue;
        // The row is captured by reference, so the table behind members() has to last as long as
        // the registry.
        registry.bind(music.symbol, [&music, seen] { return std::make_unique<ProbeMusic>(music, seen); });
      }
    };
    BoysGame g(options);
    *game = &g.game;
    g.enter([&](platform::Store& s) { s.setInt("coin", 2500); });
    g.visitBoy(boy, m.gate, 3);
    ASSERT_TRUE(g.game.tap("bato"));
    g.game.frames(1);
    g.app().aflag = true;
    ASSERT_TRUE(g.game.tap("shop.p3.p1Btn"));
    g.game.frames(1);
    ASSERT_TRUE(g.game.tap("shop.p3.buyBtn"));
    EXPECT_EQ(g.game.label(), m.label);
    // Asserted straight after the tap, with no frame run, so the router's first script must
    // already have run. The values below are meaningless without it.
    ASSERT_TRUE(seen->entered);
    // For Boy1 this is 2500 - 1500 = 1000, read from the file at the moment the label was entered.
    EXPECT_EQ(seen->coin, 2500 - listedPrice(boy, 3));
    EXPECT_TRUE(seen->bought);
    EXPECT_FALSE(seen->musicPlaying);
    EXPECT_EQ(seen->musicFrameAtLeave, 2);  // stopped by the purchase, not only by leaving
    EXPECT_EQ(seen->pflag, 3);
    EXPECT_FALSE(seen->aflag);
  }
}

TEST(BoysPresents, OneCoinShortSoundsEachPressAndStoresNothing) {
  ShopVisit v;
  // 1199 coins against a price of 1200.
  v.g.enter([&](platform::Store& s) { s.setInt("coin", listedPrice(2, 1) - 1); });
  ASSERT_NE(v.open(2, 2), nullptr);
  ASSERT_TRUE(v.tap(1, "p1Btn"));
  v.g.game.frames(1);
  const int bu = v.played("buSE");
  // Repeated presses show that a refused purchase leaves the button armed and sounds once for each
  // press, not just the first time.
  for (int press = 1; press <= 3; ++press) {
    ASSERT_TRUE(v.tap(1, "buyBtn"));
    v.g.game.frames(1);
    EXPECT_EQ(v.played("buSE"), bu + press);
  }
  EXPECT_EQ(v.played("tyaSE"), 0);
  EXPECT_EQ(v.g.game.label(), "k2a");
  EXPECT_EQ(v.offer(1)->currentFrame(), 2);
  EXPECT_TRUE(v.offer(1)->child("buyBtn")->hasTouch(platform::TouchType::Tap));
  EXPECT_TRUE(v.offer(1)->child("cancelBtn")->hasTouch(platform::TouchType::Tap));
  EXPECT_EQ(v.g.store().getInt("coin"), listedPrice(2, 1) - 1);
  // Asks for the key itself, since a key stored as false would pass a getBool check although
  // something had been written.
  EXPECT_FALSE(v.g.store().has("k2p1"));
  EXPECT_EQ(v.g.app().pflag, 0);
}

TEST(BoysPresents, CancelShowsThePresentArmedAgain) {
  ShopVisit v;
  v.g.enter([&](platform::Store& s) { s.setInt("coin", 5000); });
  // Boy3 at level 3 just meets the gate of his present 2.
  ASSERT_NE(v.open(3, 3), nullptr);
  ASSERT_TRUE(v.tap(2, "p1Btn"));
  v.g.game.frames(1);
  ASSERT_TRUE(v.tap(2, "cancelBtn"));
  v.g.game.frames(1);
  PresentOffer* offer = v.offer(2);
  EXPECT_EQ(offer->currentFrame(), 1);
  EXPECT_TRUE(offer->child("p1Btn")->hasTouch(platform::TouchType::Tap));
  EXPECT_EQ(v.badge(2)->currentFrame(), 2);
  EXPECT_EQ(v.g.store().getInt("coin"), 5000);
  // And it can be chosen again.
  ASSERT_TRUE(v.tap(2, "p1Btn"));
  v.g.game.frames(1);
  EXPECT_EQ(offer->currentFrame(), 2);
}

TEST(BoysPresents, SeveralConfirmationsOpenAtOnceBuyOnlyThePresentPressed) {
  ShopVisit v;
  // The three confirmations opened below cost 1000 + 500 + 1500 = 3000, exactly the balance. A
  // purchase that took all of them would therefore succeed and leave 0, where buying present 2
  // alone leaves 2500.
  v.g.enter([&](platform::Store& s) { s.setInt("coin", 3000); });
  ASSERT_NE(v.open(4, 5), nullptr);
  for (int present : {1, 2, 5}) {
    ASSERT_TRUE(v.tap(present, "p1Btn"));
    v.g.game.frames(1);
  }
  for (int present = 1; present <= PresentShop::kOffers; ++present) {
    EXPECT_EQ(v.offer(present)->currentFrame(), present == 1 || present == 2 || present == 5 ? 2 : 1);
  }
  // The others stay armed.
  EXPECT_TRUE(v.offer(3)->child("p1Btn")->hasTouch(platform::TouchType::Tap));
  ASSERT_TRUE(v.tap(2, "buyBtn"));
  EXPECT_EQ(v.g.game.label(), "k4b");
  EXPECT_EQ(v.g.app().pflag, 2);
  EXPECT_TRUE(v.g.store().getBool("k4p2"));
  for (const char* other : {"k4p1", "k4p3", "k4p4", "k4p5"})
    EXPECT_FALSE(v.g.store().getBool(other)) << other;
  EXPECT_EQ(v.g.store().getInt("coin"), 3000 - listedPrice(4, 2));
}

TEST(BoysPresents, ClosingTheShopWithAConfirmationOpenStartsEveryOfferAfreshNextTime) {
  ShopVisit v;
  // Present 4 costs 600, so 100 coins could not buy it, yet its confirmation still opens: choosing
  // a present depends on the level, not on the balance.
  v.g.enter([&](platform::Store& s) { s.setInt("coin", 100); });
  ASSERT_NE(v.open(1, 5), nullptr);
  ASSERT_TRUE(v.tap(4, "p1Btn"));
  v.g.game.frames(1);
  ASSERT_TRUE(v.g.game.tap("backBtn"));
  v.g.game.frames(1);
  EXPECT_EQ(v.shop()->currentFrame(), 1);
  // Closing removes the offers from the shop, so pointers to them must not be kept across a close.
  EXPECT_EQ(v.offer(1), nullptr);
  ASSERT_TRUE(v.g.game.tap("bato"));
  v.g.game.frames(1);
  for (int present = 1; present <= PresentShop::kOffers; ++present) {
    ASSERT_NE(v.offer(present), nullptr);
    // Present 4 was on frame 2 when the shop closed; frame 1 here shows that its open confirmation
    // was not carried over.
    EXPECT_EQ(v.offer(present)->currentFrame(), 1);
    EXPECT_TRUE(v.offer(present)->child("p1Btn")->hasTouch(platform::TouchType::Tap));
  }
}

}  // namespace
