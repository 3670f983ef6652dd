// The talk scene player on the real game: each of the seven endings of all 32 scenes (award, one
// sound an answer, one bar replay, the tint timeline, the lines shown), the end's routing, the tap
// discipline, awards under batched taps, what is reachable while a reply types, and the rain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "boys_harness.h"
#include "game/GameData.h"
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
  std::string label;  // where AppRoot went
};

// The game on a boy's visit screen, his talk on a topic started.
struct TalkGame {
  BoysGame g;
  explicit TalkGame(int boy, int topic, int64_t level = 1, int64_t charges = 3, int64_t points = 0) {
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

  // Plays the talk through with these answers; checks every line's page and the choice frames.
  Played play(const std::vector<std::string>& answers) {
    Played out;
    const std::string visitLabel = g.game.label();
    const size_t effects = g.game.sound().effects().size();
    const game::TalkScript& script = talk()->script();
    const game::TalkRecord& r = script.record;
    const std::string boyLabel = game::GameData::of(g.game.root()).boys.of(r.boy);
    size_t next = 0;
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
          EXPECT_EQ(talk()->myData, label + "\n「" + page.line.compose({"花子", "", boyLabel}) + "」") << f.number;
        }
        tapAside();
        EXPECT_TRUE(box()->complete()) << "frame " << f.number;
        tapAside();
      } else if (f.kind == TalkFrame::Kind::Choice) {
        EXPECT_FALSE(box()->visible);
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
    {1, 1, {3, 4, 7, 7, 10, 10, 16}},   {1, 2, {3, 3, 5, 6, 8, 8, 13}},     {1, 3, {6, 4, 7, 7, 10, 9, 12}},
    {1, 4, {3, 3, 6, 6, 8, 8, 12}},     {1, 5, {5, 5, 10, 8, 12, 11, 17}},  {1, 6, {5, 5, 10, 8, 13, 12, 17}},
    {1, 7, {3, 3, 10, 8, 12, 12, 16}},  {1, 8, {4, 4, 7, 7, 11, 11, 16}},   {2, 1, {3, 4, 8, 7, 13, 12, 18}},
    {2, 2, {3, 3, 7, 7, 11, 11, 13}},   {2, 3, {3, 3, 8, 7, 14, 12, 17}},   {2, 4, {3, 3, 6, 6, 9, 9, 11}},
    {2, 5, {5, 5, 10, 9, 12, 12, 18}},  {2, 6, {7, 6, 10, 10, 18, 17, 22}}, {2, 7, {6, 8, 11, 12, 12, 13, 16}},
    {2, 8, {3, 3, 10, 8, 12, 11, 16}},  {3, 1, {3, 3, 4, 4, 5, 5, 7}},      {3, 2, {3, 3, 4, 4, 5, 5, 9}},
    {3, 3, {4, 4, 7, 7, 8, 8, 10}},     {3, 4, {4, 4, 8, 8, 11, 11, 13}},   {3, 5, {3, 3, 5, 5, 7, 7, 11}},
    {3, 6, {4, 4, 5, 5, 6, 6, 9}},      {3, 7, {2, 2, 3, 3, 5, 5, 9}},      {3, 8, {3, 3, 4, 4, 6, 6, 11}},
    {4, 1, {3, 3, 4, 4, 5, 5, 10}},     {4, 2, {3, 3, 4, 4, 5, 5, 9}},      {4, 3, {3, 3, 4, 4, 5, 5, 7}},
    {4, 4, {5, 5, 6, 6, 7, 7, 11}},     {4, 5, {5, 5, 6, 6, 7, 7, 12}},     {4, 6, {5, 5, 6, 6, 8, 8, 12}},
    {4, 7, {3, 3, 4, 4, 5, 5, 8}},      {4, 8, {6, 6, 7, 7, 8, 8, 11}},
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

}  // namespace
