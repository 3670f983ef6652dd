// The app-local key-value store (SQLite underneath).
//
// One store per application identifier, shared by every holder: a write is visible to every reader at
// once and persisted by the next flush, which is one transaction. Values are typed (int, real, Boolean,
// text); a read converts to the type asked for, and an absent key reads as 0, NaN, false or null.
// A file that is not a valid store is moved aside (never overwritten), a line on standard error says
// so, and the store starts empty.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

using StoreValue = std::variant<int32_t, double, bool, std::string>;

class Store {
 public:
  virtual ~Store() = default;
  virtual int32_t getInt(std::string_view key) const = 0;    // absent: 0; a real is cut toward zero
  virtual double getReal(std::string_view key) const = 0;    // absent: NaN
  virtual bool getBool(std::string_view key) const = 0;      // absent: false
  virtual std::optional<std::string> getText(std::string_view key) const = 0;  // absent: null
  virtual bool has(std::string_view key) const = 0;
  virtual void setInt(std::string_view key, int32_t value) = 0;
  virtual void setReal(std::string_view key, double value) = 0;
  virtual void setBool(std::string_view key, bool value) = 0;
  virtual void setText(std::string_view key, std::string value) = 0;
  // Persists every write so far in one transaction. Returns false when it failed (values stay in
  // memory and go with the next flush).
  virtual bool flush() = 0;
  // Every key with its value as written (for dumps and tests).
  virtual std::map<std::string, StoreValue> entries() const = 0;
};

// Opens stores by application identifier; every open of one identifier returns the same store.
class StoreHub {
 public:
  // dir: the folder holding one file per identifier ("<dir>/<identifier>.sqlite").
  explicit StoreHub(std::string dir);
  ~StoreHub();
  Store& open(const std::string& appId);
  // Uses exactly this file for every identifier (the --save flag).
  static std::unique_ptr<StoreHub> forFile(std::string path);
  // $XDG_DATA_HOME/kitchencar, or ~/.local/share/kitchencar.
  static std::string defaultDir();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
