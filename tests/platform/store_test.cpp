// Tests of the SQLite key-value store: reads by type, sharing, flushes, crashes and broken files.
#include "platform/Store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "support/ScopedEnv.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kc-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string file(const std::string& appId = "app") const { return dir + "/" + appId + ".sqlite"; }

  // Every file name in the folder.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir;
};

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on a file through a connection of its own.
void runSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// How many lines of text hold fragment.
int linesWith(const std::string& text, const std::string& fragment) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) count += line.find(fragment) != std::string::npos;
  return count;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A real comparison where NaN equals NaN.
bool sameReal(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

struct ReadCase {
  const char* what;
  std::function<void(Store&)> write;  // writes key "k" (or nothing)
  int64_t asInt;
  double asReal;
  bool asBool;
  std::optional<std::string> asText;
};

TEST_F(StoreTest, ReadsConvertToTheTypeAskedFor) {
  const ReadCase cases[] = {
      {"absent", [](Store&) {}, 0, kNaN, false, std::nullopt},
      {"int", [](Store& s) { s.setInt("k", -12); }, -12, -12.0, true, "-12"},
      {"int zero", [](Store& s) { s.setInt("k", 0); }, 0, 0.0, false, "0"},
      {"real cut toward zero", [](Store& s) { s.setReal("k", 2.9); }, 2, 2.9, true, "2.9"},
      {"negative real cut toward zero", [](Store& s) { s.setReal("k", -2.9); }, -2, -2.9, true, "-2.9"},
      {"whole real", [](Store& s) { s.setReal("k", 1800); }, 1800, 1800.0, true, "1800"},
      {"real zero", [](Store& s) { s.setReal("k", 0.0); }, 0, 0.0, false, "0"},
      {"real NaN", [](Store& s) { s.setReal("k", kNaN); }, 0, kNaN, false, "nan"},
      {"large real", [](Store& s) { s.setReal("k", 1e12); }, 1'000'000'000'000, 1e12, true, "1e+12"},
      {"real too large", [](Store& s) { s.setReal("k", 1e30); }, INT64_MAX, 1e30, true, "1e+30"},
      {"real too small", [](Store& s) { s.setReal("k", -kInf); }, INT64_MIN, -kInf, true, "-inf"},
      {"bool true", [](Store& s) { s.setBool("k", true); }, 1, 1.0, true, "true"},
      {"bool false", [](Store& s) { s.setBool("k", false); }, 0, 0.0, false, "false"},
      {"numeric text", [](Store& s) { s.setText("k", " 42.5 "); }, 42, 42.5, true, " 42.5 "},
      {"negative text", [](Store& s) { s.setText("k", "-7"); }, -7, -7.0, true, "-7"},
      {"zero text", [](Store& s) { s.setText("k", "0"); }, 0, 0.0, false, "0"},
      {"word text", [](Store& s) { s.setText("k", "はなこ"); }, 0, kNaN, false, "はなこ"},
      {"text true", [](Store& s) { s.setText("k", "true"); }, 0, kNaN, true, "true"},
      {"number with unit", [](Store& s) { s.setText("k", "12px"); }, 0, kNaN, false, "12px"},
      {"hex text", [](Store& s) { s.setText("k", "0x10"); }, 0, kNaN, false, "0x10"},
      {"empty text", [](Store& s) { s.setText("k", ""); }, 0, kNaN, false, ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    StoreHub hub(dir + "/" + c.what);
    Store& store = hub.open("app");
    c.write(store);
    EXPECT_EQ(store.getInt("k"), c.asInt);
    EXPECT_PRED2(sameReal, store.getReal("k"), c.asReal);
    EXPECT_EQ(store.getBool("k"), c.asBool);
    EXPECT_EQ(store.getText("k"), c.asText);
    EXPECT_EQ(store.has("k"), c.asText.has_value());
  }
}

TEST_F(StoreTest, AWriteReplacesTheValueAndItsType) {
  StoreHub hub(dir);
  Store& store = hub.open("app");
  store.setReal("k", 3.5);
  store.setText("k", "x");
  EXPECT_EQ(store.entries().at("k"), StoreValue(std::string("x")));
  store.setBool("k", true);
  EXPECT_EQ(store.entries().at("k"), StoreValue(true));
  EXPECT_EQ(store.getInt("k"), 1);
}

TEST_F(StoreTest, EveryHolderOfAnIdentifierSharesOneStore) {
  StoreHub hub(dir);
  Store& first = hub.open("app");
  Store& second = hub.open("app");
  Store& other = hub.open("other");
  EXPECT_EQ(&first, &second);
  EXPECT_NE(&first, &other);
  first.setInt("coin", 5);
  EXPECT_EQ(second.getInt("coin"), 5);  // unflushed, yet visible
  second.setText("name", "ゆい");
  EXPECT_EQ(first.getText("name"), "ゆい");
  EXPECT_FALSE(other.has("coin"));
}

TEST_F(StoreTest, AFlushedStoreReopensWithEveryValueAndType) {
  const std::map<std::string, StoreValue> written = {
      {"int", int64_t{-2147483647 - 1}},
      {"time", int64_t{4'102'444'800}},  // seconds since 1970 in 2100: past 32 bits
      {"real", 0.1},
      {"nan", kNaN},
      {"inf", kInf},
      {"flag", false},
      {"text", std::string("はなこ")},
      {"", std::string("an empty key")},
      {"it's \"quoted\"; DROP TABLE kv; --", int64_t{1}},
      {"nul", std::string("a\0b", 3)},
  };
  {
    StoreHub hub(dir);
    Store& store = hub.open("app");
    for (const auto& [key, value] : written) {
      std::visit(
          [&, &key = key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int64_t>) store.setInt(key, v);
            if constexpr (std::is_same_v<T, double>) store.setReal(key, v);
            if constexpr (std::is_same_v<T, bool>) store.setBool(key, v);
            if constexpr (std::is_same_v<T, std::string>) store.setText(key, v);
          },
          value);
    }
    ASSERT_TRUE(store.flush());
  }
  StoreHub reopened(dir);
  const auto entries = reopened.open("app").entries();
  ASSERT_EQ(entries.size(), written.size());
  for (const auto& [key, value] : written) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(entries.count(key));
    ASSERT_EQ(entries.at(key).index(), value.index());
    if (const auto* d = std::get_if<double>(&value)) {
      EXPECT_PRED2(sameReal, std::get<double>(entries.at(key)), *d);
    } else {
      EXPECT_EQ(entries.at(key), value);
    }
  }
}

TEST_F(StoreTest, WritesAfterTheLastFlushAreNotOnDisk) {
  {
    StoreHub hub(dir);
    Store& store = hub.open("app");
    store.setInt("coin", 10);
    ASSERT_TRUE(store.flush());
    store.setInt("coin", 20);
    store.setBool("ft", true);
    StoreHub meanwhile(dir);  // another process's view of the file
    EXPECT_EQ(meanwhile.open("app").getInt("coin"), 10);
    EXPECT_FALSE(meanwhile.open("app").has("ft"));
  }  // closing does not flush
  StoreHub reopened(dir);
  EXPECT_EQ(reopened.open("app").getInt("coin"), 10);
  EXPECT_FALSE(reopened.open("app").has("ft"));
}

TEST_F(StoreTest, ForFileUsesExactlyThatFileForEveryIdentifier) {
  const std::string path = dir + "/saves/mine.db";
  {
    auto hub = StoreHub::forFile(path);
    Store& store = hub->open("app");
    EXPECT_EQ(&store, &hub->open("another"));
    store.setInt("coin", 3);
    ASSERT_TRUE(store.flush());
  }
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(StoreHub::forFile(path)->open("x").getInt("coin"), 3);
}

using test_support::ScopedEnv;

TEST_F(StoreTest, DefaultDirFollowsXdgDataHomeElseHome) {
  ScopedEnv home("HOME", dir + "/home");
  {
    ScopedEnv xdg("XDG_DATA_HOME", dir + "/xdg");
    EXPECT_EQ(StoreHub::defaultDir("some-app"), dir + "/xdg/some-app");
    EXPECT_TRUE(fs::is_directory(dir + "/xdg/some-app"));
  }
  const std::string fallback = dir + "/home/.local/share/some-app";
  {
    ScopedEnv xdg("XDG_DATA_HOME", "relative/path");  // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(StoreHub::defaultDir("some-app"), fallback);
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "");
    EXPECT_EQ(StoreHub::defaultDir("some-app"), fallback);
    EXPECT_TRUE(fs::is_directory(fallback));
  }
}

// The folder is the caller's one plain name: nothing that would leave the data directory or name it.
TEST_F(StoreTest, DefaultDirRefusesAFolderThatIsNotOnePlainName) {
  ScopedEnv home("HOME", dir + "/home");
  ScopedEnv xdg("XDG_DATA_HOME", dir + "/xdg");
  for (const char* folder : {"", ".", "..", "a/b", "/abs"}) {
    SCOPED_TRACE(folder);
    EXPECT_THROW(StoreHub::defaultDir(folder), std::invalid_argument);
  }
  EXPECT_FALSE(fs::exists(dir + "/xdg"));
}

// Every key holds the number of one flush: the child writes kKeys keys per flush, all set to its
// flush count, and reports each count on a pipe once its flush returned.
TEST_F(StoreTest, AProcessKilledWhileFlushingLeavesOneWholeFlush) {
  constexpr int kKeys = 40;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string roundDir = dir + "/round" + std::to_string(round);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      StoreHub hub(roundDir);
      Store& store = hub.open("app");
      for (int64_t n = 1;; ++n) {
        for (int k = 0; k < kKeys; ++k) {
          // Mixed types, so a torn flush would also show as a type mix.
          const std::string key = "key" + std::to_string(k);
          if (k % 3 == 0) store.setText(key, std::to_string(n));
          if (k % 3 == 1) store.setReal(key, n);
          if (k % 3 == 2) store.setInt(key, n);
        }
        if (!store.flush()) _exit(3);
        if (write(pipeFds[1], &n, sizeof n) != sizeof n) _exit(4);
      }
    }
    close(pipeFds[1]);
    // Let it reach a few hundred flushes, differently each round, then kill it mid-stride.
    int64_t reported = 0;
    const int wantFlushes = 20 + round * 37;
    int64_t n = 0;
    while (reported < wantFlushes && read(pipeFds[0], &n, sizeof n) == sizeof n) reported = n;
    std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
    while (read(pipeFds[0], &n, sizeof n) == sizeof n) reported = n;
    close(pipeFds[0]);

    StoreHub hub(roundDir);
    Store& store = hub.open("app");
    const int64_t found = store.getInt("key0");
    // Every reported flush is on disk; at most one more completed before the kill.
    EXPECT_TRUE(found == reported || found == reported + 1) << found << " vs reported " << reported;
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(store.getInt("key" + std::to_string(k)), found) << "key" << k;
    }
    EXPECT_EQ(store.entries().size(), static_cast<size_t>(kKeys));
  }
}

// A forked copy of a running store lets go of the file: its writes and flushes reach neither the file
// nor the parent, whose own flushes go on into the file as before.
TEST_F(StoreTest, AForkedChildThatForgetsTheFileLeavesItToTheParent) {
  auto hub = StoreHub::forFile(file());
  Store& store = hub->openWritable("app");
  store.setInt("coin", 10);
  ASSERT_TRUE(store.flush());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    store.forgetFileAfterFork();
    store.setInt("coin", 999);
    store.setText("child", "was here");
    const bool flushed = store.flush();
    // The child keeps its own values in memory.
    _exit(flushed && store.getInt("coin") == 999 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(store.getInt("coin"), 10);
  store.setInt("coin", 11);
  ASSERT_TRUE(store.flush());
  hub.reset();
  auto again = StoreHub::forFile(file());
  Store& reopened = again->open("app");
  EXPECT_EQ(reopened.getInt("coin"), 11);
  EXPECT_FALSE(reopened.has("child"));
}

struct BrokenCase {
  const char* what;
  std::function<void(const std::string& path)> make;
};

TEST_F(StoreTest, AFileThatIsNotAStoreIsMovedAsideAndTheStoreStartsEmpty) {
  const BrokenCase cases[] = {
      {"garbage bytes",
       [](const std::string& path) { writeBytes(path, std::string("not a database\0\x01\x02", 17)); }},
      {"a database of another shape",
       [](const std::string& path) { runSql(path, "CREATE TABLE scores(name TEXT, points INTEGER);"); }},
      {"our marks without the table",
       [](const std::string& path) {
         runSql(path, "PRAGMA application_id=1263948593; PRAGMA user_version=1; CREATE TABLE t(x);");
       }},
      {"the table without its columns",
       [](const std::string& path) {
         runSql(path,
                "PRAGMA application_id=1263948593; PRAGMA user_version=1;"
                "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                "INSERT INTO kv VALUES('coin', 5);");
       }},
      {"a truncated store",
       [](const std::string& path) {
         {
           StoreHub hub(fs::path(path).parent_path());
           Store& store = hub.open("app");
           for (int i = 0; i < 2000; ++i) store.setText("key" + std::to_string(i), std::string(100, 'x'));
           ASSERT_TRUE(store.flush());
         }
         fs::resize_file(path, fs::file_size(path) / 2);
       }},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string caseDir = dir + "/" + c.what;
    fs::create_directories(caseDir);
    const std::string path = caseDir + "/app.sqlite";
    c.make(path);
    const std::string original = readBytes(path);

    ::testing::internal::CaptureStderr();
    StoreHub hub(caseDir);
    Store& store = hub.open("app");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find("not a valid store"), std::string::npos) << said;

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(caseDir)) {
      const std::string name = entry.path().filename();
      if (name.find(".broken-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm")) {
        aside.push_back(entry.path());
      }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), original);
    EXPECT_NE(said.find(aside[0].string()), std::string::npos) << said;

    store.setInt("coin", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(StoreHub(caseDir).open("app").getInt("coin"), 1);
  }
}

// The rows of a file, as "key|kind|typeof(value)" lines in key order.
std::vector<std::string> rowsOf(const std::string& path) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT quote(key), quote(kind), typeof(value) FROM kv ORDER BY key", -1,
                               &st, nullptr),
            SQLITE_OK);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < 3; ++c) row += std::string(c ? "|" : "") + (const char*)sqlite3_column_text(st, c);
    rows.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// A store whose file holds some rows the store cannot read keeps the file where it is with every good
// row, drops only the bad rows (one line on standard error for each, naming its key), and keeps a
// copy of the file as it was beside it. The next open finds nothing to drop.
TEST_F(StoreTest, BadRowsAreDroppedByKeyAndTheGoodRowsLoad) {
  runSql(file(),
         "PRAGMA application_id=1263948593; PRAGMA user_version=1;"
         "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;"
         "INSERT INTO kv VALUES('coin', 'int', 120), ('fname', 'text', '山田'), ('speed', 'real', 1.5),"
         "('ft', 'bool', 2), ('seen', 'bool', 1), ('lots', 'int', 'many'), ('when', 'date', 3),"
         "('kindless', 7, 1), (x'00ff', 'int', 4), ('nan', 'real', NULL);");
  const std::vector<std::string> before = rowsOf(file());
  ASSERT_EQ(before.size(), 10u);

  ::testing::internal::CaptureStderr();
  std::map<std::string, StoreValue> loaded;
  {
    StoreHub hub(dir);
    loaded = hub.open("app").entries();
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded.size(), 5u);
  EXPECT_EQ(loaded["coin"], StoreValue(int64_t{120}));
  EXPECT_EQ(loaded["fname"], StoreValue(std::string("山田")));
  EXPECT_EQ(loaded["speed"], StoreValue(1.5));
  EXPECT_EQ(loaded["seen"], StoreValue(true));
  EXPECT_TRUE(std::isnan(std::get<double>(loaded["nan"])));
  for (const char* key : {"\"ft\"", "\"lots\"", "\"when\"", "\"kindless\"", "a key that is not text"}) {
    EXPECT_EQ(linesWith(said, "store: " + file() + ": dropped " + key), 1) << key << " in:\n" << said;
  }
  EXPECT_EQ(linesWith(said, "store: "), 6) << said;

  std::vector<std::string> aside;
  for (const std::string& name : listing()) {
    if (name.find(".broken-") != std::string::npos && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos) {
      aside.push_back(dir + "/" + name);
    }
  }
  ASSERT_EQ(aside.size(), 1u) << said;
  EXPECT_EQ(rowsOf(aside[0]), before);
  EXPECT_NE(said.find(aside[0]), std::string::npos) << said;

  ::testing::internal::CaptureStderr();
  StoreHub again(dir);
  EXPECT_EQ(again.open("app").entries().size(), 5u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.open("app").getInt("coin"), 120);
}

// A save file may carry SQL of its own. None of it ever runs: each foreign object is dropped after a
// copy of the file is kept aside, the rows load, and the store writes as it always does.
TEST_F(StoreTest, ASaveCarryingSqlOfItsOwnKeepsItsRowsAndLosesTheSql) {
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"a trigger that wipes every row", "CREATE TRIGGER wipe AFTER INSERT ON kv BEGIN DELETE FROM kv; END;"},
      {"a trigger that sets the coins",
       "CREATE TRIGGER rich AFTER INSERT ON kv WHEN new.key = 'coin' BEGIN "
       "UPDATE kv SET value = 999999999 WHERE key = 'coin'; END;"},
      {"a view, an index and a table",
       "CREATE VIEW v AS SELECT * FROM kv; CREATE INDEX byKind ON kv(kind); CREATE TABLE extra(x);"},
      {"our table made otherwise, with a check of its own",
       "ALTER TABLE kv RENAME TO old; CREATE TABLE kv(key TEXT PRIMARY KEY, kind TEXT, value, CHECK(kind != 'evil'));"
       "INSERT INTO kv SELECT * FROM old; DROP TABLE old;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      StoreHub hub(dir);
      hub.open("app").setInt("coin", 5);
      hub.open("app").setText("fname", "山田");
      ASSERT_TRUE(hub.open("app").flush());
    }
    runSql(file(), c.sql);
    const std::vector<std::string> before = rowsOf(file());

    ::testing::internal::CaptureStderr();
    {
      StoreHub hub(dir);
      Store& store = hub.open("app");
      EXPECT_EQ(store.getInt("coin"), 5);
      store.setInt("coin", 120);
      store.setInt("kpkp", 3);
      EXPECT_TRUE(store.flush());
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesWith(said, "store: " + file() + " held SQL objects the game never made"), 1) << said;
    EXPECT_EQ(linesWith(said, "store: "), 1) << said;

    ::testing::internal::CaptureStderr();
    StoreHub again(dir);
    EXPECT_EQ(again.open("app").getInt("coin"), 120);
    EXPECT_EQ(again.open("app").getInt("kpkp"), 3);
    EXPECT_EQ(again.open("app").getText("fname"), "山田");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the foreign objects are gone";

    std::vector<std::string> aside;
    for (const std::string& name : listing()) {
      if (name.find(".broken-") != std::string::npos && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        aside.push_back(dir + "/" + name);
      }
    }
    ASSERT_EQ(aside.size(), 1u) << said;
    EXPECT_EQ(rowsOf(aside[0]), before);
  }
}

// A store file that cannot be written is found when the store is opened for a run, not at the first
// flush: the error names the file and why, and leaves what is there as it was.
TEST_F(StoreTest, OpeningForWritingRefusesAPlaceThatCannotBeWritten) {
  const std::string plain = dir + "/plain";
  writeBytes(plain, "a file where a folder should be");
  fs::create_directories(dir + "/a folder");
  struct Case {
    const char* what;
    std::string path;
    const char* reason;
  } cases[] = {
      {"a path under a plain file", plain + "/saves/app.sqlite", "cannot make the folder"},
      {"a folder given as the file", dir + "/a folder", "it is a folder"},
      {"an empty path", "", "no file is named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto hub = StoreHub::forFile(c.path);
    try {
      hub->openWritable("app");
      ADD_FAILURE() << "opened for writing";
    } catch (const StoreError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("cannot save to \"" + c.path + "\": ", 0), 0u) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
  }
  EXPECT_EQ(readBytes(plain), "a file where a folder should be");
  EXPECT_TRUE(fs::is_empty(dir + "/a folder"));
  // A usable place opens, and the store it gives is the hub's one store.
  auto good = StoreHub::forFile(dir + "/good.sqlite");
  EXPECT_EQ(&good->openWritable("app"), &good->open("other"));
}

// Marks a file immutable (root cannot write it either) for its lifetime; active() is false where the
// file system or the process may not do that.
class ImmutableFile {
 public:
  explicit ImmutableFile(const std::string& path) : path_(path) { active_ = set(true); }
  ~ImmutableFile() {
    if (active_) set(false);
  }
  bool active() const { return active_; }

 private:
  bool set(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  std::string path_;
  bool active_ = false;
};

// A save file that reads but cannot be written (here immutable) stops the run at the open for writing,
// instead of loading and then failing every flush; the file keeps its bytes.
TEST_F(StoreTest, OpeningForWritingRefusesAFileThatOnlyReads) {
  {
    StoreHub hub(dir);
    hub.open("app").setInt("coin", 9);
    ASSERT_TRUE(hub.open("app").flush());
  }
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(file() + suffix);
  const std::string bytes = readBytes(file());
  ImmutableFile lock(file());
  if (!lock.active()) GTEST_SKIP() << "this file system or process cannot make a file immutable";
  StoreHub hub(dir);
  try {
    hub.openWritable("app");
    ADD_FAILURE() << "opened a read-only file for writing";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot save to \"" + file() + "\": "), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(readBytes(file()), bytes);
}

TEST_F(StoreTest, MovingAsideNeverOverwritesAnEarlierBrokenFile) {
  std::set<std::string> contents;
  for (int i = 0; i < 3; ++i) {  // within one second, so the time stamps collide
    const std::string bytes = "garbage number " + std::to_string(i);
    writeBytes(file(), bytes);
    contents.insert(bytes);
    ::testing::internal::CaptureStderr();
    StoreHub hub(dir);
    EXPECT_TRUE(hub.open("app").entries().empty());
    ::testing::internal::GetCapturedStderr();
    fs::remove(file());
    fs::remove(file() + "-wal");
    fs::remove(file() + "-shm");
  }
  std::set<std::string> kept;
  for (const std::string& name : listing()) kept.insert(readBytes(dir + "/" + name));
  EXPECT_EQ(kept, contents);
}

TEST_F(StoreTest, AFailedFlushKeepsTheValuesForTheNextFlush) {
  StoreHub hub(dir);
  Store& store = hub.open("app");
  store.setInt("coin", 1);
  ASSERT_TRUE(store.flush());

  // Another connection holds the write lock, as a second copy of the game would.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.setInt("coin", 2);
  store.setText("name", "ゆい");
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(store.getInt("coin"), 2);
  EXPECT_EQ(StoreHub(dir).open("app").getInt("coin"), 1);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_TRUE(store.flush());
  StoreHub reopened(dir);
  EXPECT_EQ(reopened.open("app").getInt("coin"), 2);
  EXPECT_EQ(reopened.open("app").getText("name"), "ゆい");
}

// The flush observer (the kill harness's hook) hears a flush that writes as it starts and once its
// commit has returned, each time with every key the file then holds; a flush with nothing to write is
// not heard, and one that fails is heard starting only, since nothing was committed.
TEST_F(StoreTest, TheFlushObserverHearsEachWritingFlushStartAndCommit) {
  using Heard = std::pair<Store::FlushPhase, std::map<std::string, StoreValue>>;
  StoreHub hub(dir);
  Store& store = hub.open("app");
  std::vector<Heard> heard;
  store.observeFlushes([&](Store::FlushPhase phase, const std::map<std::string, StoreValue>& values) {
    // What the file holds when the commit is heard: the values reported.
    if (phase == Store::FlushPhase::Committed) {
      EXPECT_EQ(StoreHub(dir).open("app").entries(), values);
    }
    heard.emplace_back(phase, values);
  });
  store.setInt("coin", 1);
  ASSERT_TRUE(store.flush());
  ASSERT_TRUE(store.flush());
  store.setText("name", "ゆい");
  ASSERT_TRUE(store.flush());
  const std::map<std::string, StoreValue> first{{"coin", int64_t{1}}};
  const std::map<std::string, StoreValue> second{{"coin", int64_t{1}}, {"name", std::string("ゆい")}};
  EXPECT_EQ(heard, (std::vector<Heard>{{Store::FlushPhase::Starting, first},
                                       {Store::FlushPhase::Committed, first},
                                       {Store::FlushPhase::Starting, second},
                                       {Store::FlushPhase::Committed, second}}));

  heard.clear();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.setInt("coin", 2);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(store.flush());
  ::testing::internal::GetCapturedStderr();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, Store::FlushPhase::Starting);

  store.observeFlushes(nullptr);
  store.setInt("coin", 3);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(StoreTest, AStoreWhoseFolderCannotBeMadeWorksInMemoryAndFlushesOnceItCan) {
  const std::string blocked = dir + "/blocked";
  writeBytes(blocked, "a file where the folder should be");
  StoreHub hub(blocked + "/saves");
  Store& store = hub.open("app");
  store.setInt("coin", 7);
  EXPECT_EQ(store.getInt("coin"), 7);
  EXPECT_FALSE(store.flush());
  EXPECT_FALSE(store.flush());

  fs::remove(blocked);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(StoreHub(blocked + "/saves").open("app").getInt("coin"), 7);
}

// The store's folder taken away under an open store: its file removed and a plain file put where the
// folder was (which stops root as well as anyone). Every flush fails while it lasts, reported once
// however often the game retries; once it clears, the next flush writes every value, those flushed
// before the fault too, and a fault after that success is reported again.
TEST_F(StoreTest, AFailedFlushIsReportedOnceAndNothingIsLostOnceItClears) {
  const std::string saves = dir + "/saves";
  const std::string path = saves + "/app.sqlite";
  const auto blockFolder = [&] {
    fs::remove_all(saves);
    writeBytes(saves, "a file where the folder was");
  };
  const auto expectOnDisk = [&](const Store& store) {
    StoreHub reopened(saves);
    EXPECT_EQ(reopened.open("app").entries(), store.entries());
  };
  StoreHub hub(saves);
  Store& store = hub.open("app");
  store.setInt("coin", 10);
  store.setText("fname", "山田");
  ASSERT_TRUE(store.flush());

  for (int fault = 1; fault <= 2; ++fault) {
    blockFolder();
    store.setInt("coin", 10 + fault);
    store.setReal("speed", 1.5 * fault);
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 30; ++frame) EXPECT_FALSE(store.flush()) << "fault " << fault;
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesWith(reported, "store: cannot save to " + path), 1)
        << "fault " << fault << ": " << reported;
    EXPECT_EQ(linesWith(reported, ""), 1) << reported;
    EXPECT_EQ(store.getInt("coin"), 10 + fault);
    EXPECT_EQ(store.getText("fname"), "山田");

    fs::remove(saves);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(store.flush()) << "fault " << fault;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    expectOnDisk(store);
    EXPECT_EQ(StoreHub(saves).open("app").getText("fname"), "山田");
  }
}

// A file removed while the store has it open would take the writes with it: the flush makes the
// file again at its path and writes every value there.
TEST_F(StoreTest, AFileRemovedUnderAnOpenStoreIsMadeAgainWithEveryValue) {
  StoreHub hub(dir);
  Store& store = hub.open("app");
  store.setInt("coin", 5);
  store.setText("fname", "山田");
  ASSERT_TRUE(store.flush());
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file() + suffix);

  store.setBool("ft", true);
  EXPECT_TRUE(store.flush());
  StoreHub reopened(dir);
  Store& again = reopened.open("app");
  EXPECT_EQ(again.getInt("coin"), 5);
  EXPECT_EQ(again.getText("fname"), "山田");
  EXPECT_TRUE(again.getBool("ft"));
}

}  // namespace
}  // namespace platform
