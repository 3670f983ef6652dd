// The talk scene player on the real game: each of the seven endings of all 32 scenes (award, one
// sound an answer, one bar replay, the tint timeline, the lines shown and their busts), the end's routing,
// the tap discipline, awards under batched taps, what is reachable while a reply types, and the rain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "boys_harness.h"
#include "busts_harness.h"
#include "game/GameData.h"
#include "game/boys/AffectionBar.h"
#include "game/shell/ScreenMetrics.h"
#include "game/shell/TypingTextBox.h"
#include "game/talk/TalkScene.h"

namespace {

using boys_test::BoysGame;
using game::TalkFrame;
using game::TalkScene;
using Files = std::vector<std::string>;

// The seven ways a talk ends, by the answers given.
const std::vector<std::vector<std::string>> kEndings = {
    {"n1"}, {"b1"}, {"g1", "n2"}, {"g1", "b2"}, {"g1", "g2", "n3"}, {"g1", "g2", "b3"}, {"g1", "g2", "g3"},
};

// The bar's tint as a word.
std::string tintOf(const platform::ColorTransform& c) {
  if (c.r == 1 && c.g == 1 && c.b == 1) return "plain";
  if (c.r == 1 && c.g == 0.7 && c.b == 0.9) return "pink";
  if (c.r == 0.7 && c.g == 0.9 && c.b == 1) return "blue";
  return "other";
}

// The button (1..9) of a scene that leads to a label.
int buttonOf(const game::TalkRecord& r, const std::string& label) {
  for (int b = 1; b <= 9; ++b) {
    if (r.buttonLabel(b) == label) return b;
  }
  return 0;
}

std::string buttonName(int b) {
  return "serect" + std::to_string(b) + "Btn";
}

// What one talk showed and did, as a player would see it.
struct Played {
  int lines = 0;
  std::vector<std::string> tints;   // the bar's tint on each line shown
  std::vector<std::string> sounds;  // the effects played during the talk
  std::vector<int> barFrameAfterAnswer;
  std::vector<std::string> questionBusts;  // the bust shown on each question
  std::string label;                       // where AppRoot went
};

// The game on a boy's visit screen, his talk on a topic started.
struct TalkGame {
  BoysGame g;
  explicit TalkGame(int boy, int topic, int64_t level = 1, int64_t charges = 3, int64_t points = 0,
                    testing_support::HarnessOptions options = {})
      : g(options) {
    g.enter();
    g.visitBoy(boy, level, charges, points);
    g.visit()->gotoAndStop(game::VisitScreen::topicLabel(topic));
    g.game.frames(2);  // the bar's first update
  }
  TalkScene* talk() { return g.talk(); }
  game::TypingTextBox* box() { return talk()->instanceAs<game::TypingTextBox>("textBox"); }
  game::AffectionBar* bar() { return talk()->instanceAs<game::AffectionBar>("bar1"); }
  // A tap where no button lies, then a frame.
  void tapAside() {
    g.game.tapAt(320, 40);
    g.game.frames(1);
  }

  // Hands over every line up to the next frame that is not a line (a question, or the road out).
  void throughLines() {
    const std::string here = g.game.label();
    for (int guard = 0; guard < 40 && g.game.label() == here && talk() &&
                        talk()->script().record.frame(talk()->currentFrame()).kind == TalkFrame::Kind::Line;
         ++guard) {
      tapAside();
      tapAside();
    }
  }
  // The hearts the bar shows.
  std::vector<platform::Clip*> hearts() {
    std::vector<platform::Clip*> out;
    for (int i = 0; i < bar()->numChildren(); ++i) {
      platform::Clip* c = bar()->childAt(i);
      if (c->symbol().name == game::AffectionBar::kHeartSymbol && !c->discarded()) out.push_back(c);
    }
    return out;
  }

  // Plays the talk through with these answers; checks every line's page and the choice frames.
  Played play(const std::vector<std::string>& answers) {
    Played out;
    const std::string visitLabel = g.game.label();
    const size_t effects = g.game.sound().effects().size();
    const game::TalkScript& script = talk()->script();
    const game::TalkRecord& r = script.record;
    const std::string boyLabel = game::GameData::of(g.game.root()).boys.of(r.boy);
    size_t next = 0;
    const game::PageRecord* lastLine = nullptr;
    for (int guard = 0; guard < 200 && g.game.label() == visitLabel && talk(); ++guard) {
      const TalkFrame& f = r.frame(talk()->currentFrame());
      if (f.kind == TalkFrame::Kind::Line) {
        ++out.lines;
        out.tints.push_back(tintOf(bar()->colorTransform));
        EXPECT_TRUE(box()->visible) << "frame " << f.number;
        EXPECT_TRUE(box()->typing()) << "frame " << f.number;
        const game::PageRecord& page = script.page(f.number);
        std::string label = page.speaker == game::Speaker::Heroine ? "花子"
                            : page.speaker == game::Speaker::Boy   ? boyLabel
                                                                   : "少年";
        if (page.speaker != game::Speaker::Narration) {
          EXPECT_EQ(talk()->myData, label + "\n「" + page.line.compose({"花子", "", boyLabel}) + "」")
              << f.number;
        }
        EXPECT_EQ(busts_test::bustShown(*talk()), busts_test::bustWanted(page, r.boy)) << f.number;
        lastLine = &page;
        tapAside();
        EXPECT_TRUE(box()->complete()) << "frame " << f.number;
        tapAside();
      } else if (f.kind == TalkFrame::Kind::Choice) {
        EXPECT_FALSE(box()->visible);
        // The boy stays in sight while he waits for the answer: as he looked on his line just shown,
        // plainly when she spoke last.
        const bool his = lastLine && (lastLine->speaker == game::Speaker::Boy ||
                                      lastLine->speaker == game::Speaker::PlainBoy);
        EXPECT_EQ(
            busts_test::bustShown(*talk()),
            game::Bust::symbolOf(r.boy) + "@" + game::moodLabel(his ? lastLine->mood : game::Mood::Neutral))
            << f.number;
        out.questionBusts.push_back(busts_test::bustShown(*talk()));
        for (int b = 1; b <= 9; ++b) {
          const bool asked = (b - 1) / 3 + 1 == f.question;
          platform::Clip* button = g.game.find(buttonName(b));
          EXPECT_EQ(button != nullptr, asked) << buttonName(b);
          if (button && asked) {
            EXPECT_EQ(button->textField("answerText")->text, script.caption(b));
          }
        }
        if (next >= answers.size()) {
          ADD_FAILURE() << "no answer left for question " << f.question;
          break;
        }
        const int b = buttonOf(r, answers[next++]);
        EXPECT_TRUE(g.game.tap(buttonName(b)));
        if (!talk()) break;
        out.barFrameAfterAnswer.push_back(bar()->currentFrame());
        g.game.frames(1);
      } else {
        ADD_FAILURE() << "the talk rests on frame " << f.number;
        break;
      }
    }
    EXPECT_EQ(next, answers.size());
    for (size_t i = effects; i < g.game.sound().effects().size(); ++i)
      out.sounds.push_back(g.game.sound().effects()[i].name);
    out.label = g.game.label();
    return out;
  }
};

// The lines shown on each ending, n1 b1 n2 b2 n3 b3 g3, as the scene tables give them.
struct EndingsRow {
  int boy, topic;
  std::array<int, 7> lines;
};

const EndingsRow kEndingsRows[] = {
    {1, 1, {3, 4, 7, 7, 10, 10, 16}},  {1, 2, {3, 3, 5, 6, 8, 8, 13}},     {1, 3, {6, 4, 7, 7, 10, 9, 12}},
    {1, 4, {3, 3, 6, 6, 8, 8, 12}},    {1, 5, {5, 5, 10, 8, 12, 11, 17}},  {1, 6, {5, 5, 10, 8, 13, 12, 17}},
    {1, 7, {3, 3, 10, 8, 12, 12, 16}}, {1, 8, {4, 4, 7, 7, 11, 11, 16}},   {2, 1, {3, 4, 8, 7, 13, 12, 18}},
    {2, 2, {3, 3, 7, 7, 11, 11, 13}},  {2, 3, {3, 3, 8, 7, 14, 12, 17}},   {2, 4, {3, 3, 6, 6, 9, 9, 11}},
    {2, 5, {5, 5, 10, 9, 12, 12, 18}}, {2, 6, {7, 6, 10, 10, 18, 17, 22}}, {2, 7, {6, 8, 11, 12, 12, 13, 16}},
    {2, 8, {3, 3, 10, 8, 12, 11, 16}}, {3, 1, {3, 3, 4, 4, 5, 5, 7}},      {3, 2, {3, 3, 4, 4, 5, 5, 9}},
    {3, 3, {4, 4, 7, 7, 8, 8, 10}},    {3, 4, {4, 4, 8, 8, 11, 11, 13}},   {3, 5, {3, 3, 5, 5, 7, 7, 11}},
    {3, 6, {4, 4, 5, 5, 6, 6, 9}},     {3, 7, {2, 2, 3, 3, 5, 5, 9}},      {3, 8, {3, 3, 4, 4, 6, 6, 11}},
    {4, 1, {3, 3, 4, 4, 5, 5, 10}},    {4, 2, {3, 3, 4, 4, 5, 5, 9}},      {4, 3, {3, 3, 4, 4, 5, 5, 7}},
    {4, 4, {5, 5, 6, 6, 7, 7, 11}},    {4, 5, {5, 5, 6, 6, 7, 7, 12}},     {4, 6, {5, 5, 6, 6, 8, 8, 12}},
    {4, 7, {3, 3, 4, 4, 5, 5, 8}},     {4, 8, {6, 6, 7, 7, 8, 8, 11}},
};

void PrintTo(const EndingsRow& row, std::ostream* os) {
  *os << "B" << row.boy << "_tk" << row.topic;
}

class TalkEndings : public ::testing::TestWithParam<EndingsRow> {};

// Every ending of the scene: the award written and stored, exactly one sound an answer, the bar
// replayed once by the last answer and never by a good answer to question 1 or 2, the tint on every
// line, the lines shown, and the interstitial screen after it (a charge is left).
TEST_P(TalkEndings, EachEndingMakesItsOneAwardWithItsSoundAndTint) {
  const EndingsRow& row = GetParam();
  for (size_t e = 0; e < kEndings.size(); ++e) {
    const std::vector<std::string>& answers = kEndings[e];
    const std::string last = answers.back();
    SCOPED_TRACE("ending " + last);
    TalkGame t(row.boy, row.topic);
    const std::string points = "k" + std::to_string(row.boy) + "exp";
    ASSERT_NE(t.talk(), nullptr);
    const game::TalkRecord& record = t.talk()->script().record;
    const Played p = t.play(answers);
    const game::Answer final = *game::Answer::of(last);
    EXPECT_EQ(p.lines, row.lines[e]);
    EXPECT_EQ(t.g.store().getInt(points), *final.award);
    EXPECT_EQ(p.label, "cm");
    EXPECT_EQ(t.g.app().kflag, 1);
    // One sound an answer: ClickSE for each good lead-on, then the last answer's own.
    Files sounds(answers.size() - 1, "ClickSE");
    sounds.push_back(final.sound);
    EXPECT_EQ(p.sounds, sounds);
    // The bar waits on frame 1 for its update right after the last answer only.
    std::vector<int> barFrames(answers.size() - 1, 2);
    barFrames.push_back(1);
    EXPECT_EQ(p.barFrameAfterAnswer, barFrames);
    // Plain until the last answer; blue from a bad one to the end; pink on the first closing line.
    ASSERT_EQ(static_cast<int>(p.tints.size()), p.lines);
    int replyLines = 0;
    for (int f = record.frameOf(last); record.frame(f).kind == TalkFrame::Kind::Line; ++f) ++replyLines;
    std::vector<std::string> tints;
    for (int i = 0; i < p.lines - replyLines; ++i) tints.push_back("plain");
    for (int i = 0; i < replyLines; ++i) {
      if (final.tint == game::Answer::Tint::Blue) {
        tints.push_back("blue");
      } else if (final.tint == game::Answer::Tint::Pink) {
        tints.push_back(i == 0 ? "pink" : "plain");
      } else {
        tints.push_back("plain");
      }
    }
    EXPECT_EQ(p.tints, tints);
  }
}

INSTANTIATE_TEST_SUITE_P(AllScenes, TalkEndings, ::testing::ValuesIn(kEndingsRows));

// The end's road for every bar outcome and every count of charges left: a level-up leads to the
// boy's next level story with the main music stopped and `aflag` cleared, whatever the charges; else
// the last charge spent leads to the floor with `mflag`; else the interstitial screen. `kflag` is the
// level after the talk on every road.
TEST(TalkEnd, RoutesByTheBarAndTheChargesLeft) {
  enum class Bar { LevelUp, None, AtCap };
  enum class Left { None, More, Absent };
  struct Case {
    Bar bar;
    Left left;
  };
  for (Bar bar : {Bar::LevelUp, Bar::None, Bar::AtCap}) {
    for (Left left : {Left::None, Left::More, Left::Absent}) {
      SCOPED_TRACE(testing::Message()
                   << "bar " << static_cast<int>(bar) << ", charges " << static_cast<int>(left));
      const int64_t level = bar == Bar::AtCap ? 7 : 1;
      const int64_t points = bar == Bar::LevelUp ? 58 : 0;  // the neutral first answer gives 2 of 60
      TalkGame t(1, 1, level, left == Left::None ? 1 : 3, points);
      ASSERT_NE(t.talk(), nullptr);
      t.g.app().aflag = true;  // the end clears it only on the road to a level story
      // An absent key reads as not-a-number, which is no charge count of 0.
      if (left == Left::Absent) t.talk()->kpkp = std::numeric_limits<double>::quiet_NaN();
      const Played p = t.play({"n1"});
      const bool up = bar == Bar::LevelUp;
      EXPECT_EQ(p.label, up ? "k1c" : left == Left::None ? "game" : "cm");
      EXPECT_EQ(t.g.app().kflag, up ? 2 : level);
      EXPECT_EQ(t.g.app().mflag, !up && left == Left::None);
      EXPECT_EQ(t.g.app().aflag, !up);
      EXPECT_EQ(t.g.store().getInt("k1lev"), up ? 2 : level);
      EXPECT_EQ(t.g.store().getInt("k1exp"), up ? 0 : bar == Bar::AtCap ? 0 : 2);
      if (up) {
        // The main music stopped; the level story plays its own.
        EXPECT_EQ(t.g.storyRouter()->currentLabel(), "ep2");
        EXPECT_EQ(t.g.game.sound().playing(), Files{"bgm10.mp3"});
      }
    }
  }
}

// On a question the box is away but the boy is not: Boy1's second question about travel follows his
// smiling line, and he smiles on; Boy4's first about his shoulder follows hers, and he waits plainly.
TEST(TalkQuestions, TheBoyWaitsInSightOnHisLastLooksOrPlainlyAfterHers) {
  TalkGame boy1(1, 1);
  ASSERT_NE(boy1.talk(), nullptr);
  const Played p1 = boy1.play({"g1", "g2", "g3"});
  EXPECT_EQ(p1.questionBusts, Files({game::Bust::symbolOf(1) + "@neutral", game::Bust::symbolOf(1) + "@smile",
                                     game::Bust::symbolOf(1) + "@neutral"}));
  TalkGame boy4(4, 7);
  ASSERT_NE(boy4.talk(), nullptr);
  const Played p4 = boy4.play({"g1", "g2", "g3"});
  ASSERT_EQ(p4.questionBusts.size(), 3u);
  EXPECT_EQ(p4.questionBusts[0], game::Bust::symbolOf(4) + "@neutral");
  // The answers still go at once: each question took one tap.
  EXPECT_EQ(p4.label, "cm");
}

// A level-up has its moment on the bar while the closing reply types: the fill runs from the points
// held up to full and the hearts rise from it and go. Its texts and the store are the update's at once
// and the moment changes neither; the story starts on the tap that hands over the last line, the
// hearts still rising or not.
TEST(TalkLevelUp, TheBarHasItsMomentAndTheStoryStartsOnTheSameTap) {
  using game::AffectionBar;
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "the moment watched to its end" : "the lines tapped through at once");
    TalkGame t(1, 1, 1, 3, 45);  // 45 of 60; the closing answer gives 15
    ASSERT_NE(t.talk(), nullptr);
    for (const std::string answer : {"g1", "g2"}) {
      t.throughLines();
      ASSERT_TRUE(t.g.game.tap(buttonName(buttonOf(t.talk()->script().record, answer))));
      t.g.game.frames(1);
    }
    t.throughLines();
    ASSERT_TRUE(t.g.game.tap(buttonName(buttonOf(t.talk()->script().record, "g3"))));
    t.g.game.frames(1);  // the replayed bar's update
    AffectionBar* bar = t.bar();
    ASSERT_TRUE(bar->flag);
    EXPECT_EQ(bar->textField("hpText")->text, "60/60");
    EXPECT_EQ(bar->textField("shinText")->text, "親愛1");
    const auto stored = t.g.store().entries();
    EXPECT_EQ(t.g.store().getInt("k1lev"), 2);
    EXPECT_EQ(t.g.store().getInt("k1exp"), 0);
    const int reply = t.talk()->currentFrame();
    if (wait) {
      double fill = bar->child("bar2")->scaleX;
      EXPECT_GE(fill, 0.75);
      EXPECT_LT(fill, 1.0);
      size_t most = 0;
      double lowest = 1e9;
      for (int f = 1; f <= AffectionBar::kMomentFrames + 2; ++f) {
        t.g.game.frames(1);
        const double now = bar->child("bar2")->scaleX;
        EXPECT_GE(now, fill) << "frame " << f;
        fill = now;
        if (f == AffectionBar::kFillFrames) {
          EXPECT_DOUBLE_EQ(fill, 1.0);
        }
        most = std::max(most, t.hearts().size());
        for (platform::Clip* heart : t.hearts()) lowest = std::min(lowest, heart->y);
      }
      EXPECT_EQ(most, static_cast<size_t>(AffectionBar::kHeartCount));
      EXPECT_LT(lowest, -40);  // risen well above the bar
      EXPECT_TRUE(t.hearts().empty());
      EXPECT_DOUBLE_EQ(bar->child("bar2")->scaleX, 1.0);
      // The moment neither moved the talk nor touched a text or the store.
      EXPECT_EQ(t.talk()->currentFrame(), reply);
      EXPECT_EQ(bar->textField("hpText")->text, "60/60");
      EXPECT_EQ(t.g.store().entries(), stored);
    } else {
      t.g.game.frames(AffectionBar::kFillFrames + 2);
      EXPECT_FALSE(t.hearts().empty());
    }
    // The closing reply's lines, then the tap that leaves: straight to his level story.
    const int lastLine = t.talk()->script().record.frameCount() - 1;
    while (t.talk() && t.talk()->currentFrame() < lastLine) {
      t.tapAside();
      t.tapAside();
    }
    ASSERT_NE(t.talk(), nullptr);
    if (!wait) {
      EXPECT_FALSE(t.hearts().empty());
    }
    if (!t.box()->complete()) t.tapAside();
    ASSERT_NE(t.talk(), nullptr);
    ASSERT_TRUE(t.box()->complete());
    t.tapAside();
    EXPECT_EQ(t.g.game.label(), "k1c");
    EXPECT_EQ(t.g.app().kflag, 2);
  }
}

// The tap that picks an answer is not a tap on the reply's first line, and the tap that hands a line
// over never reaches the next page: each page starts typing from its first unit.
TEST(TalkTaps, NoTapCountsTwice) {
  TalkGame t(1, 5);  // opens with four lines; its "n1" reply is one line, its "g1" three
  ASSERT_NE(t.talk(), nullptr);
  for (int line = 1; line <= 4; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(t.talk()->currentFrame(), line);
    EXPECT_TRUE(t.box()->typing());
    EXPECT_LE(t.box()->cnt, 2);  // a frame of typing at most
    t.tapAside();
    EXPECT_TRUE(t.box()->complete());
    t.tapAside();
  }
  // Taps beside the buttons on a choice frame do nothing.
  EXPECT_EQ(t.talk()->currentFrame(), 5);
  t.tapAside();
  t.tapAside();
  EXPECT_EQ(t.talk()->currentFrame(), 5);
  EXPECT_FALSE(t.box()->visible);
  const game::TalkRecord& r = t.talk()->script().record;
  ASSERT_TRUE(t.g.game.tap(buttonName(buttonOf(r, "g1"))));
  EXPECT_EQ(t.talk()->currentFrame(), r.frameOf("g1"));
  EXPECT_TRUE(t.box()->visible);
  EXPECT_TRUE(t.box()->typing()) << "the press completed the reply's first line";
  t.g.game.wait(150);  // three units at 50 ms each
  EXPECT_TRUE(t.box()->typing());
  EXPECT_GE(t.box()->cnt, 2);
  EXPECT_LE(t.box()->cnt, 4);
}

// Three taps batched between two frames (the answer, the line completed, the line handed over) reach
// the end before the replayed bar's frame: the award and the level-up are stored before the end reads
// the level, and a later frame of the bar never applies them again.
TEST(TalkTaps, AnAwardIsNeverLostToFastTaps) {
  TalkGame t(1, 1, 1, 3, 58);  // Boy1's topic 1: its "n1" reply is one line; 2 points level him up
  ASSERT_NE(t.talk(), nullptr);
  const game::TalkRecord& r = t.talk()->script().record;
  for (int line = 1; line <= 2; ++line) {
    t.tapAside();
    t.tapAside();
  }
  ASSERT_EQ(t.talk()->currentFrame(), r.choiceFrame(1));
  platform::Clip* button = t.g.game.find(buttonName(buttonOf(r, "n1")));
  ASSERT_NE(button, nullptr);
  const platform::Rect at = *button->stageBounds();
  t.g.game.tapAt(at.x + at.w / 2, at.y + at.h / 2);
  t.g.game.tapAt(320, 40);
  t.g.game.tapAt(320, 40);
  EXPECT_EQ(t.g.game.label(), "k1c");
  EXPECT_EQ(t.g.app().kflag, 2);
  EXPECT_EQ(t.g.store().getInt("k1lev"), 2);
  EXPECT_EQ(t.g.store().getInt("k1exp"), 0);
  t.g.game.frames(5);
  EXPECT_EQ(t.g.store().getInt("k1lev"), 2);
  EXPECT_EQ(t.g.store().getInt("k1exp"), 0);
}

// While a reply types, no answer button, no button of the visit menu and no shop button can be
// reached: the menu's instances sit on its menu frame only, the answers on their choice frame only,
// and taps where they were only complete the line.
TEST(TalkTaps, NothingButTheBoxTakesATapWhileAReplyTypes) {
  TalkGame t(1, 1);
  ASSERT_NE(t.talk(), nullptr);
  const game::TalkRecord& r = t.talk()->script().record;
  for (int line = 1; line <= 2; ++line) {
    t.tapAside();
    t.tapAside();
  }
  platform::Clip* answer = t.g.game.find(buttonName(buttonOf(r, "g1")));
  ASSERT_NE(answer, nullptr);
  const platform::Rect at = *answer->stageBounds();
  ASSERT_TRUE(t.g.game.tap(buttonName(buttonOf(r, "g1"))));
  ASSERT_TRUE(t.box()->typing());
  for (const char* name :
       {"serect1Btn", "serect2Btn", "serect3Btn", "serect4Btn", "bmae", "bato", "shop", "backBtn"})
    EXPECT_EQ(t.g.game.find(name), nullptr) << name;
  // A tap where the answer lay completes the line and nothing more.
  const int frame = t.talk()->currentFrame();
  const size_t effects = t.g.game.sound().effects().size();
  t.g.game.tapAt(at.x + at.w / 2, at.y + at.h / 2);
  t.g.game.frames(1);
  EXPECT_TRUE(t.box()->complete());
  EXPECT_EQ(t.talk()->currentFrame(), frame);
  EXPECT_EQ(t.g.game.sound().effects().size(), effects);
  EXPECT_EQ(t.g.game.label(), "k1a");
}

// The rain scenes stop the rain on every path; Boy2's stops it early on his last closing line and
// brings the main music back there.
TEST(TalkRain, NoPathLeavesTheRainPlaying) {
  for (const auto& [boy, topic] : {std::pair{2, 5}, std::pair{3, 1}}) {
    for (const std::vector<std::string>& answers : kEndings) {
      SCOPED_TRACE(testing::Message() << "B" << boy << " tk" << topic << " ending " << answers.back());
      TalkGame t(boy, topic);
      ASSERT_NE(t.talk(), nullptr);
      EXPECT_EQ(t.g.game.sound().playing(), (Files{"bgm1.mp3", "ame.mp3"}));
      const Played p = t.play(answers);
      EXPECT_EQ(p.label, "cm");
      EXPECT_EQ(t.g.game.sound().playing(), Files{"bgm1.mp3"});
    }
  }
  // Boy2's closing: the rain plays on its first five lines and stops on the last, where a stopped
  // main music starts again.
  TalkGame t(2, 5);
  const game::TalkRecord& r = t.talk()->script().record;
  const std::vector<std::string> good = {"g1", "g2", "g3"};
  size_t next = 0;
  while (t.talk()->currentFrame() != 34) {
    const TalkFrame& f = r.frame(t.talk()->currentFrame());
    if (f.kind == TalkFrame::Kind::Choice) {
      ASSERT_TRUE(t.g.game.tap(buttonName(buttonOf(r, good[next++]))));
      t.g.game.frames(1);
      continue;
    }
    if (f.number == 33) {
      EXPECT_EQ(t.g.game.sound().playing(), (Files{"bgm1.mp3", "ame.mp3"}));
      t.g.app().instance("bgmc")->gotoAndStop(2);
    }
    t.tapAside();
    t.tapAside();
  }
  EXPECT_EQ(t.g.game.sound().playing(), Files{"bgm1.mp3"});
  EXPECT_EQ(t.talk()->instance("ame")->currentFrame(), 2);
}

// The text box sits 125 above the visible bottom edge on a tall screen, and above the stage's bottom
// on a squarer one.
TEST(TalkLayoutRule, TheBoxSitsByTheBottomRule) {
  struct Case {
    int w, h;
    double y;
  };
  for (const Case& c : {Case{640, 960, 835}, Case{768, 1024, 835}, Case{640, 1136, 923}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    testing_support::HarnessOptions options;
    options.screenWidth = c.w;
    options.screenHeight = c.h;
    TalkGame t(1, 2, 1, 3, 0, options);
    ASSERT_NE(t.talk(), nullptr);
    EXPECT_DOUBLE_EQ(t.box()->y, c.y);
    EXPECT_DOUBLE_EQ(t.box()->y, game::ScreenMetrics::read(t.g.store()).bottomY(TalkScene::kBoxLift));
    // The answer buttons ride with it (at their own places on the shortest screens), so the lowest
    // still hides the foot of the boy's bust, which stands on the box's top edge.
    const double lift = c.y - game::TalkLayout::kBoxY;
    t.throughLines();
    ASSERT_EQ(t.talk()->script().record.frame(t.talk()->currentFrame()).kind, TalkFrame::Kind::Choice);
    for (int i = 1; i <= 3; ++i) {
      platform::Clip* button = t.g.game.find(buttonName(i));
      ASSERT_NE(button, nullptr);
      EXPECT_DOUBLE_EQ(button->y, game::TalkLayout::kButtonY[static_cast<size_t>(i - 1)] + lift) << i;
    }
  }
}

}  // namespace
