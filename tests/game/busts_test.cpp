// The speakers' busts on the real game: a talk page and an episode page show the bust of their
// speaker on the frame of their mood (neutral when the page gives none), narration and frames
// without a page show none, a bust holds its frame while time passes, and it stands on the text box
// without reaching into it, on the design screen and on a tall one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "game/boys_harness.h"
#include "game/busts_harness.h"
#include "game/episodes_harness.h"
#include "game/shell/Bust.h"

namespace {

namespace fs = std::filesystem;
using busts_test::bustShown;
using episodes_test::EpisodeGame;
using game::Bust;
using Kind = game::EpisodeRecord::Kind;
using Json = nlohmann::json;

// The heroine's bust and boy N's, on a mood, as bustShown() names them.
std::string heroine(const char* mood) {
  return Bust::symbolOf(0) + "@" + mood;
}
std::string boy(int n, const char* mood) {
  return Bust::symbolOf(n) + "@" + mood;
}

// A copy of the shipped data folder in which chosen pages have the moods a test needs, whatever the
// shipped files give them ("" takes the mood away).
class MoodData {
 public:
  MoodData() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // a parameterised test's name holds slashes
    dir_ = fs::temp_directory_path() / ("busts_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::copy(KC_DATA_DIR, dir_, fs::copy_options::recursive);
  }
  ~MoodData() { fs::remove_all(dir_); }

  // Sets the moods of lines of boy N's talk on a topic frame ("tk7"), by line frame.
  void talk(int boyNumber, const std::string& topic, const std::map<int, std::string>& moods) {
    edit("talks", boyNumber, [&](Json& doc) {
      for (const auto& [frame, mood] : moods) {
        Json& line = doc[topic]["lines"][std::to_string(frame)];
        const Json text = line.is_object() ? line["line"] : line;
        line = mood.empty() ? text : Json{{"line", text}, {"mood", mood}};
      }
    });
  }
  // Sets the moods of boy N's episode pages, by key ("LS1.4").
  void episodes(int boyNumber, const std::map<std::string, std::string>& moods) {
    edit("episodes", boyNumber, [&](Json& doc) {
      for (const auto& [key, mood] : moods) {
        if (mood.empty()) {
          doc[key].erase("mood");
        } else {
          doc[key]["mood"] = mood;
        }
      }
    });
  }
  // A harness of the game on this folder and a screen of that size.
  testing_support::HarnessOptions options(int width = 640, int height = 960) const {
    testing_support::HarnessOptions o;
    o.game.config.dataDir = dir_.string();
    o.screenWidth = width;
    o.screenHeight = height;
    return o;
  }

 private:
  template <class Edit>
  void edit(const char* folder, int boyNumber, Edit change) {
    const fs::path file = dir_ / folder / ("boy" + std::to_string(boyNumber) + ".json");
    Json doc;
    {
      std::ifstream in(file);
      doc = Json::parse(in, nullptr, true, true);
    }
    change(doc);
    std::ofstream(file, std::ios::trunc) << doc.dump(1);
  }

  fs::path dir_;
};

// The bust on show stands on the text box: its bottom on the box's top edge, behind the box, inside
// the stage's width.
void expectStandingOnTheBox(const platform::Clip& scene, const platform::Clip& box) {
  const platform::Clip* shown = nullptr;
  for (const char* name : {Bust::kHeroine, Bust::kBoy}) {
    const platform::Clip* bust = scene.child(name);
    if (bust && bust->visibleOnStage()) shown = bust;
  }
  ASSERT_NE(shown, nullptr);
  const std::optional<platform::Rect> bust = shown->stageBounds();
  const std::optional<platform::Rect> text = box.stageBounds();
  ASSERT_TRUE(bust && text);
  EXPECT_NEAR(bust->y + bust->h, text->y, 0.5);
  EXPECT_GE(bust->x, 0);
  EXPECT_LE(bust->x + bust->w, 640);
  EXPECT_LT(scene.childIndex(shown), scene.childIndex(&box));
}

// Boy2's talk 7 answered with its bad answer to question 1: its opening (P B P), the choice, then
// the block "b1" (P N B P B) with its narration.
class TalkBusts : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TalkBusts, EachLineShowsItsSpeakersBustOnItsMood) {
  MoodData data;
  data.talk(2, "tk7", {{1, "shy"}, {2, ""}, {3, "surprised"}, {9, "sad"}, {11, "smile"}, {12, ""}, {13, ""}});
  boys_test::BoysGame g(data.options(GetParam().first, GetParam().second));
  g.enter();
  g.visitBoy(2, 1, 3);
  g.visit()->gotoAndStop(game::VisitScreen::topicLabel(7));
  g.game.frames(2);
  game::TalkScene* talk = g.talk();
  ASSERT_NE(talk, nullptr);
  ASSERT_EQ(talk->script().record.key(), "B2 tk7");
  auto box = [&] { return talk->childAs<game::TypingTextBox>("textBox"); };
  // To the next frame: one tap completes a line still typing, one hands it over.
  auto readLine = [&] {
    for (int i = box()->complete() ? 1 : 0; i < 2; ++i) {
      g.game.tapAt(320, 40);
      g.game.frames(1);
    }
  };

  ASSERT_EQ(talk->currentFrame(), 1);
  EXPECT_EQ(bustShown(*talk), heroine("shy"));
  expectStandingOnTheBox(*talk, *box());
  // The bust holds its frame while the line types and after: nothing moves it but the next page.
  platform::Clip* bust = talk->child(Bust::kHeroine);
  g.game.wait(3000);
  EXPECT_EQ(bustShown(*talk), heroine("shy"));
  EXPECT_FALSE(bust->isPlaying());
  readLine();
  EXPECT_EQ(bustShown(*talk), boy(2, "neutral"));
  expectStandingOnTheBox(*talk, *box());
  readLine();
  EXPECT_EQ(bustShown(*talk), heroine("surprised"));
  readLine();
  // The choice: the box gives way to the answer buttons; the boy waits in sight, plainly, as she
  // spoke last.
  ASSERT_EQ(talk->currentFrame(), 4);
  EXPECT_EQ(bustShown(*talk), boy(2, "neutral"));
  const game::TalkRecord& r = talk->script().record;
  int bad = 0;
  for (int b = 1; b <= 3; ++b) bad = r.buttonLabel(b) == "b1" ? b : bad;
  ASSERT_TRUE(g.game.tap("serect" + std::to_string(bad) + "Btn"));
  g.game.frames(1);
  const std::pair<int, std::string> block[] = {
      {9, heroine("sad")},     {10, ""},  // narration shows no bust
      {11, boy(2, "smile")},   {12, heroine("neutral")},
      {13, boy(2, "neutral")},
  };
  for (const auto& [frame, wanted] : block) {
    ASSERT_EQ(talk->currentFrame(), frame);
    EXPECT_EQ(bustShown(*talk), wanted) << "frame " << frame;
    if (!wanted.empty()) expectStandingOnTheBox(*talk, *box());
    g.game.frames(45);
    EXPECT_EQ(bustShown(*talk), wanted) << "frame " << frame << ", a second and a half on";
    readLine();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, TalkBusts, ::testing::Values(std::pair{640, 960}, std::pair{1080, 1920}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// Boy1's level story 1 (N N P B0 P B0 …), his level story 2 with its tap-still on frame 9, and his
// level story 3, where he speaks under his name (B) from frame 4.
class EpisodeBusts : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(EpisodeBusts, EachPageShowsItsSpeakersBustOnItsMood) {
  MoodData data;
  data.episodes(1, {{"LS1.4", "sad"},
                    {"LS1.5", "smile"},
                    {"LS1.6", ""},
                    {"LS1.7", ""},
                    {"LS2.8", "surprised"},
                    {"LS2.10", ""},
                    {"LS3.4", "shy"},
                    {"LS3.6", ""}});
  EpisodeGame g(data.options(GetParam().first, GetParam().second));
  g.enter();
  // To the next frame: one release completes a page still typing, one hands it over.
  auto readPage = [&] {
    if (g.box()->complete()) {
      g.release();
      g.game.frames(1);
    } else {
      g.readPage();
    }
  };

  g.start(g.record(1, Kind::LevelStory, 1));
  g.game.frames(1);
  EXPECT_EQ(g.scene()->child(Bust::kHeroine), nullptr);  // the intro places none
  ASSERT_TRUE(g.waitFor(2));
  const std::pair<int, std::string> ls1[] = {
      {2, ""},
      {3, ""},  // narration
      {4, heroine("sad")},
      {5, boy(1, "smile")},
      {6, heroine("neutral")},
      {7, boy(1, "neutral")},
  };
  for (const auto& [frame, wanted] : ls1) {
    ASSERT_EQ(g.frame(), frame);
    EXPECT_EQ(bustShown(*g.scene()), wanted) << "frame " << frame;
    if (!wanted.empty()) expectStandingOnTheBox(*g.scene(), *g.box());
    g.game.frames(60);
    EXPECT_EQ(bustShown(*g.scene()), wanted) << "frame " << frame << ", two seconds on";
    readPage();
  }
  EXPECT_FALSE(g.scene()->child(Bust::kBoy)->isPlaying());
  g.readAll();

  g.go("game");
  g.start(g.record(1, Kind::LevelStory, 2));
  g.game.frames(1);
  ASSERT_TRUE(g.waitFor(2));
  while (g.frame() < 8) g.readPage();
  EXPECT_EQ(bustShown(*g.scene()), boy(1, "surprised"));
  g.readPage();
  ASSERT_EQ(g.frame(), 9);  // the tap-still shows its picture alone
  EXPECT_EQ(bustShown(*g.scene()), "");
  g.release();
  g.game.frames(1);
  ASSERT_EQ(g.frame(), 10);
  EXPECT_EQ(bustShown(*g.scene()), boy(1, "neutral"));
  g.readAll();

  g.go("game");
  g.start(g.record(1, Kind::LevelStory, 3));
  g.game.frames(1);
  ASSERT_TRUE(g.waitFor(2));
  while (g.frame() < 4) g.readPage();
  EXPECT_EQ(bustShown(*g.scene()), boy(1, "shy"));
  g.readPage();
  g.readPage();
  ASSERT_EQ(g.frame(), 6);
  EXPECT_EQ(bustShown(*g.scene()), boy(1, "neutral"));
}

INSTANTIATE_TEST_SUITE_P(Screens, EpisodeBusts, ::testing::Values(std::pair{640, 960}, std::pair{1080, 1920}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
