// The settings panel over the shop floor, played through the real game: the sound toggle over every
// player and across a relaunch, the rename and its rules, the three pages it opens, and the ways off
// the floor to the tutorial and the title.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/KitchenCarGame.h"
#include "floor_harness.h"
#include "game/GameData.h"
#include "game/shell/MusicPlayer.h"
#include "game/shell/OpeningScene.h"
#include "game/shell/SettingsPanel.h"
#include "game/text/PageRecord.h"
#include "platform/Utf8.h"

namespace {

using floor_test::FloorGame;
using game::SettingsPanel;
using testing_support::HarnessOptions;

// The floor with its settings panel, and the steps a player takes in it.
class SettingsGame : public FloorGame {
 public:
  explicit SettingsGame(HarnessOptions options = {}) : FloorGame(std::move(options)) {}

  SettingsPanel* panel() { return app().childAs<SettingsPanel>("setup"); }

  // The floor's settings button, then the menu settled.
  void open() {
    ASSERT_TRUE(game.tap("setupBtn"));
    game.frames(10);
    ASSERT_EQ(panel()->currentFrame(), SettingsPanel::kMenuFrame);
  }

  // Taps one of the panel's instances and lets its press animation play out.
  void tap(const std::string& name) {
    ASSERT_TRUE(game.tap("setup." + name)) << name;
    game.frames(10);
  }

  // The sound toggle's frame: 1 sound on, 2 muted.
  int toggleFrame() { return panel()->child("myuBtn")->currentFrame(); }

  // The last music stream started of a file.
  const frontend::MusicRecord* lastStream(const std::string& file) {
    const frontend::MusicRecord* found = nullptr;
    for (const frontend::MusicRecord& r : game.sound().music()) {
      if (r.file == file) found = &r;
    }
    return found;
  }

  // Plays one event sound (the review button's press; it also opens the review page) and says whether
  // it was heard.
  bool pressIsHeard() {
    const size_t before = game.sound().effects().size();
    tap("reBtn");
    const auto& effects = game.sound().effects();
    EXPECT_EQ(effects.size(), before + 1);
    return effects.size() > before && effects.back().audible;
  }
};

// Empties an input field the way a player does, with backspaces.
void clearField(testing_support::GameHarness& game, const char* field) {
  ASSERT_TRUE(game.type(field, ""));
  for (int i = 0; i < 16; ++i) game.stage().backspace();
}

// The text an input field of the rename shows.
std::string fieldText(testing_support::GameHarness& game, const std::string& field) {
  platform::Clip* holder = game.find("setup." + field);
  if (holder == nullptr || holder->textField(field) == nullptr) return "<no field " + field + ">";
  return holder->textField(field)->text;
}

TEST(ShellSettings, TheSoundToggleActsOnEveryPlayerAndEverySoundAtOnce) {
  SettingsGame g;
  g.enter();
  g.open();
  EXPECT_FALSE(g.game.store().has("soundd"));
  EXPECT_EQ(g.toggleFrame(), SettingsPanel::kSoundOnFrame);
  EXPECT_DOUBLE_EQ(g.game.sound().volume(), 0.4);
  EXPECT_TRUE(g.pressIsHeard());

  // Muted: stored, the running main music silent and still playing, every later sound silent.
  g.tap("myuBtn");
  EXPECT_TRUE(g.game.store().getBool("soundd"));
  EXPECT_EQ(g.game.savedNumber("soundd"), 1.0);  // flushed with the tap
  EXPECT_EQ(g.toggleFrame(), SettingsPanel::kMutedFrame);
  EXPECT_TRUE(g.panel()->sound);
  EXPECT_DOUBLE_EQ(g.game.sound().volume(), 0);
  EXPECT_EQ(g.game.sound().playing(), std::vector<std::string>{"bgm1.mp3"});
  EXPECT_FALSE(g.pressIsHeard());
  EXPECT_EQ(g.panel()->currentFrame(), SettingsPanel::kMenuFrame);

  // A player started after the mute (the rush music) starts silent.
  auto* rush = g.app().instanceAs<game::MusicPlayer>("bgmc3");
  rush->gotoAndStop(2);
  ASSERT_NE(g.lastStream("bgm13.mp3"), nullptr);
  EXPECT_DOUBLE_EQ(g.lastStream("bgm13.mp3")->volumeAtStart, 0);
  rush->Reset();

  // Background and back: the main music starts again, still silent.
  const int starts = g.game.sound().starts("bgm1.mp3");
  g.game.deactivate();
  g.game.activate();
  g.game.frames(1);
  EXPECT_EQ(g.game.sound().starts("bgm1.mp3"), starts + 1);
  EXPECT_DOUBLE_EQ(g.lastStream("bgm1.mp3")->volumeAtStart, 0);
  EXPECT_DOUBLE_EQ(g.game.sound().volume(), 0);

  // Back on: the running music is audible at once, and so is the next sound.
  g.tap("myuBtn");
  EXPECT_TRUE(g.game.store().has("soundd"));
  EXPECT_FALSE(g.game.store().getBool("soundd"));
  EXPECT_EQ(g.game.savedNumber("soundd"), 0.0);
  EXPECT_EQ(g.toggleFrame(), SettingsPanel::kSoundOnFrame);
  EXPECT_DOUBLE_EQ(g.game.sound().volume(), 0.4);
  EXPECT_TRUE(g.lastStream("bgm1.mp3")->playing());
  EXPECT_TRUE(g.pressIsHeard());
}

TEST(ShellSettings, TheMuteSurvivesARelaunchAndReachesEverySoundOfTheNextRun) {
  SettingsGame first;
  first.enter();
  first.open();
  first.tap("myuBtn");
  ASSERT_TRUE(first.game.store().getBool("soundd"));
  first.game.quit();

  HarnessOptions options;
  options.savePath = first.game.savePath();
  SettingsGame second(options);
  second.game.frames(10);
  ASSERT_EQ(second.game.label(), "title");
  // The title music starts silent, and so does the title's first button sound.
  ASSERT_NE(second.lastStream("op.mp3"), nullptr);
  EXPECT_DOUBLE_EQ(second.lastStream("op.mp3")->volumeAtStart, 0);
  ASSERT_TRUE(second.game.tap("twitterBtn"));
  ASSERT_FALSE(second.game.sound().effects().empty());
  EXPECT_FALSE(second.game.sound().effects().back().audible);

  second.app().opf = false;  // no launch interstitial over this floor
  ASSERT_TRUE(second.game.tap("startBtn"));
  for (int i = 0; i < 10 && !second.entered(); ++i) second.game.frames(1);
  ASSERT_EQ(second.game.label(), "game");
  EXPECT_DOUBLE_EQ(second.lastStream("bgm1.mp3")->volumeAtStart, 0);
  second.game.wait(FloorGame::kButtonsGuardMs);
  second.open();
  EXPECT_EQ(second.toggleFrame(), SettingsPanel::kMutedFrame);
  EXPECT_FALSE(second.pressIsHeard());
  second.tap("myuBtn");
  EXPECT_DOUBLE_EQ(second.game.sound().volume(), 0.4);
  EXPECT_FALSE(second.game.store().getBool("soundd"));
}

TEST(ShellSettings, EachPageOpensInTheBrowserForItsDeviceWithThePanelStayingOpen) {
  struct Case {
    bool ios;
    const char* button;
    const char* url;
  };
  const Case cases[] = {
      {false, "reBtn", "https://store.example.test/review"},
      {true, "reBtn", "https://store.example.test/review"},
      {false, "jisyaBtn", "https://maker.example.test/android/index.html"},
      {true, "jisyaBtn", "https://maker.example.test/apple/index.html"},
      {false, "twitterBtn", "https://social.example.test/kc"},
      {true, "twitterBtn", "https://social.example.test/kc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.ios ? " on iOS" : " on Android"));
    HarnessOptions options;
    options.ios = c.ios;
    game::Config config;
    config.makerHost = "https://maker.example.test";
    config.reviewUrl = "https://store.example.test/review";
    config.socialUrl = "https://social.example.test/kc";
    options.game = program::gameModule(config);
    SettingsGame g(options);
    g.enter();
    g.open();
    const size_t effects = g.game.sound().effects().size();
    g.tap(c.button);
    EXPECT_EQ(g.game.browser().opened(), std::vector<std::string>{c.url});
    EXPECT_EQ(g.game.sound().effects().size(), effects + 1);  // its press
    EXPECT_EQ(g.panel()->currentFrame(), SettingsPanel::kMenuFrame);
    EXPECT_EQ(g.game.label(), "game");
  }
  // Any maker string holding "iOS" is an Apple device.
  game::Config config;
  config.makerHost = "https://m.example.test";
  EXPECT_EQ(SettingsPanel::appListUrl(config, "iOS 17.2"), "https://m.example.test/apple/index.html");
  EXPECT_EQ(SettingsPanel::appListUrl(config, "ios"), "https://m.example.test/android/index.html");
}

TEST(ShellSettings, BackClosesThePanelAndBringsTheFloorsButtonsBack) {
  SettingsGame g;
  g.enter();
  g.open();
  EXPECT_FALSE(g.app().child("setupBtn")->visible);
  EXPECT_EQ(g.floor()->child("iconad")->currentFrame(), 2);
  g.tap("backBtn");
  EXPECT_EQ(g.panel()->currentFrame(), SettingsPanel::kClosedFrame);
  for (const char* button : {"setupBtn", "cusBtn", "albumBtn", "bar1", "dayBtn", "movead"})
    EXPECT_TRUE(g.app().child(button)->visible) << button;
  EXPECT_EQ(g.floor()->child("iconad")->currentFrame(), 1);
  // The panel opens again as it did the first time.
  g.open();
  g.tap("myuBtn");
  EXPECT_TRUE(g.game.store().getBool("soundd"));
}

// One rename: what the player does in the two fields, and what is stored.
struct RenameCase {
  const char* what;
  const char* family;  // typed after emptying the field; nullptr leaves the field as shown
  const char* given;
  bool oneByOne;            // typed a character at a time (else at once: a paste or an input method)
  const char* shownFamily;  // what the fields then show
  const char* shownGiven;
  bool accepted;
};

TEST(ShellSettings, ARenameFollowsTheNameRulesAndAnEmptyFieldKeepsTheOldNames) {
  const RenameCase cases[] = {
      {"valid", "佐藤", "ゆい", true, "佐藤", "ゆい", true},
      {"sent as shown", nullptr, nullptr, false, "山田", "花子", true},
      {"empty family name", "", nullptr, true, "", "花子", false},
      {"empty given name", nullptr, "", true, "山田", "", false},
      {"spaces only count as filled", "  ", " ", true, "  ", " ", true},
      {"a fifth character typed is refused", "あいうえお", "かきくけこ", true, "あいうえ", "かきくけ", true},
      {"a paste keeps four", "あいうえおか", "ABCDEFG", false, "あいうえ", "ABCD", true},
      {"an emoji with its joiners is one character",
       "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F359\U0001F359\U0001F359\U0001F359", "\U0001F359",
       false, "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F359\U0001F359\U0001F359", "\U0001F359", true},
      {"control characters never enter", "さ\nく\tら", "\u202Eみ\rき", false, "さくら", "みき", true},
      {"a paste of controls only is empty", "\n\t", nullptr, false, "", "花子", false},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsGame g;
    g.enter();
    g.open();
    g.tap("nameBtn");
    ASSERT_EQ(g.panel()->currentFrame(), SettingsPanel::kRenameFrame);
    EXPECT_EQ(fieldText(g.game, "fnameText"), "山田");
    EXPECT_EQ(fieldText(g.game, "mnameText"), "花子");
    for (auto [field, text] : {std::pair{"fnameText", c.family}, std::pair{"mnameText", c.given}}) {
      if (text == nullptr) continue;
      clearField(g.game, field);
      if (!c.oneByOne) {
        ASSERT_TRUE(g.game.type(field, text));
        continue;
      }
      for (char32_t cp : platform::utf8::decode(text)) {
        std::string one;
        platform::utf8::append(one, cp);
        ASSERT_TRUE(g.game.type(field, one));
      }
    }
    EXPECT_EQ(fieldText(g.game, "fnameText"), c.shownFamily);
    EXPECT_EQ(fieldText(g.game, "mnameText"), c.shownGiven);
    g.tap("sendBtn");
    if (c.accepted) {
      EXPECT_EQ(g.panel()->currentFrame(), SettingsPanel::kMenuFrame);
      EXPECT_EQ(g.game.store().getText("fname"), c.shownFamily);
      EXPECT_EQ(g.game.store().getText("mname"), c.shownGiven);
    } else {
      EXPECT_EQ(g.panel()->currentFrame(), SettingsPanel::kRenameFrame);
      EXPECT_EQ(g.panel()->child("arat")->currentFrame(), 2);
      EXPECT_EQ(g.panel()->child("arat")->textField("msg")->text,
                game::GameData::of(g.game.root()).texts.warning.compose({"花子", "山田", {}}));
      EXPECT_EQ(g.game.store().getText("fname"), "山田");
      EXPECT_EQ(g.game.store().getText("mname"), "花子");
    }
  }
}

TEST(ShellSettings, ARenameIsStoredForTheNextLaunchAndEveryPageComposedAfterIt) {
  SettingsGame first;
  first.enter();
  first.open();
  first.tap("nameBtn");
  clearField(first.game, "fnameText");
  ASSERT_TRUE(first.game.type("fnameText", "佐藤"));
  clearField(first.game, "mnameText");
  ASSERT_TRUE(first.game.type("mnameText", "ゆい"));
  first.tap("sendBtn");
  first.game.quit();

  HarnessOptions options;
  options.savePath = first.game.savePath();
  testing_support::GameHarness second(options);
  EXPECT_EQ(second.store().getText("fname"), "佐藤");
  EXPECT_EQ(second.store().getText("mname"), "ゆい");
  // Pages composed afterwards name her so. The opening's own naming page, shown on this save, reads
  // the names from the store:
  second.frames(10);
  auto& root = dynamic_cast<game::AppRoot&>(second.root());
  root.moveTo("opening");
  auto* opening = root.childAs<game::OpeningScene>("opening");
  ASSERT_NE(opening, nullptr);
  opening->gotoAndStop(game::OpeningScene::kNamingLabel);
  EXPECT_NE(opening->myData.find("『佐藤ゆい』"), std::string::npos) << opening->myData;
  // and a line of hers stands under her new given name.
  game::PageRecord hers;
  hers.speaker = game::Speaker::Heroine;
  hers.line = game::SlotText::parse("いらっしゃいませ");
  EXPECT_EQ(hers.compose({opening->mname, opening->fname, {}}).rfind("ゆい\n", 0), 0U);
}

TEST(ShellSettings, WithoutStoredNamesTheRenameShowsTheDefaults) {
  FloorGame g;
  g.game.frames(10);
  game::writeNewGame(g.game.store());
  ASSERT_TRUE(g.game.store().flush());
  g.app().opf = false;  // no launch interstitial over this floor
  ASSERT_TRUE(g.game.tap("startBtn"));
  for (int i = 0; i < 10 && !g.entered(); ++i) g.game.frames(1);
  ASSERT_TRUE(g.entered());
  g.game.wait(FloorGame::kButtonsGuardMs);
  ASSERT_TRUE(g.game.tap("setupBtn"));
  g.game.frames(5);
  ASSERT_TRUE(g.game.tap("setup.nameBtn"));
  g.game.frames(5);
  EXPECT_EQ(fieldText(g.game, "fnameText"), game::Config{}.defaultFamilyName);
  EXPECT_EQ(fieldText(g.game, "mnameText"), game::Config{}.defaultGivenName);
  ASSERT_TRUE(g.game.tap("setup.sendBtn"));
  EXPECT_EQ(g.game.store().getText("fname"), game::Config{}.defaultFamilyName);
  EXPECT_EQ(g.game.store().getText("mname"), game::Config{}.defaultGivenName);
}

TEST(ShellSettings, AfterRenamesTheMenuButtonsStillDoOneThingATap) {
  SettingsGame g;
  g.enter();
  g.open();
  for (int round = 0; round < 3; ++round) {
    g.tap("nameBtn");
    ASSERT_EQ(g.panel()->currentFrame(), SettingsPanel::kRenameFrame);
    g.tap("sendBtn");
    ASSERT_EQ(g.panel()->currentFrame(), SettingsPanel::kMenuFrame);
  }
  // Two listeners on the toggle would switch twice and leave the sound on.
  g.tap("myuBtn");
  EXPECT_TRUE(g.game.store().getBool("soundd"));
  EXPECT_EQ(g.toggleFrame(), SettingsPanel::kMutedFrame);
  g.tap("twitterBtn");
  EXPECT_EQ(g.game.browser().opened().size(), 1U);
  const size_t effects = g.game.sound().effects().size();
  g.tap("jisyaBtn");
  EXPECT_EQ(g.game.browser().opened().size(), 2U);
  EXPECT_EQ(g.game.sound().effects().size(), effects + 1);
  // The send's own tap did not reach a menu button under it.
  EXPECT_EQ(g.panel()->currentFrame(), SettingsPanel::kMenuFrame);
}

TEST(ShellSettings, TheTutorialLeavesTheFloorSavedWithTheMainMusicPlayingOn) {
  SettingsGame g;
  g.enter();
  g.probe().earn(340);
  g.open();
  const frontend::MusicRecord* music = g.lastStream("bgm1.mp3");
  ASSERT_NE(music, nullptr);
  const int id = music->id;
  g.tap("tyutBtn");
  EXPECT_EQ(g.game.label(), "tyut");
  EXPECT_EQ(g.game.store().getInt("coin"), 340);
  EXPECT_EQ(g.lastStream("bgm1.mp3")->id, id);
  EXPECT_TRUE(g.lastStream("bgm1.mp3")->playing());
}

TEST(ShellSettings, TheTitleStopsTheMainMusicAndAStartReturnsToTheFloorWithoutTheOpening) {
  SettingsGame g;
  g.enter();
  g.probe().earn(250);
  g.open();
  g.app().opf = false;
  g.tap("titleBtn");
  EXPECT_EQ(g.game.label(), "title");
  EXPECT_EQ(g.game.store().getInt("coin"), 250);
  EXPECT_EQ(g.game.sound().playing(), std::vector<std::string>{"op.mp3"});
  EXPECT_TRUE(g.app().opf);  // the start-up step ran again

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "second start");
    ASSERT_TRUE(g.game.tap("startBtn"));
    for (int i = 0; i < 10 && !g.entered(); ++i) g.game.frames(1);
    ASSERT_EQ(g.game.label(), "game");
    // The return to the title made the launch interstitial due again; it shows over the floor first.
    g.game.frames(3);
    ASSERT_EQ(g.app().child("launch")->currentFrame(), 3);
    EXPECT_FALSE(g.app().child("setupBtn")->visible);
    ASSERT_TRUE(g.game.tap("launch.cmwind_btn"));
    EXPECT_EQ(g.game.sound().playing(), std::vector<std::string>{"bgm1.mp3"});
    EXPECT_EQ(g.floor()->coins(), 250);
    EXPECT_EQ(g.panel()->currentFrame(), SettingsPanel::kClosedFrame);
    EXPECT_TRUE(g.app().child("setupBtn")->visible);
    g.game.wait(FloorGame::kButtonsGuardMs);
    g.open();
    g.tap("titleBtn");
    ASSERT_EQ(g.game.label(), "title");
  }
}

}  // namespace
