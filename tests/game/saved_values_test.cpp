// Every stored key read through the one checked reader: hostile values read into their ranges with
// one line each, repairs stored for the keys the game writes, and good values read exactly as they
// stand. Then what the repairs mean on screen, and the opening's flag over a game in progress.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "ShellRoads.h"
#include "game/floor_harness.h"
#include "game/shell/SaveKeys.h"
#include "game/shell/SavedValues.h"
#include "platform/Store.h"

namespace {

namespace fs = std::filesystem;
using platform::Store;

constexpr int64_t kNow = 1'700'000'000;
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A store in a fresh file of its own, removed afterwards.
class SavedValues : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kc-saved-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

// How many lines of err hold fragment.
int lines(const std::string& err, const std::string& fragment) {
  int n = 0;
  for (size_t at = err.find(fragment); at != std::string::npos; at = err.find(fragment, at + 1)) ++n;
  return n;
}

struct NumberCase {
  const char* what;
  const char* key;
  std::function<void(Store&)> write;  // the save as it is (the key, and any key it depends on)
  double read;                        // what the reader returns
  bool repaired;                      // one line names the key
  std::optional<double> storedAfter;  // the stored value afterwards (nullopt: as it was)
};

TEST_F(SavedValues, HostileValuesOfEveryKindOfKeyReadIntoTheirRange) {
  const auto i = [](const char* key, int64_t v) { return [=](Store& s) { s.setInt(key, v); }; };
  const auto r = [](const char* key, double v) { return [=](Store& s) { s.setReal(key, v); }; };
  const auto both = [](std::function<void(Store&)> a, std::function<void(Store&)> b) {
    return [=](Store& s) {
      a(s);
      b(s);
    };
  };
  const NumberCase cases[] = {
      // points: 0 to the level's need - 1, and 0 for a boy not met
      {"Boy2's points past his need", "k2exp", both(i("k2lev", 1), i("k2exp", 500)), 59, true, 59},
      {"points within the need", "k2exp", both(i("k2lev", 3), i("k2exp", 179)), 179, false, std::nullopt},
      {"points of a boy not met", "k1exp", i("k1exp", 5), 0, true, 0},
      {"negative points", "k3exp", both(i("k3lev", 2), i("k3exp", -9)), 0, true, 0},
      {"points at the cap", "k4exp", both(i("k4lev", 5), i("k4exp", kMax)), 339, true, 339},
      // levels: 0 to the boy's cap
      {"a level past the cap", "k1lev", i("k1lev", 8), 7, true, 7},
      {"a level past Boy3's cap", "k3lev", i("k3lev", 6), 5, true, 5},
      {"a negative level", "k4lev", i("k4lev", -1), 0, true, 0},
      {"a level as a real", "k2lev", r("k2lev", 3.9), 3, false, std::nullopt},  // cut as the store cuts
      {"a level of 2^63 as a real", "k2lev", r("k2lev", 1e30), 7, true, 7},
      // emblems 5 and 6 are never written: the repair is read, not stored
      {"emblem 5 past the cap", "k5lev", i("k5lev", 9), 7, true, std::nullopt},
      {"emblem 6 below 0", "k6lev", i("k6lev", kMin), 0, true, std::nullopt},
      // shop levels: 0 to 3, read in 64 bits before any narrowing
      {"shop 1 at 2^32 + 2", "car1lev", i("car1lev", 4294967298), 3, true, 3},
      {"shop 2 at -2^32 + 3", "car2lev", i("car2lev", -4294967293), 0, true, 0},
      {"shop 3 as text", "car3lev", [](Store& s) { s.setText("car3lev", "2"); }, 2, false, std::nullopt},
      {"the shop in use out of range", "car", i("car", 7), 0, true, 0},
      // cool-downs: finite, from 0 to a day ahead; the new game's ct 1800 is a valid "long over"
      {"the new game's ct", "ct", r("ct", 1800), 1800, false, std::nullopt},
      {"ct infinite", "ct", r("ct", kInf), 1800, true, 1800},
      {"ct NaN", "ct", r("ct", kNaN), 1800, true, 1800},
      {"ct two days ahead", "ct", r("ct", kNow + 2 * 86400.0), 1800, true, 1800},
      {"ct an hour ahead", "ct", r("ct", kNow + 3600.0), kNow + 3600.0, false, std::nullopt},
      {"dayold minus infinity", "dayold", r("dayold", -kInf), 0, true, 0},
      {"dayold the least int64", "dayold", i("dayold", kMin), 0, true, 0},
      {"dayold far ahead", "dayold", r("dayold", 1e300), 0, true, 0},
      {"dayold now", "dayold", r("dayold", kNow), kNow, false, std::nullopt},
      // the floor's keys as other screens read them
      {"charges past 3", "kpkp", i("kpkp", 7), 3, true, 3},
      {"coins below 0", "coin", i("coin", -5), 0, true, 0},
      {"coins as a huge text", "coin", [](Store& s) { s.setText("coin", "1e300"); }, 999'999'999, true,
       999'999'999},
      {"a recharge clock far back", "coldt", i("coldt", 5), kNow, true, kNow},
      {"a recharge clock never set", "coldt", i("coldt", 0), 0, false, std::nullopt},
      // the floor's keys are kept as whole numbers: another kind of value in range is named and stored
      {"charges as a fraction", "kpkp", r("kpkp", 2.5), 2, true, 2},
      {"charges as a whole real", "kpkp", r("kpkp", 2), 2, false, std::nullopt},
      {"charges as the text of a whole number", "kpkp", [](Store& s) { s.setText("kpkp", "2"); }, 2, false,
       std::nullopt},
      {"coins as a Boolean", "coin", [](Store& s) { s.setBool("coin", true); }, 1, true, 1},
      {"spawn ticks as a word", "count", [](Store& s) { s.setText("count", "lots"); }, 0, true, 0},
      {"a save time as a fraction", "oldtime", r("oldtime", kNow - 0.5), kNow - 1, true, kNow - 1},
      // screen metrics (measured again at every start): out of range, the 640 x 960 screen's
      {"a zero screen width", "sw", i("sw", 0), 640, true, 640},
      {"a screen height past an int", "sh", i("sh", kMax), 960, true, 960},
      {"pad NaN", "pad", r("pad", kNaN), 1.5, true, 1.5},
      {"a margin of 1e300", "hhhh", r("hhhh", 1e300), 0, true, 0},
      {"a real stage width", "ssw", r("ssw", 720), 720, false, std::nullopt},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::StoreHub hub(dir);
    Store& store = hub.open("app");
    c.write(store);
    ASSERT_TRUE(store.flush());
    const std::string before = store.getText(c.key).value_or("");
    const game::SavedKey& row = game::savedKey(c.key);
    const bool real = row.rule == game::SavedRule::CoolDown || row.rule == game::SavedRule::Metric;
    ::testing::internal::CaptureStderr();
    const double read = real ? game::readSavedReal(store, c.key, kNow)
                             : static_cast<double>(game::readSavedInt(store, c.key, kNow));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(lines(err, std::string("saved ") + c.key + " = "), c.repaired ? 1 : 0) << err;
    EXPECT_EQ(lines(err, "\n"), c.repaired ? 1 : 0) << err;
    // A repair of a key the game writes is on disk, not only in memory.
    platform::StoreHub again(dir);
    Store& reopened = again.open("app");
    if (c.storedAfter) {
      EXPECT_EQ(reopened.getReal(c.key), *c.storedAfter);
    } else {
      EXPECT_EQ(reopened.getText(c.key).value_or(""), before);
    }
  }
}

// Every key the game stores, except ct2 which nothing reads, has a row in the table.
TEST_F(SavedValues, EveryStoredKeyButCt2HasItsRange) {
  for (const game::SaveKey& key : game::saveKeys()) {
    if (key.name == "ct2") {
      EXPECT_THROW(game::savedKey(key.name), std::logic_error);
    } else {
      EXPECT_NO_THROW(game::savedKey(key.name)) << key.name;
    }
  }
}

// A name longer than its field is cut to it on load, with one line, and stored with the other name
// (the game always writes the two together); a name that fits reads as it stands.
TEST_F(SavedValues, ANameLongerThanItsFieldIsCutAndStoredWithTheOther) {
  platform::StoreHub hub(dir);
  Store& store = hub.open("app");
  store.setText("fname", "山田");
  store.setText("mname", std::string(200'000, 'a'));
  ASSERT_TRUE(store.flush());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(game::readSavedName(store, "fname"), "山田");
  EXPECT_EQ(game::readSavedName(store, "mname"), "aaaa");
  EXPECT_EQ(game::readSavedName(store, "mname"), "aaaa");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(err, "saved mname = "), 1) << err.substr(0, 400);
  EXPECT_LT(err.size(), 400u) << "the line quotes the start of the name only";
  platform::StoreHub again(dir);
  EXPECT_EQ(again.open("app").getText("mname"), "aaaa");
  EXPECT_EQ(again.open("app").getText("fname"), "山田");
}

// What the repairs mean in play: a shop level of 2^32 + 2 is level 3 for the background, the pay and
// the cap alike; a day-skip time of the least int64 leaves the boy's video request ready.
TEST(SavedValuesInPlay, AShopLevelPastAnIntIsLevelThreeEverywhere) {
  floor_test::FloorGame g;
  g.enter([](Store& s) { s.setInt("car1lev", 4294967298); });
  EXPECT_EQ(g.probe().shopLevel(), 3);
  EXPECT_EQ(g.game.store().getInt("car1lev"), 3);
  platform::Clip* picture = g.game.find("shopMc");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->currentLabel(), "level3");
}

TEST(SavedValuesInPlay, ADaySkipTimeOfTheLeastInt64LeavesTheVideoRequestReady) {
  for (const auto& write : std::initializer_list<std::function<void(Store&)>>{
           [](Store& s) { s.setInt("dayold", kMin); }, [](Store& s) { s.setReal("dayold", -kInf); }}) {
    floor_test::FloorGame g;
    g.enter(write);
    g.game.video().setMode(frontend::VideoMode::Available);
    g.app().visitBoy = 1;
    g.app().kflag = 7;
    g.app().mflag = true;
    auto* panel = g.app().child("movedou");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(g.stepUntil([&] { return panel->currentFrame() != 1; }, 90)) << "the request was skipped";
  }
}

// The opening's flag over a save that holds progress: one the store cannot read reads as true, so
// the title's start goes to the floor and the trucks keep their levels; a stored false still plays
// the opening; without progress an unreadable flag means a first run.
TEST_F(SavedValues, AnUnreadableOpeningFlagOverProgressReadsAsTrue) {
  struct Case {
    const char* what;
    const char* ftSql;  // the ft row written by hand (null: none)
    bool progress;
    const char* label;
  };
  const Case cases[] = {
      {"a Boolean holding 2", "('ft', 'bool', 2)", true, "game"},
      {"a real NaN", "('ft', 'real', NULL)", true, "game"},
      {"a text", "('ft', 'text', 'yes')", true, "game"},
      {"a whole number 0", "('ft', 'int', 0)", true, "game"},
      {"no row", nullptr, true, "game"},
      {"a stored false", "('ft', 'bool', 0)", true, "opening"},
      {"a stored true", "('ft', 'bool', 1)", true, "game"},
      {"a Boolean holding 2, no progress", "('ft', 'bool', 2)", false, "opening"},
      {"no row, no progress", nullptr, false, "opening"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = dir + "/save.sqlite";
    {
      auto hub = platform::StoreHub::forFile(path);
      Store& s = hub->open("app");
      s.setText("fname", "山田");
      s.setText("mname", "花子");
      if (c.progress) {
        s.setInt("car", 2);
        s.setInt("car1lev", 3);
        s.setInt("car2lev", 1);
        s.setInt("kpkp", 3);
        s.setInt("cmc", 3);
        s.setReal("ct", 1800);
      }
      ASSERT_TRUE(s.flush());
    }
    if (c.ftSql) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      const std::string sql = std::string("INSERT INTO kv VALUES") + c.ftSql;
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    testing_support::HarnessOptions options;
    options.savePath = path;
    ::testing::internal::CaptureStderr();
    testing_support::GameHarness game(options);
    shell_roads::start(game);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.label(), c.label);
    if (c.progress) {
      EXPECT_EQ(game.store().getInt("car1lev"), 3);
      EXPECT_EQ(game.store().getInt("car2lev"), 1);
      EXPECT_EQ(game.store().getInt("car"), 2);
    }
    const bool repaired =
        c.progress && std::string(c.label) == "game" && std::string(c.what) != "a stored true";
    EXPECT_EQ(lines(err, "saved ft = "), repaired ? 1 : 0) << err;
    if (repaired) {
      EXPECT_TRUE(std::get<bool>(game.store().entries().at("ft")));
    }
  }
}

}  // namespace
