// Visit screens: the table of the four screens, the charge spent at entry, the layout and the
// topic draw.
#include "game/boys/VisitScreen.h"

#include <algorithm>

#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "game/shell/ScreenMetrics.h"
#include "platform/Render.h"
#include "platform/Stage.h"

namespace game {

namespace {
// The heights above the bottom edge of the buttons and of the bar.
constexpr double kButtonsAbove = 167;
constexpr double kBarAbove = 300;
// A full stock of visit charges.
constexpr int64_t kFullStock = 3;
constexpr const char* kTapTag = "VisitScreen";
}  // namespace

const std::vector<VisitScreen::Member>& VisitScreen::members() {
  static const std::vector<Member> table = {
      {1,
       "シンボル827_150",
       "k1a",
       "k1lev",
       "k1c",
       "シンボル796_89",
       "シンボル798_151",
       {"シンボル454_162", "シンボル842_163", "シンボル904_164", "シンボル905_165", "シンボル906_166",
        "シンボル907_167", "シンボル908_168", "シンボル909_169"}},
      {2,
       "シンボル923_170",
       "k2a",
       "k2lev",
       "k2c",
       "シンボル952_109",
       "シンボル953_171",
       {"シンボル926_177", "シンボル927_178", "シンボル928_179", "シンボル929_180", "シンボル930_181",
        "シンボル931_183", "シンボル932_184", "シンボル933_185"}},
      {3,
       "シンボル324_186",
       "k3a",
       "k3lev",
       "k3c",
       "シンボル983_121",
       "シンボル985_187",
       {"シンボル986_193", "シンボル998_194", "シンボル1003_195", "シンボル1004_196", "シンボル1005_197",
        "シンボル1006_198", "シンボル1012_199", "シンボル1013_200"}},
      {4,
       "シンボル419_201",
       "k4a",
       "k4lev",
       "k4c",
       "シンボル1014_135",
       "シンボル1017_202",
       {"シンボル1018_208", "シンボル1029_209", "シンボル1030_210", "シンボル1031_211", "シンボル1032_212",
        "シンボル1033_213", "シンボル1034_214", "シンボル1036_215"}},
  };
  return table;
}

std::string VisitScreen::topicLabel(int topic) {
  return "tk" + std::to_string(topic);
}

int VisitScreen::topicRange(int64_t level) {
  if (level <= 1) return 3;
  if (level == 2) return 5;
  return kTopics;
}

int64_t VisitScreen::spendCharge(platform::Store& store, int64_t now) {
  const int64_t held = readSavedInt(store, "kpkp");
  if (held == kFullStock) {
    // The first visit from a full stock starts the recharge clock.
    store.setInt("coldt", now);
    store.flushOrRetryLater();
  }
  // A visit is only sent while a charge is left; a save that says otherwise still never goes below 0.
  const int64_t left = std::max<int64_t>(0, held - 1);
  store.setInt("kpkp", left);
  store.flushOrRetryLater();
  return left;
}

VisitScreen::VisitScreen(const Member& member) : member_(member) {
  // Frame 1 is the lead-in and has no script: the screen plays on to its menu by itself.
  frameScript(2, [this] { enter(); });
  for (int topic = 1; topic <= kTopics; ++topic) frameScript(topicLabel(topic), [this] { stop(); });
}

void VisitScreen::enter() {
  stop();
  platform::Store& store = SaveStore(*this);
  AppRoot& root = AppRoot::of(*this);
  // What follows counts as live play, not as an album replay; the video request asks for this boy.
  root.visitStarted(member_.boy);
  level = readSavedInt(store, member_.levelKey);
  charges = readSavedInt(store, "kpkp");
  spendCharge(store, stage().clock().nowSeconds());

  const ScreenMetrics metrics = ScreenMetrics::read(store);
  Clip* talk = instance("bmae");
  Clip* present = instance("bato");
  if (Clip* bar = instance("bar1")) bar->y = metrics.bottomY(kBarAbove);
  if (talk) {
    talk->y = metrics.bottomY(kButtonsAbove);
    talk->addTouch(platform::TouchType::Tap, kTapTag, [this](const platform::TouchEvent&) { bmaeClick(); });
  }
  if (present) {
    present->y = metrics.bottomY(kButtonsAbove);
    present->addTouch(platform::TouchType::Tap, kTapTag,
                      [this](const platform::TouchEvent&) { batoClick(); });
  }
  // What the buttons open is made ready while the menu shows: each talk it can draw and the shop.
  const platform::StagePlace at = platform::stagePlace(*this);
  std::vector<platform::Stage::NextFrame> next;
  for (int topic = 1; topic <= topicRange(level); ++topic)
    next.push_back({symbol().name, symbol().frameOf(topicLabel(topic)), at});
  if (const Clip* shop = instance("shop"))
    next.push_back({shop->symbol().name, 2, platform::stagePlace(*shop)});
  stage().prepareNext(*this, std::move(next));
}

bool VisitScreen::shopOpen() const {
  if (currentFrame() != 2) return false;  // the shop sits on the menu frame only
  const Clip* shop = instance("shop");
  return shop != nullptr && shop->currentFrame() == 2;
}

void VisitScreen::bmaeClick() {
  if (currentFrame() != 2 || shopOpen()) return;
  const int topic = AppRoot::of(*this).RandGetInt(topicRange(level));
  gotoAndStop(topicLabel(topic));
}

void VisitScreen::batoClick() {
  if (currentFrame() != 2) return;
  if (Clip* shop = instance("shop")) shop->gotoAndStop(2);
}

}  // namespace game
