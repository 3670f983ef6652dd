// The table of stored keys and the checked reader.
#include "game/shell/SavedValues.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "game/shell/NameRules.h"
#include "game/shell/SavedLimits.h"

namespace game {
namespace {

// Stored times lie at most this far around now. A clock set back by up to a day thus keeps its effect
// on the floor (fewer arrivals, charges waiting for the clock); anything further ahead, or further
// back than any save of this game can be, comes from a damaged save.
constexpr int64_t kTimePast = 20LL * 366 * 86400;  // 20 years
constexpr int64_t kTimeAhead = 86400;              // a day
// Spawn ticks may be stored below 0 (a wait before the next customer), by at most a day of ticks.
constexpr double kMinCount = -864'000;
// Bounds of the stored screen metrics: the screen flag's 8192 pixels a side, and far beyond any
// layout for the derived values.
constexpr double kMaxPixels = 8192;
constexpr double kFar = 1e9;

}  // namespace

const std::vector<SavedKey>& savedKeys() {
  static const std::vector<SavedKey> table = [] {
    using R = SavedRule;
    constexpr double kCoins = SavedLimits::kCoins, kCounts = SavedLimits::kCount;
    // The floor's keys: kept as whole numbers.
    const auto whole = [](SavedKey row) {
      row.whole = true;
      return row;
    };
    std::vector<SavedKey> t = {
        // set-up and settings
        {"ft", R::AsRead},
        {"fname", R::Name},
        {"mname", R::Name},
        {"soundd", R::AsRead},
        // screen metrics, measured again at every start (out of range: the 640 x 960 screen's)
        {"sw", R::Metric, 1, kMaxPixels, 640},
        {"sh", R::Metric, 1, kMaxPixels, 960},
        {"ssw", R::Metric, 1, kMaxPixels, 640},
        {"ssh", R::Metric, 1, kMaxPixels, 960},
        {"hhhh", R::Metric, -kFar, kFar, 0},
        {"hhhhh", R::Metric, -kFar, kFar, 960},
        {"pad", R::Metric, 1 / kMaxPixels, kMaxPixels, 1.5},
        {"ps", R::Metric, -kFar, kFar, 0},
        // economy and shops
        whole({"coin", R::Nearest, 0, kCoins}),
        whole({"car", R::OrZero, 0, 3}),
        {"car1lev", R::Nearest, 0, 3},
        {"car2lev", R::Nearest, 0, 3},
        {"car3lev", R::Nearest, 0, 3},
        // shop floor, visit charges and video cool-downs
        whole({"kpkp", R::Nearest, 0, SavedLimits::kCharges}),
        whole({"coldt", R::Time}),
        whole({"oldtime", R::Time}),
        whole({"num", R::Nearest, 0, kCounts}),
        whole({"count", R::Nearest, kMinCount, kCounts}),
        whole({"cp", R::Nearest, 0, kCounts}),
        whole({"cmc", R::Nearest, 0, kCounts}),
        {"ct", R::CoolDown, 0, 0, 1800},   // the new game's value: its cool-down long over
        {"dayold", R::CoolDown, 0, 0, 0},  // absent reads as 0: ready
    };
    for (const BoyProgress& m : boysProgress()) {
      t.push_back({m.levelKey.c_str(), R::Level, 0, 0, 0, m.boy});
    }
    // Emblems 5 and 6: levels the album reads and nothing writes (the first boys' cap).
    t.push_back({"k5lev", R::Nearest, 0, 7, 0, 0, false});
    t.push_back({"k6lev", R::Nearest, 0, 7, 0, 0, false});
    for (const BoyProgress& m : boysProgress()) {
      t.push_back({m.pointsKey.c_str(), R::Points, 0, 0, 0, m.boy});
    }
    static const std::vector<std::string> presents = [] {
      std::vector<std::string> keys;
      for (int boy = 1; boy <= 4; ++boy) {
        for (int m = 1; m <= 5; ++m) keys.push_back("k" + std::to_string(boy) + "p" + std::to_string(m));
      }
      return keys;
    }();
    for (const std::string& key : presents) t.push_back({key.c_str(), R::AsRead});
    return t;
  }();
  return table;
}

const SavedKey& savedKey(std::string_view key) {
  for (const SavedKey& row : savedKeys()) {
    if (key == row.key) return row;
  }
  throw std::logic_error("no stored key \"" + std::string(key) + "\" in the table of saved values");
}

namespace {

// A stored value as a line shows it.
std::string shown(const platform::Store& store, std::string_view key) {
  const std::map<std::string, platform::StoreValue> entries = store.entries();
  const auto it = entries.find(std::string(key));
  if (it == entries.end()) return "nothing";
  if (const auto* text = std::get_if<std::string>(&it->second)) {
    std::string cut = text->size() > 40 ? text->substr(0, 40) + "…" : *text;
    return "\"" + cut + "\" (" + std::to_string(text->size()) + " bytes)";
  }
  return store.getText(key).value_or("");
}

// Says on standard error, once a run for each store, key and value, that a stored value was repaired
// (a key the game never writes, read again and again, is named once).
void report(const platform::Store& store, const SavedKey& row, const std::string& range,
            const std::string& used) {
  static std::set<std::tuple<const platform::Store*, std::string, std::string>> said;
  const std::string value = shown(store, row.key);
  if (!said.emplace(&store, row.key, value).second) return;
  std::cerr << "save: the saved " << row.key << " = " << value << " is " << range << "; read as " << used
            << (row.written ? " and stored" : "") << "\n";
}

// A number as a line shows it.
std::string text(double v) {
  std::ostringstream out;
  out.precision(15);
  out << v;
  return out.str();
}

// The need of a boy's level, or 0 when the level has none (not met).
int64_t needOf(int boy, int64_t level) {
  const BoyProgress& m = boyProgress(boy);
  if (level < 1) return 0;
  return m.needs[static_cast<size_t>(std::min<int64_t>(level, m.cap()) - 1)];
}

// Stores a repaired whole number, for the caller's flush.
void storeInt(platform::Store& store, const SavedKey& row, int64_t value, bool& stored) {
  if (!row.written) return;
  store.setInt(row.key, value);
  stored = true;
}

// True when the key holds the whole number v: a whole number reads the same as a real, a fraction, a
// word or a number past 64 bits does not, and a Boolean (read as 0 or 1) shows itself in its text.
bool storedWhole(const platform::Store& store, std::string_view key, int64_t v) {
  if (store.getReal(key) != static_cast<double>(v)) return false;
  return (v != 0 && v != 1) || store.getText(key) == std::to_string(v);
}

// readSavedInt without its flush: `stored` is set when a repair was stored.
int64_t readInt(platform::Store& store, std::string_view key, int64_t now, bool& stored) {
  const SavedKey& row = savedKey(key);
  if (!store.has(key)) return store.getInt(key);
  const int64_t v = store.getInt(key);  // 64 bits, as the store converts
  const bool whole = !row.whole || storedWhole(store, key, v);
  constexpr const char* kNotWhole = "not a whole number";
  int64_t lo = static_cast<int64_t>(row.lo), hi = static_cast<int64_t>(row.hi);
  std::string range;
  switch (row.rule) {
    case SavedRule::Time: {
      const bool inWindow = v == 0 || (v >= now - kTimePast && v <= now + kTimeAhead);
      if (inWindow && whole) return v;
      const int64_t used = inWindow ? v : now;
      report(store, row, inWindow ? kNotWhole : "not 0 nor within 20 years before now and a day after",
             std::to_string(used));
      storeInt(store, row, used, stored);
      return used;
    }
    case SavedRule::Level:
      hi = boyProgress(row.boy).cap();
      range = "outside 0 to " + std::to_string(hi) + " (the boy's cap)";
      break;
    case SavedRule::Points: {
      const int64_t level = readSavedInt(store, boyProgress(row.boy).levelKey);
      hi = std::max<int64_t>(0, needOf(row.boy, level) - 1);
      range = "outside 0 to " + std::to_string(hi) + " (at level " + std::to_string(level) + ")";
      break;
    }
    case SavedRule::Metric:
    case SavedRule::CoolDown:
      return static_cast<int64_t>(readSavedReal(store, key, now));
    case SavedRule::Nearest:
    case SavedRule::OrZero:
      range = "outside " + std::to_string(lo) + " to " + std::to_string(hi);
      break;
    case SavedRule::Name:
    case SavedRule::AsRead:
      throw std::logic_error("the stored key \"" + std::string(key) + "\" is not a number");
  }
  const bool inRange = v >= lo && v <= hi;
  if (inRange && whole) return v;
  const int64_t used = inRange ? v : row.rule == SavedRule::OrZero ? 0 : std::clamp(v, lo, hi);
  report(store, row, inRange ? kNotWhole : range, std::to_string(used));
  storeInt(store, row, used, stored);
  return used;
}

}  // namespace

int64_t readSavedInt(platform::Store& store, std::string_view key, int64_t now) {
  bool stored = false;
  const int64_t value = readInt(store, key, now, stored);
  if (stored) store.flushOrRetryLater();
  return value;
}

std::vector<int64_t> readSavedInts(platform::Store& store, std::span<const std::string_view> keys,
                                   int64_t now) {
  bool stored = false;
  std::vector<int64_t> values;
  values.reserve(keys.size());
  for (std::string_view key : keys) values.push_back(readInt(store, key, now, stored));
  if (stored) store.flushOrRetryLater();
  return values;
}

double readSavedReal(platform::Store& store, std::string_view key, int64_t now) {
  const SavedKey& row = savedKey(key);
  if (!store.has(key)) return store.getReal(key);
  const double v = store.getReal(key);
  double lo = row.lo, hi = row.hi;
  switch (row.rule) {
    case SavedRule::CoolDown:
      lo = 0;
      hi = static_cast<double>(now + kTimeAhead);
      break;
    case SavedRule::Metric:
      break;
    default:
      return static_cast<double>(readSavedInt(store, key, now));
  }
  if (std::isfinite(v) && v >= lo && v <= hi) return v;
  const std::string range = row.rule == SavedRule::CoolDown ? "not a time from 0 to a day after now"
                                                            : "outside " + text(lo) + " to " + text(hi);
  report(store, row, range, text(row.readAs));
  if (row.written) {
    // Whole-number metrics are stored as whole numbers, as the game writes them.
    if (key == "sw" || key == "sh") {
      store.setInt(row.key, static_cast<int64_t>(row.readAs));
    } else {
      store.setReal(row.key, row.readAs);
    }
    store.flushOrRetryLater();
  }
  return row.readAs;
}

bool readSavedBool(platform::Store& store, std::string_view key) {
  if (savedKey(key).rule != SavedRule::AsRead) {
    throw std::logic_error("the stored key \"" + std::string(key) + "\" is not a Boolean");
  }
  return store.getBool(key);
}

std::optional<std::string> readSavedName(platform::Store& store, std::string_view key) {
  const SavedKey& row = savedKey(key);
  if (row.rule != SavedRule::Name)
    throw std::logic_error("the stored key \"" + std::string(key) + "\" is no name");
  const std::optional<std::string> stored = store.getText(key);
  if (!stored) return stored;
  const std::string name = cleanName(*stored);
  if (name == *stored) return stored;
  report(store, row, "not a name as the name field keeps it (at most 4 characters)", "\"" + name + "\"");
  // The two names are always written together: the other one goes with this one, as it reads.
  const std::string other = key == "fname" ? "mname" : "fname";
  std::optional<std::string> otherName = store.getText(other);
  if (otherName) otherName = cleanName(*otherName);
  if (otherName && !otherName->empty() && !name.empty()) {
    store.setText(row.key, name);
    store.setText(other, *otherName);
    store.flushOrRetryLater();
  }
  return name;
}

bool readOpeningDone(platform::Store& store) {
  const std::map<std::string, platform::StoreValue> entries = store.entries();
  const auto it = entries.find("ft");
  if (it != entries.end() && std::holds_alternative<bool>(it->second)) return std::get<bool>(it->second);
  const auto held = [&](const char* key) {
    const auto e = entries.find(key);
    return e != entries.end() && store.getInt(key) != 0;
  };
  const auto above = [&](const char* key, int64_t level) {
    return entries.contains(key) && store.getInt(key) > level;
  };
  bool progress = above("car1lev", 1) || above("car2lev", 0) || above("car3lev", 0) || held("coin");
  for (const BoyProgress& m : boysProgress()) progress = progress || above(m.levelKey.c_str(), 0);
  if (!progress) return store.getBool("ft");
  std::cerr << "save: the saved ft = "
            << (it == entries.end() ? std::string("nothing") : store.getText("ft").value_or(""))
            << " cannot be read as finished or not, over a game in progress; read as true and stored\n";
  store.setBool("ft", true);
  store.flushOrRetryLater();
  return true;
}

}  // namespace game
