// Roads of Boy2, Boy3 and Boy4 on the real game: their first meetings played as headless scripts on a
// prepared save, and their talks, level stories and the tutorial replay started as the game's callers
// start them, each with shots of its pages written into the working folder for a reader to look at;
// the music of Boy2's rain talk and level story 6 across a trip to the background; and the pages that
// name the heroine, read with names of every shape.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/headless/ScriptPlayer.h"
#include "game/GameData.h"
#include "game/episodes_harness.h"
#include "game/shell/TypingTextBox.h"
#include "game/talk/TalkScene.h"
#include "platform/Utf8.h"

namespace {

using episodes_test::EpisodeGame;
using game::EpisodeFrame;
using game::EpisodeRecord;
using game::TalkFrame;
using Kind = EpisodeRecord::Kind;
using Files = std::vector<std::string>;

// The folder of the roads these tests play.
const std::string kRoads = std::string(KC_TEST_DATA_DIR) + "/../game/roads/";

// Plays a headless script of text on the game; false (with the script's messages) when it stops.
testing::AssertionResult playScript(EpisodeGame& g, std::istream& text, const std::string& name) {
  frontend::ScriptPlayer script;
  std::ostringstream out, err;
  if (!script.parse(text, name, err)) return testing::AssertionFailure() << err.str();
  if (script.play(g.game.app(), out, err) != frontend::ScriptPlayer::kOk) {
    return testing::AssertionFailure() << err.str() << out.str();
  }
  return testing::AssertionSuccess();
}

// Plays one of the road files beside this test.
testing::AssertionResult playRoad(EpisodeGame& g, const std::string& file) {
  std::ifstream in(kRoads + file);
  if (!in) return testing::AssertionFailure() << "no road " << kRoads + file;
  return playScript(g, in, file);
}

// A new game whose floor is the second truck's: Boy3 and Boy4 are the boys who walk in.
void enterSecondTruck(EpisodeGame& g) {
  g.enter([](platform::Store& s) {
    s.setInt("car", 2);
    s.setInt("car2lev", 1);
  });
}

// The text box of the talk on show.
game::TypingTextBox* talkBox(EpisodeGame& g) {
  return g.talk() ? g.talk()->instanceAs<game::TypingTextBox>("textBox") : nullptr;
}

// Reads the talk on show to its end with these answers, as a player does: a tap beside the buttons
// completes each line and the next hands it over. `onLine` runs on each line once it shows in full.
// Returns the label AppRoot went to.
std::string readTalk(EpisodeGame& g, const std::vector<std::string>& answers,
                     const std::function<void(int frame)>& onLine = nullptr) {
  const std::string at = g.game.label();
  const game::TalkRecord& r = g.talk()->script().record;
  size_t next = 0;
  for (int guard = 0; guard < 200 && g.game.label() == at && g.talk(); ++guard) {
    const TalkFrame& f = r.frame(g.talk()->currentFrame());
    if (f.kind == TalkFrame::Kind::Choice) {
      if (next >= answers.size()) {
        ADD_FAILURE() << "no answer left for question " << f.question;
        break;
      }
      int button = 0;
      for (int b = 1; b <= 9; ++b) {
        if (r.buttonLabel(b) == answers[next]) button = b;
      }
      ++next;
      EXPECT_TRUE(g.game.tap("serect" + std::to_string(button) + "Btn")) << answers[next - 1];
      g.game.frames(1);
      continue;
    }
    g.game.tapAt(320, 40);
    g.game.frames(1);
    EXPECT_TRUE(talkBox(g)->complete()) << "frame " << f.number;
    if (onLine) onLine(f.number);
    g.game.tapAt(320, 40);
    g.game.frames(1);
  }
  EXPECT_EQ(next, answers.size());
  return g.game.label();
}

// Reads the episode on show to its end, as a player does; after each page shows in full, runs
// `onPage` with its frame and text. Shoots the longest page of the episode to `shot`.
void readEpisode(EpisodeGame& g, const std::string& shot,
                 const std::function<void(int frame, const std::string& text)>& onPage = nullptr) {
  const EpisodeRecord& r = g.scene()->record();
  ASSERT_TRUE(g.waitFor(2));
  size_t longest = 0;
  for (int guard = 0; guard < 200 && g.scene() != nullptr; ++guard) {
    const int k = g.frame();
    const EpisodeFrame kind = r.frame(k);
    if (kind == EpisodeFrame::Transition) {
      ASSERT_TRUE(g.waitFor(k + 1)) << "transition frame " << k;
      continue;
    }
    g.release();
    g.game.frames(1);
    if (kind == EpisodeFrame::TapStill) continue;
    ASSERT_NE(g.box(), nullptr) << "frame " << k;
    EXPECT_TRUE(g.box()->complete()) << "frame " << k;
    const std::string text = g.box()->textField("myField")->shownText();
    if (text.size() > longest) {
      longest = text.size();
      g.game.shot(shot);
    }
    if (onPage) onPage(k, text);
    g.release();
    if (g.scene() != nullptr) g.game.frames(1);
  }
  EXPECT_EQ(g.scene(), nullptr) << "the episode never ended";
}

// Waits out the interstitial screen's second and closes it, as a player does.
void closeInterstitial(EpisodeGame& g) {
  ASSERT_EQ(g.game.label(), "cm");
  g.game.wait(1000);
  ASSERT_TRUE(g.game.tap("interstitial.closebtn"));
  g.game.wait(100);
  ASSERT_EQ(g.game.label(), "game");
}

// Opens a boy's visit screen on a level with no points and plays the topic given, as the talk
// button does once its draw has chosen it.
void startTalk(EpisodeGame& g, int boy, int64_t level, int topic) {
  g.visitBoy(boy, level, 3);
  ASSERT_NE(g.visit(), nullptr);
  g.visit()->gotoAndStop(game::VisitScreen::topicLabel(topic));
  g.game.frames(2);  // the bar's first update
  ASSERT_NE(g.talk(), nullptr);
}

// Boy2's first meeting starts in the script tests/scripts/boy2_meeting.txt on a fresh save. Here: its
// second half (his level story 2); his talk in the rain at level 2, read to its good end with a trip
// to the background before and after the rain stops early; and his level story 6, whose music changes
// over on frame 5, with another trip there.
TEST(Boy2Road, HisRainTalkAndHisLevelStory6PlayTheirSoundsThroughATripAway) {
  EpisodeGame g;
  g.enter();
  // The second half of his first meeting, as his first level-up starts it: live, it ends on the floor
  // with the review request due.
  g.store().setInt("k2lev", 2);
  g.start(g.record(2, Kind::LevelStory, 2));
  g.game.frames(1);
  readEpisode(g, "b2_ls2_longest.png");
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_TRUE(g.app().bflag);
  g.app().bflag = false;

  startTalk(g, 2, 2, 5);
  EXPECT_EQ(g.game.sound().playing(), (Files{"bgm1.mp3", "ame.mp3"}));
  const std::string went = readTalk(g, {"g1", "g2", "g3"}, [&](int frame) {
    if (frame == 31) g.game.shot("b2_rain_talk31.png");
    if (frame != 33 && frame != 34) return;
    // The rain plays up to line 34 and stops there; coming back from the background brings back
    // what played when the app went away, and nothing that had stopped.
    const Files before = frame == 33 ? Files{"bgm1.mp3", "ame.mp3"} : Files{"bgm1.mp3"};
    EXPECT_EQ(g.game.sound().playing(), before) << "line " << frame;
    g.game.deactivate();
    EXPECT_TRUE(g.game.sound().playing().empty()) << "line " << frame;
    g.game.activate();
    EXPECT_EQ(g.game.sound().playing(), before) << "line " << frame;
  });
  EXPECT_EQ(went, "cm");
  EXPECT_EQ(g.game.sound().playing(), Files{"bgm1.mp3"});
  EXPECT_EQ(g.store().getInt("k2lev"), 2);

  // Level story 6, as a talk that raises him to level 6 starts it.
  g.go("game");
  g.store().setInt("k2lev", 6);
  const EpisodeRecord& r = g.record(2, Kind::LevelStory, 6);
  const auto& music = g.game.sound().music();
  const size_t from = music.size();
  g.start(r);
  g.game.frames(1);
  EXPECT_EQ(g.game.sound().playing(), Files{"bgm10.mp3"});
  readEpisode(g, "b2_ls6_longest.png", [&](int frame, const std::string&) {
    if (frame == 4) {
      EXPECT_EQ(g.game.sound().playing(), Files{"bgm10.mp3"});
    }
    if (frame == 5) {
      EXPECT_EQ(g.game.sound().playing(), Files{"bgm12.mp3"});
      g.game.deactivate();
      EXPECT_TRUE(g.game.sound().playing().empty());
      g.game.activate();
      EXPECT_EQ(g.game.sound().playing(), Files{"bgm12.mp3"});
    }
  });
  EXPECT_EQ(g.game.label(), "cm");
  // The ledger since the start: bgm10 from frame 1 to frame 5 and no more; bgm12 from frame 5, once
  // more after the trip away, and stopped by the end; only the main music plays on "cm".
  std::vector<const frontend::MusicRecord*> bgm10, bgm12;
  for (size_t i = from; i < music.size(); ++i) {
    if (music[i].file == "bgm10.mp3") bgm10.push_back(&music[i]);
    if (music[i].file == "bgm12.mp3") bgm12.push_back(&music[i]);
  }
  ASSERT_EQ(bgm10.size(), 1u);
  ASSERT_EQ(bgm12.size(), 2u);
  EXPECT_EQ(bgm10[0]->stoppedMs, bgm12[0]->startedMs);
  for (const auto* s : bgm12) EXPECT_FALSE(s->playing());
  EXPECT_EQ(g.game.sound().playing(), Files{"bgm1.mp3"});
}

// The second truck's boys on its floor: they meet (the script roads/shop2_meetings.txt), Boy4 first,
// then Boy3, each through his level story 1 and the interstitial screen; each then talks on the topic
// his talk button draws, and the tutorial replay (roads/shop2_tutorial.txt) leaves them as they were.
// The longest line of each talk is shot.
TEST(ShopTwoRoad, Boy4AndBoy3MeetTalkAndTheTutorialReplaysOnTheSecondTrucksFloor) {
  EpisodeGame g;
  enterSecondTruck(g);
  ASSERT_TRUE(playRoad(g, "shop2_meetings.txt"));
  EXPECT_EQ(g.game.label(), "game");
  EXPECT_EQ(g.store().getInt("k3lev"), 1);
  EXPECT_EQ(g.store().getInt("k4lev"), 1);

  // Boy4's next visit at level 1: his talk button draws the topic (seed 1 draws topic 3, after the
  // visit menu's picture) and the talk is read to its good end; then the interstitial.
  g.visitBoy(4, 1, 3);
  ASSERT_TRUE(g.game.tap("bmae"));
  g.game.frames(2);
  ASSERT_NE(g.talk(), nullptr);
  EXPECT_EQ(g.visit()->currentLabel(), "tk3");
  size_t longest = 0;
  const auto shootLongest = [&](const std::string& file) {
    return [&g, &longest, file](int) {
      const std::string& text = talkBox(g)->textField("myField")->shownText();
      if (text.size() <= longest) return;
      longest = text.size();
      g.game.shot(file);
    };
  };
  EXPECT_EQ(readTalk(g, {"g1", "g2", "g3"}, shootLongest("b4_talk_longest.png")), "cm");
  closeInterstitial(g);

  // Boy3's visits at level 3, where all eight topics can be drawn: seed 1 draws topic 5 first, which
  // ends at its neutral first answer, then topic 7, whose lines name the heroine.
  longest = 0;
  g.visitBoy(3, 3, 3);
  ASSERT_TRUE(g.game.tap("bmae"));
  g.game.frames(2);
  ASSERT_NE(g.talk(), nullptr);
  EXPECT_EQ(g.visit()->currentLabel(), "tk5");
  EXPECT_EQ(readTalk(g, {"n1"}), "cm");
  closeInterstitial(g);
  g.visitBoy(3, 3, 3);
  ASSERT_TRUE(g.game.tap("bmae"));
  g.game.frames(2);
  ASSERT_NE(g.talk(), nullptr);
  EXPECT_EQ(g.visit()->currentLabel(), "tk7");
  EXPECT_EQ(readTalk(g, {"g1", "g2", "g3"}, shootLongest("b3_talk_longest.png")), "cm");
  closeInterstitial(g);
  // The tutorial replay from the settings panel, and back on this floor with the boys, the trucks,
  // the coins and the charges as they were.
  const std::vector<std::string> keys = {"k3lev", "k3exp",   "k4lev", "k4exp",
                                         "car",   "car2lev", "coin",  "kpkp"};
  std::vector<int64_t> before;
  for (const std::string& k : keys) before.push_back(g.store().getInt(k));
  ASSERT_TRUE(playRoad(g, "shop2_tutorial.txt"));
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(g.store().getInt(keys[i]), before[i]) << keys[i];
}

// True when a text is whole UTF-8: every character there in all its bytes.
bool wholeUtf8(const std::string& text) {
  std::string again;
  for (char32_t cp : platform::utf8::decode(text)) platform::utf8::append(again, cp);
  return again == text;
}

// Types the page on show frame by frame: every part shown is whole UTF-8 and the page's start.
void expectWholeWhileTyping(EpisodeGame& g, game::TypingTextBox* box, const std::string& page) {
  ASSERT_TRUE(box->typing());
  int parts = 0;
  for (; parts < 400 && box->typing(); ++parts) {
    const std::string& shown = box->textField("myField")->shownText();
    EXPECT_TRUE(wholeUtf8(shown)) << shown;
    EXPECT_EQ(page.substr(0, shown.size()), shown);
    g.game.frames(1);
  }
  EXPECT_GT(parts, 2);
  EXPECT_TRUE(box->complete());
  EXPECT_EQ(box->textField("myField")->shownText(), page);
}

// The pages that name the heroine, with her name as the store holds it: two characters, four, and
// one outside the Basic Multilingual Plane (two UTF-16 units). Boy3's topic 4 names her on its line
// 2 (his) and his level story 5 on its set-up page (his) and shows her as the speaker of its page 3;
// each page holds the name whole, also while it types, and reads well on screen (the shots).
TEST(HeroineNamePages, ShowTheStoredNameWhole) {
  const std::vector<std::string> names = {"花子", "あいうえ", "𠮷田"};
  for (size_t n = 0; n < names.size(); ++n) {
    const std::string& name = names[n];
    SCOPED_TRACE(name);
    EpisodeGame g;
    g.enter();
    g.store().setText("mname", name);
    const std::string boy = game::GameData::of(g.game.root()).boys.of(3);
    const std::string tag = std::to_string(n + 1);
    // The talk: line 1 is his, line 2 names her.
    startTalk(g, 3, 1, 4);
    g.game.tapAt(320, 40);
    g.game.frames(1);
    g.game.tapAt(320, 40);
    g.game.frames(1);
    ASSERT_EQ(g.talk()->currentFrame(), 2);
    const std::string line = g.talk()->myData;
    EXPECT_EQ(line.rfind(boy + "\n「", 0), 0u) << line;
    EXPECT_NE(line.find(name), std::string::npos) << line;
    expectWholeWhileTyping(g, talkBox(g), line);
    g.game.shot("b3_name" + tag + "_talk.png");

    // The level story: the set-up page names her, page 3 is hers.
    g.go("game");
    g.start(g.record(3, Kind::LevelStory, 5));
    ASSERT_TRUE(g.waitFor(2));
    const std::string setUp = g.scene()->myData;
    EXPECT_NE(setUp.find(name), std::string::npos) << setUp;
    expectWholeWhileTyping(g, g.box(), setUp);
    g.game.shot("b3_name" + tag + "_story.png");
    g.release();
    g.game.frames(1);
    ASSERT_EQ(g.frame(), 3);
    EXPECT_EQ(g.scene()->myData.rfind(name + "\n「", 0), 0u) << g.scene()->myData;
  }
}

}  // namespace
