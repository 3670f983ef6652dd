// The monkey's own parts: its invariants catch what they guard, its tables match the game, its
// player repeats itself for one seed, its search finds the floor, and its shrinking and its reading
// of dead children are right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "monkey/Child.h"
#include "monkey/DeadEnds.h"
#include "monkey/Invariants.h"
#include "monkey/Play.h"
#include "monkey/RandomPlayer.h"
#include "monkey/Replay.h"
#include "monkey/Screen.h"
#include "monkey/Session.h"
#include "platform/Clip.h"
#include "platform/Defect.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder for a session, removed afterwards.
class MonkeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kc-monkey-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // A session of the real game on the default phone, started (on its title after a second).
  std::unique_ptr<monkey::Session> started() {
    auto session = std::make_unique<monkey::Session>(monkey::Device{}, dir);
    EXPECT_FALSE(session->start());
    EXPECT_FALSE(session->step(monkey::Entry::of("wait 1000")));
    EXPECT_EQ(session->app().label(), "title");
    return session;
  }

  std::string dir;
};

// A store value the game never writes, with the invariant that catches it.
struct StoreCase {
  const char* key;
  int64_t value;
  const char* invariant;
};

class StoreInvariants : public MonkeyTest, public ::testing::WithParamInterface<StoreCase> {};

// Each economy, charge and boy invariant fails on a value outside its rule and holds at its edge.
TEST_P(StoreInvariants, FailOutsideTheirRule) {
  const StoreCase& c = GetParam();
  auto session = started();
  platform::Store& store = session->app().store();
  store.setInt(c.key, c.value);
  const std::optional<monkey::Failure> f = session->check();
  ASSERT_TRUE(f) << c.key << " = " << c.value;
  EXPECT_EQ(f->kind, "invariant");
  EXPECT_EQ(f->key, c.invariant);
}

INSTANTIATE_TEST_SUITE_P(Table, StoreInvariants,
                         ::testing::Values(StoreCase{"coin", -1, "coin"},
                                           StoreCase{"coin", 1'000'000'000, "coin"},
                                           StoreCase{"kpkp", -1, "kpkp"}, StoreCase{"kpkp", 4, "kpkp"},
                                           StoreCase{"car", 4, "car"}, StoreCase{"car2lev", 4, "shop level"},
                                           StoreCase{"num", 13, "num"}, StoreCase{"k1lev", 8, "boy level"},
                                           StoreCase{"k3lev", 6, "boy level"},
                                           StoreCase{"k1exp", 5, "boy points"}));

// Values on the edges of the rules hold: a full balance, three charges, the cap of a boy with what
// remained of the award that reached it, a crowd one over the largest shop's cap with a boy.
TEST_F(MonkeyTest, StoreInvariantsHoldOnTheirEdges) {
  auto session = started();
  platform::Store& store = session->app().store();
  store.setInt("coin", 999'999'999);
  store.setInt("kpkp", 3);
  store.setInt("k1lev", 7);
  store.setInt("k1exp", 359);
  store.setInt("k3lev", 2);
  store.setInt("k3exp", 159);
  store.setInt("car", 1);
  store.setInt("car1lev", 1);
  store.setInt("car2lev", 3);
  store.setInt("num", 22);
  EXPECT_FALSE(session->check());
  store.setInt("num", 23);
  EXPECT_TRUE(session->check());
}

// A music stream no player owns fails, and so does a second stream of a file only one player plays.
TEST_F(MonkeyTest, MusicWithoutItsPlayerFails) {
  auto session = started();
  frontend::HeadlessApp& app = session->app();
  EXPECT_EQ(app.sound().playing(), std::vector<std::string>{"op.mp3"});
  {
    auto stray = app.sound().playMusic("bgm1.mp3", 1, nullptr);
    const auto f = session->check();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->key, "music");
    EXPECT_NE(f->message.find("bgm1.mp3 plays on \"title\""), std::string::npos) << f->message;
    stray->stop();
  }
  EXPECT_FALSE(session->check());
  auto second = app.sound().playMusic("op.mp3", 1, nullptr);
  const auto f = session->check();
  ASSERT_TRUE(f);
  EXPECT_NE(f->message.find("2 stream(s) of op.mp3 play and 1 player(s)"), std::string::npos) << f->message;
}

// A web view no advert owns fails; so does a refused address handed to the system browser.
TEST_F(MonkeyTest, AWebViewWithoutItsAdvertAndARefusedAddressFail) {
  auto session = started();
  frontend::HeadlessApp& app = session->app();
  {
    std::unique_ptr<platform::WebView> view = app.web().create();
    view->load("https://ads.example.com/ad/android/velkorn/ad.html?1");
    const auto f = session->check();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->key, "web");
    view->dispose();
  }
  EXPECT_FALSE(session->check());
  EXPECT_FALSE(app.browser().open("javascript:alert(1)"));
  const auto f = session->check();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->key, "browser");
}

// AppRoot between its labels fails; a defect of game code fails the check that follows it.
TEST_F(MonkeyTest, AFrameBetweenLabelsAndADefectFail) {
  auto session = started();
  platform::reportDefect("a planted defect 12");
  auto f = session->check();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->kind, "defect");
  EXPECT_EQ(f->key, "a planted defect #");
  EXPECT_FALSE(session->check());
  session->app().root().gotoAndStop(7);
  f = session->check();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->key, "label");
}

// The tables of screens, music players and boys say what the game has.
TEST_F(MonkeyTest, TheTablesMatchTheGame) {
  auto session = started();
  EXPECT_EQ(monkey::checkTables(session->app()), std::vector<std::string>{});
}

// The plays of one seed: the same entries each time, and another seed plays otherwise.
TEST_F(MonkeyTest, OneSeedPlaysOnePlay) {
  auto play = [&](uint64_t seed, const std::string& sub) {
    fs::create_directories(dir + "/" + sub);
    monkey::Session session(monkey::Device{}, dir + "/" + sub);
    EXPECT_FALSE(session.start());
    monkey::RandomPlayer player(seed);
    monkey::Play entries;
    for (int i = 0; i < 400; ++i) {
      entries.push_back(player.next(session));
      const auto f = session.step(entries.back());
      EXPECT_FALSE(f) << (f ? f->message : "");
    }
    return entries;
  };
  const monkey::Play first = play(7, "a");
  EXPECT_EQ(play(7, "b"), first);
  EXPECT_NE(play(8, "c"), first);
}

// From the title of a new game a walk of taps reaches the floor (through the opening and its name
// entry); with every touch cut off, none does, and the state searched from is left as it was.
TEST_F(MonkeyTest, TheSearchReachesTheFloorOrFindsTheDeadEnd) {
  auto session = started();
  fs::create_directories(dir + "/search");
  const monkey::SearchResult found = monkey::searchFloor(*session, 1, {4, 300}, dir + "/search", 20);
  EXPECT_TRUE(found.reached);
  EXPECT_FALSE(found.failure);
  EXPECT_EQ(session->app().label(), "title");
  session->app().root().mouseChildren = false;
  const monkey::SearchResult stuck = monkey::searchFloor(*session, 1, {2, 40}, dir + "/search", 20);
  EXPECT_FALSE(stuck.reached);
  EXPECT_FALSE(stuck.failure);
  EXPECT_EQ(stuck.walksTried, 2);
  // The forks let go of the save: the parent's store still flushes into its file.
  session->app().store().setInt("probe", 1);
  EXPECT_TRUE(session->app().store().flush());
}

// Shrinking keeps a failing play failing: kinds, launches, chunks and single entries go until only
// what the failure needs is left, in order.
TEST(MonkeyShrink, LeavesWhatTheFailureNeeds) {
  monkey::Play play;
  for (int i = 0; i < 300; ++i) {
    play.push_back(monkey::Entry::of("wait " + std::to_string(i)));
    if (i == 40) play.push_back(monkey::Entry::of("tap a"));
    if (i == 100) play.push_back(monkey::Entry::relaunch());
    if (i == 200) play.push_back(monkey::Entry::of("tap b"));
    if (i % 50 == 0) play.push_back(monkey::Entry::of("clock +60"));
  }
  // Fails when "tap a" comes before a relaunch that comes before "tap b".
  auto fails = [](const monkey::Play& p) {
    int stage = 0;
    for (const monkey::Entry& e : p) {
      if (stage == 0 && e.line == "tap a") stage = 1;
      if (stage == 1 && e.isRelaunch()) stage = 2;
      if (stage == 2 && e.line == "tap b") return true;
    }
    return false;
  };
  int tried = 0;
  const monkey::Play shrunk = monkey::shrink(play, fails, 60, &tried);
  EXPECT_EQ(shrunk, (monkey::Play{monkey::Entry::of("tap a"), monkey::Entry::relaunch(),
                                  monkey::Entry::of("tap b")}));
  EXPECT_GT(tried, 0);
}

// A child's death reads as the failure it shows: a sanitizer's first report by its kind and first
// frame in the sources, undefined behaviour by place, a signal by name; a clean exit shows none.
TEST(MonkeyChildren, DeathsReadAsTheirFailures) {
  monkey::ChildEnd asan;
  asan.exited = true;
  asan.code = 1;
  asan.errors =
      "==123==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020 at pc 0x55\n"
      "    #0 0x55 in game::Thing::run() /work/x/src/game/Thing.cpp:12:3\n";
  auto f = monkey::deathOf(asan);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->signature(), "sanitizer:AddressSanitizer: heap-use-after-free at src/game/Thing.cpp:12:3");
  monkey::ChildEnd ub;
  ub.exited = true;
  ub.code = 1;
  ub.errors = "/work/x/src/game/Thing.cpp:40:7: runtime error: signed integer overflow: 2147483647 + 1\n";
  f = monkey::deathOf(ub);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->signature(),
            "sanitizer:UndefinedBehaviorSanitizer signed integer overflow at src/game/Thing.cpp:40:7");
  monkey::ChildEnd killed;
  killed.signal = SIGSEGV;
  f = monkey::deathOf(killed);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->kind, "crash");
  monkey::ChildEnd clean;
  clean.exited = true;
  EXPECT_FALSE(monkey::deathOf(clean));
}

// A child that runs past its time is killed and says so; one that ends in time gives its code.
TEST(MonkeyChildren, TimeLimitsHold) {
  const monkey::ChildEnd slow = monkey::runChild(
      [] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return 0;
      },
      monkey::ChildExit::Quick, "", monkey::after(0.2));
  EXPECT_TRUE(slow.timedOut);
  const monkey::ChildEnd quick =
      monkey::runChild([] { return 7; }, monkey::ChildExit::Quick, "", monkey::after(10));
  EXPECT_FALSE(quick.timedOut);
  EXPECT_TRUE(quick.exited);
  EXPECT_EQ(quick.code, 7);
}

// A failure's line reads back as itself; journals, launches and devices read back as written.
TEST(MonkeyPlays, LinesAndFlagsReadBack) {
  const monkey::Failure f{"invariant", "coin", "coin: the balance is -1\tnow"};
  const auto back = monkey::Failure::deserialize(f.serialize());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->signature(), f.signature());
  EXPECT_EQ(back->message, "coin: the balance is -1 now");
  const monkey::Play play = {monkey::Entry::of("wait 10"), monkey::Entry::relaunch(),
                             monkey::Entry::of("tap x")};
  EXPECT_EQ(monkey::launchesOf(play), (std::vector<std::vector<std::string>>{{"wait 10"}, {"tap x"}}));
  EXPECT_EQ(monkey::lineMs("swipe 1 2 3 4 250"), 250);
  EXPECT_EQ(monkey::lineMs("tap 10 20"), 0);
  monkey::Device d;
  d.width = 768;
  d.height = 1024;
  d.ios = true;
  d.offline = true;
  d.videoFails = true;
  const auto parsed = monkey::Device::parse(d.flags());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->flags(), d.flags());
  EXPECT_FALSE(monkey::Device::parse("--screen big"));
}

}  // namespace
