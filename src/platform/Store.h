// The app-local key-value store (SQLite underneath).
//
// One store per application identifier, shared by every holder: a write is visible to every reader at
// once and persisted by the next flush, which is one transaction. Values are typed (int, real, Boolean,
// text); a read converts to the type asked for, and an absent key reads as 0, NaN, false or null.
// A file that is not a valid store is renamed to "<file>.broken-<UTC time>[-N]" (never overwriting
// anything), a line on standard error says so, and the store starts empty. A valid store holding some
// rows it cannot read (an unknown kind, a value not of its kind) keeps its other rows: a copy of the
// file goes to that name, the bad rows are dropped from the file, and standard error names each key.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

using StoreValue = std::variant<int64_t, double, bool, std::string>;

// How a value written with one type reads as another (the same rules for every holder):
//
//   stored \ read | getInt                 | getReal        | getBool              | getText
//   int           | itself                 | exact          | != 0                 | decimal, "-12"
//   real          | cut toward zero,       | itself         | != 0 (NaN: false)    | shortest text that
//                 | clamped to int64,      |                |                      | reads back the same:
//                 | NaN: 0                 |                |                      | "0.5", "1800", "nan"
//   bool          | 1 / 0                  | 1.0 / 0.0      | itself               | "true" / "false"
//   text          | its number as for a    | its number,    | "true", or a number  | itself
//                 | real; not a number: 0  | else NaN       | != 0; else false     |
//
// Text is a number when, apart from surrounding spaces, it is a whole decimal number in C syntax
// ("12", "-3.5", "1e3", "nan", "inf"); anything else (empty, "12px", "0x10") is not.
// An absent key reads as 0, NaN, false and null (std::nullopt).
class Store {
 public:
  virtual ~Store() = default;
  virtual int64_t getInt(std::string_view key) const = 0;
  virtual double getReal(std::string_view key) const = 0;
  virtual bool getBool(std::string_view key) const = 0;
  virtual std::optional<std::string> getText(std::string_view key) const = 0;
  virtual bool has(std::string_view key) const = 0;
  // A write replaces the key's value and its type; every holder reads it at once.
  virtual void setInt(std::string_view key, int64_t value) = 0;
  virtual void setReal(std::string_view key, double value) = 0;
  virtual void setBool(std::string_view key, bool value) = 0;
  virtual void setText(std::string_view key, std::string value) = 0;
  // Persists every key written since the last successful flush in one durable transaction, so a
  // crash at any moment leaves the previous flush or this one, never a mix. Returns false when it
  // failed (the file cannot be opened or written, the disk is full, the file is locked): the values
  // stay in memory and go with the next flush. The first failure after a success is reported on
  // standard error, once however often the flush is retried. A file removed or replaced while the
  // store is open is made again at its path, with every value. Nothing is flushed on destruction:
  // what was never flushed is lost.
  // (A public non-virtual call over the store's own persist(), so that every caller is warned when it
  // drops the result: compilers do not check [[nodiscard]] through a virtual call.)
  [[nodiscard]] bool flush() { return persist(); }
  // A flush for callers that carry on whatever happens: a failure has been reported and the values
  // wait for the next flush, so there is nothing more to do with the result.
  void flushOrRetryLater() { static_cast<void>(flush()); }
  // Every key with its value as written (for dumps and tests).
  virtual std::map<std::string, StoreValue> entries() const = 0;
  // For the child of a fork of the process that opened the store (a tool that copies a running game
  // to try paths from its live state): lets go of the file without a call into it, since a database
  // connection must never be used on both sides of a fork. The values stay in memory; every later
  // flush succeeds and writes nothing, so the parent's file is left exactly as the parent keeps it.
  virtual void forgetFileAfterFork() {}

  // What a flush observer hears: a flush that has something to write is about to begin its
  // transaction, or its commit has returned. Either way the values are every key the file holds once
  // that transaction is committed.
  enum class FlushPhase { Starting, Committed };
  using FlushObserver = std::function<void(FlushPhase, const std::map<std::string, StoreValue>&)>;
  // A test hook (the kill harness reports each flush to the process that kills it): the observer
  // hears every flush of this store that writes, from inside the flush; null removes it. The game
  // never sets one.
  void observeFlushes(FlushObserver observer) { flushObserver_ = std::move(observer); }

 protected:
  // What flush() does, as each kind of store does it.
  virtual bool persist() = 0;
  // Tells the observer, when there is one, that a flush reached that phase.
  void tellFlushObserver(FlushPhase phase) const {
    if (flushObserver_) flushObserver_(phase, entries());
  }

 private:
  FlushObserver flushObserver_;
};

// A store file that cannot be used to save: "cannot save to "PATH": why".
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens stores by application identifier; every open of one identifier returns the same store.
class StoreHub {
 public:
  // dir: the folder holding one file per identifier ("<dir>/<identifier>.sqlite").
  explicit StoreHub(std::string dir);
  ~StoreHub();
  Store& open(const std::string& appId);
  // Opens the identifier's store for a run and proves that its file takes a write: throws StoreError
  // naming the file and the reason when it cannot (no file named, a folder that cannot be made, a
  // folder where the file should be, a file that only reads, a broken file that cannot be moved
  // aside). Nothing in the file changes. Later failures are the flush's to report and retry.
  Store& openWritable(const std::string& appId);
  // Uses exactly this file: every identifier opens the one store it holds (the --save flag).
  static std::unique_ptr<StoreHub> forFile(std::string path);
  // The same for a file removed at the end of the run (the headless player's fresh save): its
  // commits are not synced to the disk, since nothing of it is kept.
  static std::unique_ptr<StoreHub> forThrowawayFile(std::string path);
  // The app's folder under the user's data directory: $XDG_DATA_HOME/<folder>, or
  // ~/.local/share/<folder> (created when missing). folder is one plain name (the configuration's);
  // throws std::invalid_argument when it is empty, ".", ".." or holds a slash.
  static std::string defaultDir(const std::string& folder);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
