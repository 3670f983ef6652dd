// Test support for the boys' screens: a store that writes down every write and flush in order, and
// the real game booted headless on a finished new game, from whose floor AppRoot is sent to the
// boys' labels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/headless/ScriptPlayer.h"
#include "game/boys/AffectionBar.h"
#include "game/boys/EpisodeRouter.h"
#include "game/boys/VisitScreen.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SaveKeys.h"
#include "game/talk/TalkScene.h"
#include "platform/Stage.h"
#include "platform/Store.h"
#include "support/GameHarness.h"

namespace boys_test {

// An in-memory store that logs "key=value" for each write and "flush" for each flush, in order.
class RecordingStore : public platform::Store {
 public:
  std::vector<std::string> log;

  int64_t getInt(std::string_view key) const override {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? 0 : it->second;
  }
  double getReal(std::string_view key) const override {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(it->second);
  }
  bool getBool(std::string_view key) const override { return getInt(key) != 0; }
  std::optional<std::string> getText(std::string_view key) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return std::to_string(it->second);
  }
  bool has(std::string_view key) const override { return values_.contains(std::string(key)); }
  void setInt(std::string_view key, int64_t value) override { write(key, value); }
  void setReal(std::string_view key, double value) override { write(key, static_cast<int64_t>(value)); }
  void setBool(std::string_view key, bool value) override { write(key, value ? 1 : 0); }
  void setText(std::string_view key, std::string value) override { write(key, std::stoll(value)); }
  bool persist() override {
    log.push_back("flush");
    return true;
  }
  std::map<std::string, platform::StoreValue> entries() const override {
    std::map<std::string, platform::StoreValue> out;
    for (const auto& [k, v] : values_) out[k] = v;
    return out;
  }
  // Sets a value without logging it (what the save held before the test).
  void preset(const std::string& key, int64_t value) { values_[key] = value; }

 private:
  void write(std::string_view key, int64_t value) {
    values_[std::string(key)] = value;
    log.push_back(std::string(key) + "=" + std::to_string(value));
  }
  std::map<std::string, int64_t> values_;
};

// The game on a new-game store, standing on the floor, with helpers to reach the boys' screens.
class BoysGame {
 public:
  explicit BoysGame(testing_support::HarnessOptions options = {}) : game(options) {}

  testing_support::GameHarness game;

  // Fills the store (a new game with names, then any extra keys), starts, and waits on the floor.
  void enter(const std::function<void(platform::Store&)>& extra = nullptr) {
    game.frames(10);
    platform::Store& store = game.store();
    game::writeNewGame(store);
    store.setText("fname", "山田");
    store.setText("mname", "花子");
    if (extra) extra(store);
    ASSERT_TRUE(store.flush());
    app().opf = false;  // no launch interstitial over the floor of these tests
    ASSERT_TRUE(game.tap("startBtn"));
    game.wait(300);
    ASSERT_EQ(game.label(), "game");
    game.wait(300);  // the floor's buttons take taps from 0.3 s after its entry
  }

  game::AppRoot& app() { return game::AppRoot::of(game.root()); }
  platform::Store& store() { return game.store(); }

  // Moves AppRoot to a label and lets a few frames run (lead-ins, the bar's first update).
  void go(const std::string& label, int frames = 3) {
    app().moveTo(label);
    game.frames(frames);
  }

  // The screen on AppRoot's current label: the visit screen, a router or the interstitial stand-in.
  game::VisitScreen* visit() { return app().childAs<game::VisitScreen>("visit"); }
  game::EpisodeRouter* storyRouter() { return app().childAs<game::EpisodeRouter>("storyRouter"); }
  game::EpisodeRouter* presentRouter() { return app().childAs<game::EpisodeRouter>("presentRouter"); }
  game::TalkScene* talk() { return visit() ? visit()->childAs<game::TalkScene>("talk") : nullptr; }
  game::AffectionBar* bar() {
    if (visit() == nullptr) return nullptr;
    if (auto* b = visit()->childAs<game::AffectionBar>("bar1")) return b;
    return talk() ? talk()->childAs<game::AffectionBar>("bar1") : nullptr;
  }
  std::string text(platform::Clip* clip, const std::string& field) {
    if (clip == nullptr || clip->textField(field) == nullptr) return "<no " + field + ">";
    return clip->textField(field)->text;
  }

  // Reads the episode on show to its end as a player would: releases anywhere, a few frames apart,
  // until AppRoot leaves its label (the intro and a transition are waited out between releases).
  void finishEpisode() {
    const std::string at = game.label();
    for (int i = 0; i < 400 && game.label() == at; ++i) {
      game.tapAt(320, 60);
      game.frames(2);
    }
    ASSERT_NE(game.label(), at) << "the episode never ended";
  }

  // Opens the visit screen of a boy who has been met, with the charges and points given.
  void visitBoy(int boy, int64_t level, int64_t charges, int64_t points = 0) {
    const std::string n = std::to_string(boy);
    // AppRoot never moves to the label it shows: a second visit in a row passes by the floor.
    if (game.label() == "k" + n + "a") go("game");
    store().setInt("k" + n + "lev", level);
    store().setInt("k" + n + "exp", points);
    store().setInt("kpkp", charges);
    go("k" + n + "a");
  }
};

// Plays a road of tests/data/roads/ on a game: the file is cut into legs at each line "#points N", and
// before each later leg the boy's points key is set to N (15 short of his need, so that the good
// answers of the talk that follows raise his level for real: a good answer gives 15 points, far short
// of a level's need). Stops the test at the first leg that fails, naming the file's own line.
inline void playRoad(testing_support::GameHarness& game, const std::string& file, const char* pointsKey,
                     size_t pointLines) {
  const std::string path = std::string(KC_TEST_DATA_DIR) + "/roads/" + file;
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::vector<std::string> legs(1);
  std::vector<int> points;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#points ", 0) == 0) {
      points.push_back(std::stoi(line.substr(8)));
      legs.emplace_back();
    }
    legs.back() += line + "\n";
  }
  ASSERT_EQ(points.size(), pointLines);
  int lineOffset = 0;
  for (size_t leg = 0; leg < legs.size(); ++leg) {
    SCOPED_TRACE(testing::Message() << "leg " << leg + 1);
    if (leg > 0) game.store().setInt(pointsKey, points[leg - 1]);
    // Blank lines in front keep the whole file's line numbers in the messages.
    std::istringstream text(std::string(static_cast<size_t>(lineOffset), '\n') + legs[leg]);
    lineOffset += static_cast<int>(std::count(legs[leg].begin(), legs[leg].end(), '\n'));
    frontend::ScriptPlayer script;
    std::ostringstream out, err;
    ASSERT_TRUE(script.parse(text, path, err)) << err.str();
    ASSERT_EQ(script.play(game.app(), out, err), frontend::ScriptPlayer::kOk) << err.str() << out.str();
  }
}

}  // namespace boys_test
