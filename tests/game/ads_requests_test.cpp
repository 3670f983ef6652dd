// The review and video request panels through the real game: the boy each one shows (the review by
// the first meeting's `pflag`, the video by the boy whose visit screen opened last), the line typed
// before the buttons, each button's effect, and a boy number outside 1..4 closing the panel at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/GameData.h"
#include "game/ads/RequestPanel.h"
#include "game/ads_harness.h"
#include "game/shell/TypingTextBox.h"
#include "game/text/TextFile.h"

namespace {

using ads_test::buttonsShown;
using floor_test::FloorGame;
using game::RequestPanel;

// The floor of a new game on which the floor opens a request panel for a boy.
struct RequestGame {
  FloorGame g;
  bool review;

  explicit RequestGame(bool isReview, frontend::VideoMode video = frontend::VideoMode::Available)
      : review(isReview) {
    g.enter();
    g.game.video().setMode(video);
  }
  const char* name() const { return review ? "rebdou" : "movedou"; }
  RequestPanel* panel() { return g.app().childAs<RequestPanel>(name()); }

  // Raises the floor's request as a first meeting's end or a talk's end leaves it, and waits for the
  // panel to open.
  void raise(int boy) {
    if (review) {
      g.app().pflag = boy;
      g.app().bflag = true;
    } else {
      g.app().visitBoy = boy;
      g.app().kflag = 7;  // a level, which names no boy
      g.app().mflag = true;
    }
    // Open on a boy's frame, or closed again with both requests ended.
    ASSERT_TRUE(
        g.stepUntil([&] { return panel()->currentFrame() != 1 || (!g.app().bflag && !g.app().mflag); }, 60));
  }
  game::TypingTextBox* box() { return panel()->childAs<game::TypingTextBox>("text2Box"); }
  // Lets the line type to its end and hands over with a tap: the buttons show.
  void toButtons() {
    ASSERT_NE(box(), nullptr);
    ASSERT_TRUE(g.stepUntil([&] { return box()->complete(); }, 30 * 20));
    g.game.tapAt(320, 60);
    g.game.frames(1);
    ASSERT_EQ(panel()->currentLabel(), "end");
  }
};

TEST(AdsRequests, EachPanelShowsItsBoysPortraitAndLineAndTypesItBeforeTheButtons) {
  for (bool review : {true, false}) {
    for (int boy = 1; boy <= 4; ++boy) {
      SCOPED_TRACE(testing::Message() << (review ? "review" : "video") << ", Boy" << boy);
      RequestGame r(review);
      r.raise(boy);
      EXPECT_FALSE(r.g.app().bflag);
      EXPECT_FALSE(r.g.app().mflag);
      EXPECT_EQ(r.panel()->currentLabel(), "k" + std::to_string(boy));
      EXPECT_EQ(r.panel()->child("kya")->currentFrame(), boy);
      EXPECT_EQ(r.panel()->pp, boy);
      const std::string& label = game::GameData::of(r.g.app()).boys.of(boy);
      EXPECT_EQ(r.panel()->myData.rfind(label + "\n「", 0), 0u) << r.panel()->myData;
      EXPECT_FALSE(buttonsShown(r.g));
      // A tap while it types completes the line and shows no buttons yet; the next shows them.
      r.g.game.frames(3);
      ASSERT_TRUE(r.box()->typing());
      r.g.game.tapAt(320, 60);
      r.g.game.frames(1);
      EXPECT_TRUE(r.box()->complete());
      EXPECT_NE(r.panel()->currentLabel(), "end");
      r.g.game.tapAt(320, 60);
      r.g.game.frames(1);
      EXPECT_EQ(r.panel()->currentLabel(), "end");
    }
  }
}

TEST(AdsRequests, TheReviewButtonOpensTheReviewPageAndEitherDismissStoresNothing) {
  for (const char* button : {"serect4Btn", "serect5Btn", "serect6Btn"}) {
    SCOPED_TRACE(button);
    RequestGame r(true);
    r.raise(2);
    r.toButtons();
    const auto before = r.g.game.store().entries();
    const size_t sounds = r.g.game.sound().effects().size();
    ASSERT_TRUE(r.g.game.tap(std::string("rebdou.") + button));
    EXPECT_EQ(r.panel()->currentFrame(), 1);
    EXPECT_TRUE(buttonsShown(r.g));
    ASSERT_EQ(r.g.game.sound().effects().size(), sounds + 1);
    EXPECT_EQ(r.g.game.sound().effects().back().name, "ClickSE");
    const bool reviews = std::string(button) == "serect4Btn";
    EXPECT_EQ(r.g.game.browser().opened(),
              reviews ? std::vector<std::string>{game::Config{}.reviewUrl} : std::vector<std::string>{});
    EXPECT_EQ(r.g.game.store().entries(), before);
  }
}

TEST(AdsRequests, WatchingTheVideoRequestStartsTheDaySkipVideoAndItsFinishGrantsIt) {
  RequestGame r(false);
  r.g.game.store().setInt("kpkp", 0);
  r.g.probe().setCharges(0);
  r.raise(3);
  r.toButtons();
  const int64_t t = r.g.now();
  ASSERT_TRUE(r.g.game.tap("movedou.serect4Btn"));
  EXPECT_EQ(r.g.game.video().plays(), 1);
  EXPECT_TRUE(r.g.app().m1flag);
  EXPECT_EQ(r.g.game.store().getInt("dayold"), t);
  EXPECT_EQ(r.panel()->currentFrame(), 1);
  EXPECT_FALSE(buttonsShown(r.g));  // the day skip's effect brings them back
  r.g.game.video().finish();
  r.g.game.frames(1);
  EXPECT_EQ(r.g.floor()->charges(), 3);
  EXPECT_FALSE(r.g.app().m1flag);
  r.g.game.wait(1100);
  EXPECT_TRUE(buttonsShown(r.g));
  // The cool-down: no video request for the next half hour.
  r.g.app().mflag = true;
  r.g.game.wait(2000);
  EXPECT_EQ(r.panel()->currentFrame(), 1);
  EXPECT_TRUE(buttonsShown(r.g));
}

TEST(AdsRequests, AWatchWithNoVideoKeepsTheRequestButBringsTheFloorsButtonsBackAtOnce) {
  RequestGame r(false);
  r.raise(1);
  r.toButtons();
  r.g.game.video().setMode(frontend::VideoMode::None);  // gone since the floor asked
  ASSERT_TRUE(r.g.game.tap("movedou.serect4Btn"));
  EXPECT_EQ(r.g.game.video().plays(), 0);
  EXPECT_TRUE(r.g.app().m1flag);
  EXPECT_TRUE(r.g.game.store().has("dayold"));
  EXPECT_EQ(r.panel()->currentFrame(), 1);
  EXPECT_TRUE(buttonsShown(r.g));
}

TEST(AdsRequests, DecliningTheVideoRequestStoresNothingSoTheNextTalkAsksAgain) {
  RequestGame r(false);
  r.raise(4);
  r.toButtons();
  const auto before = r.g.game.store().entries();
  ASSERT_TRUE(r.g.game.tap("movedou.serect5Btn"));
  EXPECT_EQ(r.g.game.sound().effects().back().name, "ClickSE");
  EXPECT_EQ(r.panel()->currentFrame(), 1);
  EXPECT_TRUE(buttonsShown(r.g));
  EXPECT_FALSE(r.g.app().m1flag);
  EXPECT_EQ(r.g.game.video().plays(), 0);
  EXPECT_EQ(r.g.game.store().entries(), before);
  r.raise(4);
  EXPECT_EQ(r.panel()->currentLabel(), "k4");
}

TEST(AdsRequests, ABoyOutsideOneToFourClosesThePanelAtOnceWithTheFloorsButtons) {
  for (bool review : {true, false}) {
    for (int boy : {0, 5, 7, -1}) {
      SCOPED_TRACE(testing::Message() << (review ? "review" : "video") << ", boy " << boy);
      RequestGame r(review);
      r.raise(boy);
      r.g.game.wait(2000);
      EXPECT_EQ(r.panel()->currentFrame(), 1);
      EXPECT_TRUE(buttonsShown(r.g));
      EXPECT_FALSE(r.g.app().bflag);
      EXPECT_FALSE(r.g.app().mflag);
      EXPECT_FALSE(r.g.app().m1flag);
      EXPECT_EQ(r.g.game.video().plays(), 0);
    }
  }
}

TEST(AdsRequests, TheFloorOpensTheVideoRequestOnlyWithAVideoAndTheDaySkipDue) {
  struct Case {
    bool video;
    int64_t sinceDayold;  // 0: never
    bool opens;
  };
  for (const Case& c :
       {Case{true, 0, true}, Case{true, 1800, true}, Case{true, 1799, false}, Case{false, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "video " << c.video << ", since dayold " << c.sinceDayold);
    RequestGame r(false, c.video ? frontend::VideoMode::Available : frontend::VideoMode::None);
    if (c.sinceDayold > 0) r.g.game.store().setReal("dayold", static_cast<double>(r.g.now() - c.sinceDayold));
    r.raise(2);
    r.g.game.wait(1500);
    EXPECT_EQ(r.panel()->currentFrame() != 1, c.opens);
    EXPECT_EQ(buttonsShown(r.g), !c.opens);
    EXPECT_FALSE(r.g.app().mflag);
  }
}

TEST(AdsRequests, ARequestFileWithoutFourLinesSpokenByTheBoysStopsTheStartNamingTheFault) {
  struct Case {
    const char* name;
    std::string json;
    std::string message;
  };
  const std::string four = R"([{"speaker": "B", "line": "a"}, {"speaker": "B", "line": "b"},
                                {"speaker": "B", "line": "c"}, {"speaker": "B", "line": "d"}])";
  const Case cases[] = {
      {"three lines", R"({"review": )" + four + R"(, "video": [{"speaker": "B", "line": "a"},
        {"speaker": "B", "line": "b"}, {"speaker": "B", "line": "c"}]})",
       "requests.json: video: holds 3 pages; one a boy, four in all, are needed"},
      {"narration", R"({"video": )" + four + R"(, "review": [{"speaker": "B", "line": "a"},
        {"speaker": "N", "line": "b"}, {"speaker": "B", "line": "c"}, {"speaker": "B", "line": "d"}]})",
       "requests.json: review: boy 2: speaker: must be \"B\""},
      {"no video entry", R"({"review": )" + four + "}", "requests.json: video"},
  };
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ads_requests_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "requests.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path) << c.json;
    try {
      game::RequestTexts::load(path.string());
      ADD_FAILURE() << "loaded";
    } catch (const game::TextError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
  // The game's own file holds them.
  EXPECT_NO_THROW(game::RequestTexts::load(std::string(KC_DATA_DIR) + "/text/requests.json"));
}

}  // namespace
