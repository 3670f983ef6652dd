// The app-local key-value store on SQLite.
//
// Each store keeps every value in memory (reads and writes never touch the disk) and remembers which
// keys changed since its last successful flush; a flush writes those keys in one IMMEDIATE transaction
// to a file in write-ahead-log mode with synchronous=FULL, so a commit that returned is on disk and a
// process killed at any moment leaves the previous flush or this one. The file is marked with our
// application_id and user_version; a file that fails SQLite's quick check, lacks the marks or its
// table is renamed aside (with its -wal, -shm and -journal companions) and the store starts empty. A
// file whose table holds some rows of the wrong shape, or that carries SQL objects of its own (a
// trigger, a view, an index, another table), stays where it is: a copy of it is kept aside, the
// foreign objects and the bad rows are dropped (each named on standard error) and the rest load;
// triggers and views never run on the store's connection. A flush that fails keeps
// everything for the next one and is reported once until a flush succeeds again; a file removed or replaced
// under the open connection (seen by its inode) is made again from the values in memory.
#include "platform/Store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Marks a SQLite file as one of our stores ("KVS1") and the layout of its table.
constexpr int32_t kFormatId = 0x4B565331;
constexpr int kFormatVersion = 1;
// How long a flush waits for a lock held by another connection before it fails.
constexpr int kBusyTimeoutMs = 100;
// The one table of a store, as the store creates it (and the schema holds it, word for word).
constexpr const char* kTableSql =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID";

// Parses text that is a number (surrounding spaces allowed); nullopt for anything else.
std::optional<double> parseNumber(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Cuts a real toward zero into the int64 range; NaN gives 0.
int64_t truncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
    return std::numeric_limits<int64_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
    return std::numeric_limits<int64_t>::min();
  }
  return static_cast<int64_t>(std::trunc(value));
}

// The shortest decimal text that reads back as the same real.
std::string realText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Reads a stored value as a whole number.
int64_t asInt(const StoreValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return truncToInt(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  const auto number = parseNumber(std::get<std::string>(v));
  return number ? truncToInt(*number) : 0;
}

// Reads a stored value as a real.
double asReal(const StoreValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return parseNumber(std::get<std::string>(v)).value_or(std::numeric_limits<double>::quiet_NaN());
}

// Reads a stored value as a Boolean.
bool asBool(const StoreValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (const auto* d = std::get_if<double>(&v)) return *d != 0 && !std::isnan(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  const std::string& text = std::get<std::string>(v);
  if (text == "true") return true;
  const auto number = parseNumber(text);
  return number && *number != 0 && !std::isnan(*number);
}

// Reads a stored value as text.
std::string asText(const StoreValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return realText(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  return std::get<std::string>(v);
}

// The kind column's word for a value's type.
const char* kindOf(const StoreValue& v) {
  static constexpr const char* kKinds[] = {"int", "real", "bool", "text"};
  return kKinds[v.index()];
}

// What opening a file found: usable, not a store of ours, or not reachable right now.
enum class OpenResult { Ok, Invalid, Unavailable };

// Sorts a SQLite error into "the file's content is wrong" or "try again later".
OpenResult classify(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenResult::Invalid
                                                               : OpenResult::Unavailable;
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  // Prepares sql on db; returns the SQLite result code.
  int prepare(sqlite3* db, const char* sql) {
    clear();
    return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  // Finalizes the statement, leaving none.
  void clear() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  // Lets go of the statement without finalizing it (its connection belongs to another process).
  void abandon() { stmt_ = nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs a statement that returns no rows; returns the SQLite result code.
int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a one-row pragma query and returns its first column as a number (or the error in rc).
int64_t pragmaNumber(sqlite3* db, const char* sql, int& rc) {
  Statement st;
  rc = st.prepare(db, sql);
  if (rc != SQLITE_OK) return 0;
  rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) return 0;
  rc = SQLITE_OK;
  return sqlite3_column_int64(st.get(), 0);
}

// Renames from to to unless to exists; false (errno set) when it could not.
bool renameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot refuse a replacement itself: check first (one thread, one process).
  std::error_code ec;
  if (fs::exists(to, ec)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// The companions SQLite keeps beside a database file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Tries each "<file>.broken-<UTC time>[-N]" name whose companions are free too, in turn, until take
// succeeds with one (returns true) or fails for another reason than the name being taken (errno
// EEXIST); returns the name taken, or empty.
std::string takeAsideName(const std::string& path, const std::function<bool(const std::string&)>& take) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  for (int n = 1; n < 1000; ++n) {
    std::string aside = path + ".broken-" + stamp;
    if (n > 1) aside.append("-").append(std::to_string(n));
    std::error_code ec;
    bool taken = fs::exists(aside, ec);
    for (const char* suffix : kCompanions) taken = taken || fs::exists(aside + suffix, ec);
    if (taken) continue;
    if (take(aside)) return aside;
    if (errno != EEXIST) return {};
  }
  return {};
}

// Moves a file that is not a valid store, and its companions, to a fresh "<file>.broken-<time>"
// name; returns the new name, or empty when nothing could be moved.
std::string moveAside(const std::string& path) {
  return takeAsideName(path, [&path](const std::string& aside) {
    if (!renameNoReplace(path, aside)) return false;
    std::error_code ec;
    for (const char* suffix : kCompanions) {
      if (fs::exists(path + suffix, ec) && !renameNoReplace(path + suffix, aside + suffix)) {
        errno = EIO;  // the file moved but a companion did not: no other name would help
        return false;
      }
    }
    return true;
  });
}

// Copies a store file as it is, with its write-ahead log, to a fresh "<file>.broken-<time>" name
// (the original stays); returns the copy's name, or empty when no copy could be made.
std::string copyAside(const std::string& path) {
  return takeAsideName(path, [&path](const std::string& aside) {
    std::error_code ec;
    if (!fs::copy_file(path, aside, fs::copy_options::none, ec)) {
      errno = ec == std::errc::file_exists ? EEXIST : EIO;
      return false;
    }
    if (fs::exists(path + "-wal", ec) && !fs::copy_file(path + "-wal", aside + "-wal", ec)) {
      fs::remove(aside, ec);
      errno = EIO;
      return false;
    }
    return true;
  });
}

// How many dropped rows are named on standard error, one line each, before the rest are counted.
constexpr size_t kNamedDrops = 100;

// One application's store: values in memory, changed keys flushed to its SQLite file.
//
// Owns the SQLite connection (opened again by a flush when it could not be opened at first, or when
// the file it had open is no longer at its path) and the prepared statement that writes a key.
class SqliteStore final : public Store {
 public:
  SqliteStore(std::string path, bool synced) : path_(std::move(path)), synced_(synced) { openDatabase(); }
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  ~SqliteStore() override { closeDatabase(); }

  int64_t getInt(std::string_view key) const override {
    const StoreValue* v = find(key);
    return v ? asInt(*v) : 0;
  }
  double getReal(std::string_view key) const override {
    const StoreValue* v = find(key);
    return v ? asReal(*v) : std::numeric_limits<double>::quiet_NaN();
  }
  bool getBool(std::string_view key) const override {
    const StoreValue* v = find(key);
    return v ? asBool(*v) : false;
  }
  std::optional<std::string> getText(std::string_view key) const override {
    const StoreValue* v = find(key);
    if (!v) return std::nullopt;
    return asText(*v);
  }
  bool has(std::string_view key) const override { return find(key) != nullptr; }
  void setInt(std::string_view key, int64_t value) override { set(key, value); }
  void setReal(std::string_view key, double value) override { set(key, value); }
  void setBool(std::string_view key, bool value) override { set(key, value); }
  void setText(std::string_view key, std::string value) override { set(key, std::move(value)); }

  bool persist() override {
    if (forgotten_) dirty_.clear();
    if (dirty_.empty()) return true;
    // A file removed or replaced under the open connection would swallow the writes unseen: start
    // again at the path, where the new file has none of the values yet.
    if (db_ && !stillAtPath()) closeDatabase();
    if (!db_) {
      if (!openDatabase()) return failed();
      for (const auto& [key, value] : values_) dirty_.insert(key);
    }
    tellFlushObserver(FlushPhase::Starting);
    if (!writeDirty()) return failed();
    dirty_.clear();
    faultReported_ = false;
    tellFlushObserver(FlushPhase::Committed);
    return true;
  }

  std::map<std::string, StoreValue> entries() const override {
    return std::map<std::string, StoreValue>(values_.begin(), values_.end());
  }

  void forgetFileAfterFork() override {
    // No SQLite call here: the connection, its statement and its shared memory are the parent's.
    upsert_.abandon();
    db_ = nullptr;
    forgotten_ = true;
  }

  const std::string& path() const { return path_; }

  // Why the file cannot take a write, or nullopt when it can: opened (again, if it could not be at
  // first) read-write, and a write of the format mark it already holds committed. No value changes.
  std::optional<std::string> writeProblem() {
    if (!db_ && !openDatabase()) return reason_;
    if (sqlite3_db_readonly(db_, "main") == 1) return std::string("the file can be read but not written");
    const std::string probe =
        "BEGIN IMMEDIATE; PRAGMA user_version=" + std::to_string(kFormatVersion) + "; COMMIT";
    if (exec(db_, probe.c_str()) != SQLITE_OK) {
      std::string reason = std::string("the file does not take a write: ") + sqlite3_errmsg(db_);
      rollback();
      return reason;
    }
    return std::nullopt;
  }

 private:
  const StoreValue* find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }

  // Replaces a key's value in memory and marks it for the next flush.
  void set(std::string_view key, StoreValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
      it = values_.emplace(std::string(key), std::move(value)).first;
    } else {
      it->second = std::move(value);
    }
    dirty_.insert(it->first);
  }

  // Binds a value to parameter index; a NaN real is stored as NULL (SQLite cannot hold NaN).
  static void bindValue(sqlite3_stmt* st, int index, const StoreValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
      sqlite3_bind_int64(st, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
      if (std::isnan(*d)) {
        sqlite3_bind_null(st, index);
      } else {
        sqlite3_bind_double(st, index, *d);
      }
    } else if (const auto* b = std::get_if<bool>(&value)) {
      sqlite3_bind_int(st, index, *b ? 1 : 0);
    } else {
      const std::string& text = std::get<std::string>(value);
      sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
  }

  // Writes the keys changed since the last flush in one transaction; false (reason_ set) when it
  // could not, with the transaction undone.
  bool writeDirty() {
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return abandon();
    sqlite3_stmt* st = upsert_.get();
    for (const std::string& key : dirty_) {
      const StoreValue& value = values_.find(key)->second;
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 2, kindOf(value), -1, SQLITE_STATIC);
      bindValue(st, 3, value);
      if (sqlite3_step(st) != SQLITE_DONE) {
        reason_ = sqlite3_errmsg(db_);
        sqlite3_reset(st);
        rollback();
        return false;
      }
    }
    sqlite3_reset(st);
    if (exec(db_, "COMMIT") != SQLITE_OK) return abandon();
    return true;
  }

  // Notes SQLite's reason for the last failure and undoes the open transaction; returns false.
  bool abandon() {
    reason_ = sqlite3_errmsg(db_);
    rollback();
    return false;
  }

  // Reports a failed flush on standard error unless a fault was reported since the last successful
  // flush (the game flushes often, so a lasting fault would otherwise fill the log); returns false.
  bool failed() {
    if (!faultReported_) {
      std::cerr << "store: cannot save to " << path_ << ": " << reason_
                << "; the values stay in memory and the next save tries again\n";
      faultReported_ = true;
    }
    return false;
  }

  // True when the path still names the file the connection has open.
  bool stillAtPath() const {
    struct stat now {};
    return ::stat(path_.c_str(), &now) == 0 && now.st_dev == fileDevice_ && now.st_ino == fileInode_;
  }

  // Undoes a transaction a failed flush left open.
  void rollback() {
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  }

  // Opens the file, moving it aside first when it is not a valid store; false when unreachable.
  bool openDatabase() {
    // SQLite would take an empty name for a private temporary file, and a folder cannot be opened.
    if (path_.empty()) {
      reason_ = "no file is named";
      return false;
    }
    std::error_code ec;
    if (fs::is_directory(path_, ec)) {
      reason_ = "it is a folder";
      return false;
    }
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty() && !fs::create_directories(parent, ec) && ec) {
      reason_ = "cannot make the folder " + parent.string() + ": " + ec.message();
      return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int rc =
          sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      const OpenResult result = rc == SQLITE_OK ? prepareDatabase() : classify(rc);
      struct stat file {};
      if (result == OpenResult::Ok && ::stat(path_.c_str(), &file) == 0) {
        fileDevice_ = file.st_dev;
        fileInode_ = file.st_ino;
        return true;
      }
      reason_ = result == OpenResult::Ok ? std::string("the file vanished as it was opened")
                : db_                    ? std::string(sqlite3_errmsg(db_))
                                         : std::string(sqlite3_errstr(rc));
      if (db_ && result != OpenResult::Ok && sqlite3_db_readonly(db_, "main") == 1) {
        reason_ = "the file can be read but not written (" + reason_ + ")";
      }
      closeDatabase();
      if (result != OpenResult::Invalid || attempt > 0) return false;
      const std::string aside = moveAside(path_);
      if (aside.empty()) {
        reason_ = "it is not a valid store and could not be moved aside";
        if (!faultReported_) {
          std::cerr << "store: " << path_ << " is not a valid store and could not be moved aside; "
                    << "keeping values in memory only\n";
          faultReported_ = true;
        }
        return false;
      }
      std::cerr << "store: " << path_ << " is not a valid store; kept it as " << aside
                << " and started an empty store\n";
    }
    return false;
  }

  // Checks an open file, creates the table in an empty one, and loads its rows.
  OpenResult prepareDatabase() {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A save file is outside input: it may carry SQL of its own. Defensive mode keeps statements
    // away from the file's internals, an untrusted schema runs no function with side effects, and
    // triggers and views never run on this connection (none of ours has any).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    keptCopy_.clear();
    if (!synced_) exec(db_, "PRAGMA synchronous=OFF");  // from the first write on
    {
      Statement check;
      int rc = check.prepare(db_, "PRAGMA quick_check");
      if (rc != SQLITE_OK) return classify(rc);
      rc = sqlite3_step(check.get());
      if (rc != SQLITE_ROW) return classify(rc);
      const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
      if (!verdict || std::string_view(verdict) != "ok") return OpenResult::Invalid;
    }
    int rc = SQLITE_OK;
    const int64_t appId = pragmaNumber(db_, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK) return classify(rc);
    const int64_t version = pragmaNumber(db_, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return classify(rc);
    const int64_t objects = pragmaNumber(db_, "SELECT count(*) FROM sqlite_schema", rc);
    if (rc != SQLITE_OK) return classify(rc);
    if (appId == 0 && version == 0 && objects == 0) {
      if (!createSchema()) return OpenResult::Unavailable;
    } else if (appId != kFormatId || version != kFormatVersion) {
      return OpenResult::Invalid;
    }
    const OpenResult schema = keepOnlyOurSchema();
    if (schema != OpenResult::Ok) return schema;
    const OpenResult loaded = loadRows();
    if (loaded != OpenResult::Ok) return loaded;
    // Write-ahead logging makes each flush one synced append; without it (a file system that
    // cannot share memory) the rollback journal with FULL sync is just as durable.
    exec(db_, "PRAGMA journal_mode=WAL");
    exec(db_, synced_ ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    rc = upsert_.prepare(db_, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)");
    return rc == SQLITE_OK ? OpenResult::Ok : classify(rc);
  }

  // Marks an empty file as ours and creates the table, in one transaction.
  bool createSchema() {
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
    const std::string sql = "PRAGMA application_id=" + std::to_string(kFormatId) +
                            "; PRAGMA user_version=" + std::to_string(kFormatVersion) + "; " + kTableSql +
                            "; COMMIT";
    if (exec(db_, sql.c_str()) != SQLITE_OK) {
      rollback();
      return false;
    }
    return true;
  }

  // Accepts only the schema the store makes: its one table, as it creates it. Any other table, view,
  // trigger or index (and a table of ours defined otherwise) is foreign: a copy of the file as it
  // was is kept aside, the foreign objects are dropped and the rows stay, in one transaction, and one
  // line says so. SQLite's own bookkeeping tables hold no code and are left alone.
  OpenResult keepOnlyOurSchema() {
    Statement list;
    int rc = list.prepare(db_, "SELECT type, name, sql FROM sqlite_schema");
    if (rc != SQLITE_OK) return classify(rc);
    struct Object {
      std::string type, name;
    };
    std::vector<Object> foreign;
    bool ours = false;   // our table, exactly as made
    bool table = false;  // a table of our name, however made
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
      const auto column = [&](int i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), i));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(list.get(), i)))
                    : std::string();
      };
      Object object{column(0), column(1)};
      const bool null = sqlite3_column_type(list.get(), 2) == SQLITE_NULL;
      if (object.type == "table" && object.name == "kv") {
        table = true;
        ours = !null && column(2) == kTableSql;
        if (ours) continue;
      } else if (object.type == "table" &&
                 (object.name == "sqlite_sequence" || object.name.starts_with("sqlite_stat"))) {
        continue;
      } else if (object.type == "index" && null && object.name.starts_with("sqlite_autoindex_")) {
        continue;  // a key's own index: it goes with its table
      }
      foreign.push_back(std::move(object));
    }
    if (rc != SQLITE_DONE) return classify(rc);
    list.clear();
    if (foreign.empty()) return OpenResult::Ok;
    if (!table) return OpenResult::Invalid;  // no rows of ours to keep
    {
      Statement columns;  // a table of our name without our columns is no store of ours
      if (columns.prepare(db_, "SELECT key, kind, value FROM kv LIMIT 0") != SQLITE_OK)
        return OpenResult::Invalid;
    }
    const std::string copy = keepCopy();
    if (copy.empty()) {
      std::cerr << "store: " << path_ << " holds " << foreign.size()
                << " objects of its own and no copy of it could be made; they stay, never run\n";
      return OpenResult::Ok;
    }
    // Triggers and views first, then indexes, then tables: each drop may take later ones with it.
    const auto order = [](const std::string& type) {
      return type == "trigger" ? 0 : type == "view" ? 1 : type == "index" ? 2 : 3;
    };
    std::stable_sort(foreign.begin(), foreign.end(),
                     [&](const Object& a, const Object& b) { return order(a.type) < order(b.type); });
    std::string named;
    bool ok = exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK;
    for (const Object& object : foreign) {
      if (!named.empty()) named += ", ";
      named += object.type + " \"" + object.name.substr(0, 40) + "\"";
      if (!ok || object.name == "kv") continue;
      const std::string word = object.type == "trigger" ? "TRIGGER"
                               : object.type == "view"  ? "VIEW"
                               : object.type == "index" ? "INDEX"
                                                        : "TABLE";
      ok = exec(db_, ("DROP " + word + " IF EXISTS " + quoted(object.name)).c_str()) == SQLITE_OK;
    }
    // Our table made otherwise: its rows move to the table as the store makes it.
    if (ok && !ours) {
      ok = exec(db_, "ALTER TABLE kv RENAME TO kv_foreign") == SQLITE_OK &&
           exec(db_, kTableSql) == SQLITE_OK &&
           exec(db_, "INSERT OR IGNORE INTO kv(key, kind, value) SELECT key, kind, value FROM kv_foreign") ==
               SQLITE_OK &&
           exec(db_, "DROP TABLE kv_foreign") == SQLITE_OK;
    }
    if (!ok || exec(db_, "COMMIT") != SQLITE_OK) {
      rollback();
      // The file goes aside whole, so the copy is not needed.
      std::error_code ec;
      fs::remove(keptCopy_, ec);
      fs::remove(keptCopy_ + "-wal", ec);
      keptCopy_.clear();
      return OpenResult::Invalid;
    }
    std::cerr << "store: " << path_ << " held SQL objects the game never made (" << named
              << "); kept a copy as " << copy << ", dropped them and loaded the rows\n";
    return OpenResult::Ok;
  }

  // A name quoted for SQL.
  static std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  }

  // A copy of the file as it was when opened, made once per open however many repairs need it.
  std::string keepCopy() {
    if (keptCopy_.empty()) keptCopy_ = copyAside(path_);
    return keptCopy_;
  }

  // Reads every row into memory (keys written since, which are newer, win). A table that cannot be
  // read makes the file invalid; a row of the wrong shape (a kind the store does not know, a value
  // that is not of its kind, a key that is not text) is dropped alone: see dropRows.
  OpenResult loadRows() {
    Statement select;
    int rc = select.prepare(db_, "SELECT key, kind, value FROM kv");
    if (rc != SQLITE_OK) return (rc & 0xff) == SQLITE_ERROR ? OpenResult::Invalid : classify(rc);
    std::map<std::string, StoreValue, std::less<>> rows;
    std::vector<BadRow> bad;
    sqlite3_stmt* st = select.get();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
        bad.push_back({std::nullopt, "a key that is not text"});
        continue;
      }
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      if (sqlite3_column_type(st, 1) != SQLITE_TEXT) {
        bad.push_back({std::move(key), "its kind is not text"});
        continue;
      }
      const std::string_view kind(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                  static_cast<size_t>(sqlite3_column_bytes(st, 1)));
      const int type = sqlite3_column_type(st, 2);
      const int64_t whole = sqlite3_column_int64(st, 2);
      if (kind == "int" && type == SQLITE_INTEGER) {
        rows.emplace(std::move(key), whole);
      } else if (kind == "real" && type == SQLITE_FLOAT) {
        rows.emplace(std::move(key), sqlite3_column_double(st, 2));
      } else if (kind == "real" && type == SQLITE_NULL) {
        rows.emplace(std::move(key), std::numeric_limits<double>::quiet_NaN());
      } else if (kind == "bool" && type == SQLITE_INTEGER && (whole == 0 || whole == 1)) {
        rows.emplace(std::move(key), whole == 1);
      } else if (kind == "text" && type == SQLITE_TEXT) {
        std::string text(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                         static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        rows.emplace(std::move(key), std::move(text));
      } else if (kind != "int" && kind != "real" && kind != "bool" && kind != "text") {
        bad.push_back({std::move(key), "its kind \"" + std::string(kind.substr(0, 40)) +
                                           "\" is not one of int, real, bool, text"});
      } else {
        const std::string held = type == SQLITE_INTEGER ? "the whole number " + std::to_string(whole)
                                 : type == SQLITE_FLOAT ? std::string("a real")
                                 : type == SQLITE_TEXT  ? std::string("text")
                                 : type == SQLITE_BLOB  ? std::string("bytes")
                                                        : std::string("no value");
        bad.push_back({std::move(key), "a row of kind " + std::string(kind) + " holds " + held});
      }
    }
    if (rc != SQLITE_DONE) return classify(rc);
    select.clear();
    for (auto& [key, value] : rows) values_.try_emplace(key, std::move(value));
    if (!bad.empty()) dropRows(bad);
    return OpenResult::Ok;
  }

  // A row the store cannot read: its key (none when the key is not text) and what is wrong with it.
  struct BadRow {
    std::optional<std::string> key;
    std::string what;
  };

  // Keeps a copy of the file as it is beside it, then deletes the bad rows from the file (so the next
  // start does not find them again), saying on standard error which keys were dropped and where the
  // copy is. Without a copy the rows stay in the file, unread.
  void dropRows(const std::vector<BadRow>& bad) {
    for (size_t i = 0; i < bad.size() && i < kNamedDrops; ++i) {
      std::cerr << "store: " << path_ << ": dropped "
                << (bad[i].key ? "\"" + *bad[i].key + "\": " + bad[i].what : bad[i].what) << "\n";
    }
    if (bad.size() > kNamedDrops) {
      std::cerr << "store: " << path_ << ": dropped " << bad.size() - kNamedDrops << " more rows\n";
    }
    const std::string copy = keepCopy();
    if (copy.empty()) {
      std::cerr << "store: " << path_ << " holds " << bad.size()
                << " rows it cannot read and no copy of it could be made; the rows stay in the file\n";
      return;
    }
    std::cerr << "store: " << path_ << " held " << bad.size() << " rows it cannot read; kept a copy as "
              << copy << " and loaded the other rows\n";
    Statement remove;
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return;
    bool ok = exec(db_, "DELETE FROM kv WHERE typeof(key) != 'text'") == SQLITE_OK &&
              remove.prepare(db_, "DELETE FROM kv WHERE key = ?1") == SQLITE_OK;
    for (const BadRow& row : bad) {
      if (!ok || !row.key) continue;
      sqlite3_reset(remove.get());
      sqlite3_bind_text(remove.get(), 1, row.key->data(), static_cast<int>(row.key->size()), SQLITE_STATIC);
      ok = sqlite3_step(remove.get()) == SQLITE_DONE;
    }
    remove.clear();
    if (!ok || exec(db_, "COMMIT") != SQLITE_OK) rollback();
  }

  void closeDatabase() {
    upsert_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  std::string path_;
  bool synced_ = true;  // commits are synced to the disk (all but a throwaway file's)
  sqlite3* db_ = nullptr;
  Statement upsert_;
  std::map<std::string, StoreValue, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  // keys written since the last successful flush
  dev_t fileDevice_ = 0;                      // the open file, to notice it removed or replaced
  ino_t fileInode_ = 0;
  std::string keptCopy_;        // the copy of the file this open kept aside, if any
  std::string reason_;          // why the last open or write failed, for the report
  bool faultReported_ = false;  // a fault was reported since the last successful flush
  bool forgotten_ = false;      // the file was let go in a forked child: flushes write nothing
};

}  // namespace

// The hub's stores by identifier, and the one file every identifier uses when --save gave one.
struct StoreHub::Impl {
  std::string dir;
  std::optional<std::string> singleFile;
  bool synced = true;
  std::map<std::string, std::unique_ptr<SqliteStore>, std::less<>> stores;
};

StoreHub::StoreHub(std::string dir) : impl_(std::make_unique<Impl>()) {
  impl_->dir = std::move(dir);
}

StoreHub::~StoreHub() = default;

// Returns the identifier's store, opening its file the first time.
Store& StoreHub::open(const std::string& appId) {
  const std::string id = impl_->singleFile ? std::string() : appId;
  auto it = impl_->stores.find(id);
  if (it == impl_->stores.end()) {
    std::string path = impl_->singleFile ? *impl_->singleFile : impl_->dir + "/" + appId + ".sqlite";
    it = impl_->stores.emplace(id, std::make_unique<SqliteStore>(std::move(path), impl_->synced)).first;
  }
  return *it->second;
}

// Opens the store and throws StoreError when its file does not take a write.
Store& StoreHub::openWritable(const std::string& appId) {
  auto& store = static_cast<SqliteStore&>(open(appId));
  if (const auto problem = store.writeProblem()) {
    throw StoreError("cannot save to \"" + store.path() + "\": " + *problem);
  }
  return store;
}

// A hub whose every identifier opens the store in path.
std::unique_ptr<StoreHub> StoreHub::forFile(std::string path) {
  auto hub = std::make_unique<StoreHub>(fs::path(path).parent_path().string());
  hub->impl_->singleFile = std::move(path);
  return hub;
}

std::unique_ptr<StoreHub> StoreHub::forThrowawayFile(std::string path) {
  auto hub = forFile(std::move(path));
  hub->impl_->synced = false;
  return hub;
}

// The app's folder in the user's data directory, created when missing.
std::string StoreHub::defaultDir(const std::string& folder) {
  if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos) {
    throw std::invalid_argument("store folder: expected one plain folder name, got \"" + folder + "\"");
  }
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      home = pw && pw->pw_dir ? pw->pw_dir : ".";
    }
    base = fs::path(home) / ".local" / "share";
  }
  const fs::path dir = base / folder;
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir.string();
}

}  // namespace platform
