// The episode player on the real game: releases in every kind of frame, the pages of Boy1's twelve
// episodes as they show, the box's place, the roads out of every kind of end, and the music.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/episodes_harness.h"

namespace {

using episodes_test::EpisodeGame;
using game::EpisodeFrame;
using game::EpisodeRecord;
using Kind = EpisodeRecord::Kind;
using Files = std::vector<std::string>;

// The streams of a file started after the ledger held `from` records.
std::vector<frontend::MusicRecord> streamsSince(EpisodeGame& g, size_t from, const std::string& file) {
  std::vector<frontend::MusicRecord> out;
  const auto& music = g.game.sound().music();
  for (size_t i = from; i < music.size(); ++i) {
    if (music[i].file == file) out.push_back(music[i]);
  }
  return out;
}

int henSEs(EpisodeGame& g) {
  const auto& effects = g.game.sound().effects();
  return static_cast<int>(
      std::count_if(effects.begin(), effects.end(), [](const auto& e) { return e.name == "henSE"; }));
}

// Boy1's present episode 2 has every kind of frame: the intro, pages, a transition on 6 and a
// tap-still on 10.
TEST(EpisodePlayer, ReleasesMoveOnlyWhereTheFrameTakesThem) {
  EpisodeGame g;
  g.enter();
  const EpisodeRecord& r = g.record(1, Kind::Present, 2);
  ASSERT_EQ(r.frameOf(EpisodeFrame::Transition), 6);
  ASSERT_EQ(r.frameOf(EpisodeFrame::TapStill), 10);
  const int sounds = henSEs(g);
  g.start(r);
  g.game.frames(1);
  ASSERT_EQ(g.frame(), 1);

  // The intro: no box, releases do nothing, henSE once, and the advance clip moves on by itself.
  EXPECT_EQ(g.box(), nullptr);
  for (int i = 0; i < 3; ++i) {
    g.release();
    g.game.frames(3);
  }
  EXPECT_EQ(g.frame(), 1);
  ASSERT_TRUE(g.waitFor(2));
  EXPECT_EQ(henSEs(g), sounds + 1);

  // A page: the first release shows it whole and stays, the second hands over.
  ASSERT_NE(g.box(), nullptr);
  EXPECT_TRUE(g.box()->typing());
  g.release();
  EXPECT_EQ(g.frame(), 2);
  EXPECT_TRUE(g.box()->complete());
  g.release();
  EXPECT_EQ(g.frame(), 3);
  EXPECT_TRUE(g.box()->typing());  // the release that ended page 2 did not complete page 3
  EXPECT_LE(g.box()->cnt, 1);

  // Pages 3 to 5, then the transition: the box hidden, releases ignored, on after the silent clip.
  for (int k = 3; k <= 5; ++k) g.readPage();
  ASSERT_EQ(g.frame(), 6);
  EXPECT_FALSE(g.box()->visible);
  for (int i = 0; i < 5; ++i) {
    g.release();
    g.game.frames(2);
  }
  EXPECT_EQ(g.frame(), 6);
  ASSERT_TRUE(g.waitFor(7, 30));
  EXPECT_TRUE(g.box()->visible);
  EXPECT_TRUE(g.box()->typing());

  // Pages 7 to 9, then the tap-still: the release that ended page 9 does not end it.
  for (int k = 7; k <= 9; ++k) g.readPage();
  ASSERT_EQ(g.frame(), 10);
  EXPECT_FALSE(g.box()->visible);
  g.game.frames(60);
  EXPECT_EQ(g.frame(), 10);
  g.release();
  ASSERT_EQ(g.frame(), 11);
  EXPECT_TRUE(g.box()->visible);
  EXPECT_TRUE(g.box()->typing());  // the release that ended the still did not complete the page
  EXPECT_LE(g.box()->cnt, 1);
  g.readPage();
  g.readPage();

  // The last page: its second release runs the end at once, music stopped in the same step.
  ASSERT_EQ(g.frame(), 13);
  g.release();
  EXPECT_EQ(g.frame(), 13);
  g.release();
  EXPECT_EQ(g.game.label(), "cm");
  EXPECT_EQ(g.app().pflag, 1);
  EXPECT_EQ(g.game.sound().starts("bgm10.mp3"), 1);
  EXPECT_TRUE(std::none_of(g.game.sound().music().begin(), g.game.sound().music().end(),
                           [](const auto& m) { return m.file == "bgm10.mp3" && m.playing(); }));
}

// Every page of Boy1's twelve episodes as it shows in the box: his label, "少年" in the first
// meeting, her name as her label, her thought after the speech.
TEST(EpisodePlayer, Boy1sEpisodesShowEveryPageComposedWithTheNames) {
  EpisodeGame g;
  g.enter();
  int level = 0, present = 0;
  for (const EpisodeRecord& r : g.book().records) {
    if (r.boy != 1) continue;
    SCOPED_TRACE(r.title());
    g.go("game");
    g.start(r);
    g.game.frames(1);
    const std::vector<std::string> shown = g.readAll();
    ASSERT_EQ(static_cast<int>(shown.size()), r.pageCount());
    size_t i = 0;
    for (int k = 1; k <= r.frameCount(); ++k) {
      if (r.codes[static_cast<size_t>(k - 1)].empty()) continue;
      EXPECT_EQ(shown[i++], r.page(k).compose({"花子", "", "航"})) << "frame " << k;
    }
    (r.kind == Kind::LevelStory ? level : present) += static_cast<int>(shown.size());
    if (r.kind == Kind::LevelStory && r.number == 1) {
      EXPECT_EQ(shown[4], "花子\n「いっ、いらっしゃいませ！」（び、びっくりした……いつの間に！？）");
      EXPECT_EQ(shown[3].rfind("少年\n「", 0), 0u);
    }
    if (r.kind == Kind::LevelStory && r.number == 3) {
      EXPECT_EQ(shown[0].rfind("少年\n「", 0), 0u);
      EXPECT_EQ(shown[2].rfind("航\n「", 0), 0u);
    }
  }
  EXPECT_EQ(level, 106);
  EXPECT_EQ(present, 58);
}

TEST(EpisodePlayer, TheSetUpFramePlacesTheBoxByTheScreensShape) {
  struct Case {
    double pad, ssh, bottomEdgeY, y;
  } cases[] = {{1.33, 960, 1000, 835}, {1.5, 960, 1100, 975}, {2.17, 960, 1180, 1055}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    EpisodeGame g;
    g.enter();
    // As the start-up would have measured them on such a screen.
    g.store().setReal("pad", c.pad);
    g.store().setReal("ssh", c.ssh);
    g.store().setReal("hhhhh", c.bottomEdgeY);
    g.start(g.record(1, Kind::LevelStory, 3));
    ASSERT_TRUE(g.waitFor(2));
    EXPECT_EQ(g.box()->y, c.y);
    EXPECT_EQ(g.scene()->pad, c.pad);
    EXPECT_EQ(g.scene()->mname, "花子");
  }
}

// Where each kind of end leads, played live and from the album, and where the interstitial screen
// then goes.
TEST(EpisodePlayer, EachEndLeadsWhereItsKindAndThePlaySay) {
  struct Case {
    int boy;
    Kind kind;
    int number;
    bool album;
    bool bflagBefore;
    const char* label;  // AppRoot after the end
    bool bflag;
    const char* after;  // after the interstitial screen; "" when there is none
  };
  const Case cases[] = {
      {1, Kind::LevelStory, 1, false, false, "cm", false, "game"},
      {1, Kind::LevelStory, 1, true, false, "cm", false, "plf"},
      {1, Kind::LevelStory, 2, false, false, "game", true, ""},
      {1, Kind::LevelStory, 2, true, false, "cm", false, "plf"},
      {1, Kind::LevelStory, 2, true, true, "cm", true, "plf"},
      {1, Kind::LevelStory, 7, false, false, "cm", false, "game"},
      {1, Kind::Present, 4, false, false, "cm", false, "game"},
      {1, Kind::Present, 5, true, false, "cm", false, "plf"},
      {3, Kind::LevelStory, 2, false, false, "game", true, ""},
      {4, Kind::Present, 1, true, false, "cm", false, "plf"},
  };
  for (const Case& c : cases) {
    const EpisodeRecord* r = nullptr;
    EpisodeGame g;
    g.enter();
    r = &g.record(c.boy, c.kind, c.number);
    SCOPED_TRACE(testing::Message() << r->title() << (c.album ? " album" : " live"));
    g.app().bflag = c.bflagBefore;
    g.start(*r, c.album);
    g.game.frames(1);
    g.readAll();
    EXPECT_EQ(g.game.label(), c.label);
    EXPECT_EQ(g.app().pflag, c.boy);
    EXPECT_EQ(g.app().bflag, c.bflag);
    if (std::string(c.after).empty()) continue;
    g.game.wait(1000);  // the close button shows after a second
    ASSERT_TRUE(g.game.tap("interstitial.closebtn"));
    g.game.frames(2);
    EXPECT_EQ(g.game.label(), c.after);
  }
}

// A live first meeting ends on the floor, which hides its buttons and opens the review request a
// second later; the request clears the two request flags, and its close brings the buttons back.
TEST(EpisodePlayer, ALiveFirstMeetingEndsOnTheFloorWithTheReviewRequestDue) {
  EpisodeGame g;
  g.enter();
  g.start(g.record(1, Kind::LevelStory, 2));
  g.game.frames(1);
  g.app().mflag = true;
  g.readAll();
  ASSERT_EQ(g.game.label(), "game");
  g.game.frames(5);
  platform::Clip* rebdou = g.app().child("rebdou");
  ASSERT_NE(rebdou, nullptr);
  EXPECT_FALSE(g.app().child("cusBtn")->visible);
  EXPECT_EQ(rebdou->currentFrame(), 1);
  g.game.wait(1100);
  // Open on Boy1's frame, where his line types; it hands over to the buttons.
  EXPECT_EQ(rebdou->currentLabel(), "k1");
  EXPECT_FALSE(g.app().bflag);
  EXPECT_FALSE(g.app().mflag);
  g.game.wait(4000);  // typed in full
  g.game.tapAt(320, 60);
  g.game.frames(1);
  ASSERT_EQ(rebdou->currentLabel(), "end");
  ASSERT_TRUE(g.game.tap("rebdou.serect5Btn"));
  g.game.frames(2);
  EXPECT_EQ(rebdou->currentFrame(), 1);
  EXPECT_TRUE(g.app().child("cusBtn")->visible);
}

// Each of Boy1's episodes starts its one music player as it shows, stops it at its end and leaves
// nothing of its own playing; the app going away stops it, and coming back starts it once afresh.
TEST(EpisodePlayer, Boy1sEpisodesPlayTheirOwnMusicAndStopIt) {
  EpisodeGame g;
  g.enter();
  for (const EpisodeRecord& r : g.book().records) {
    if (r.boy != 1) continue;
    SCOPED_TRACE(r.title());
    const std::string file = r.music == "bgm8" ? "bgm8.mp3" : "bgm10.mp3";
    EXPECT_EQ(file == "bgm8.mp3", r.kind == Kind::LevelStory && r.number == 7);
    g.go("game");
    const size_t from = g.game.sound().music().size();
    g.start(r);
    g.game.frames(1);
    EXPECT_EQ(g.game.sound().playing(), Files{file});
    ASSERT_TRUE(g.waitFor(2));
    g.readPage();
    g.game.deactivate();
    EXPECT_TRUE(g.game.sound().playing().empty());
    g.game.activate();
    EXPECT_EQ(g.game.sound().playing(), Files{file});
    const int shownFrame = g.frame();
    g.readAll();
    EXPECT_NE(shownFrame, 0);
    EXPECT_EQ(g.game.label(), r.firstMeeting ? "game" : "cm");
    const auto streams = streamsSince(g, from, file);
    ASSERT_EQ(streams.size(), 2u);  // the first, and the one the return started from the beginning
    for (const auto& s : streams) EXPECT_FALSE(s.playing());
    for (const char* other : {"bgm10.mp3", "bgm8.mp3", "bgm12.mp3"}) {
      if (other != file) {
        EXPECT_TRUE(streamsSince(g, from, other).empty()) << other;
      }
    }
    // Only the main music of the screen it went to plays on.
    EXPECT_EQ(g.game.sound().playing(), Files{"bgm1.mp3"});
  }
}

// Boy2's level story 6 changes its music on frame 5: only bgm12 plays from there, and the end stops it.
TEST(EpisodePlayer, AnEpisodeWithTwoPlayersChangesOverOnItsPageAndStopsTheSecond) {
  EpisodeGame g;
  g.enter();
  const EpisodeRecord& r = g.record(2, Kind::LevelStory, 6);
  ASSERT_EQ(r.switchFrame, 5);
  g.start(r);
  ASSERT_TRUE(g.waitFor(2));
  EXPECT_EQ(g.game.sound().playing(), Files{"bgm10.mp3"});
  g.readPage();
  g.readPage();
  ASSERT_EQ(g.frame(), 4);
  EXPECT_EQ(g.game.sound().playing(), Files{"bgm10.mp3"});
  g.readPage();
  ASSERT_EQ(g.frame(), 5);
  EXPECT_EQ(g.game.sound().playing(), Files{"bgm12.mp3"});
  g.readAll();
  EXPECT_EQ(g.game.label(), "cm");
  EXPECT_EQ(g.game.sound().starts("bgm10.mp3"), 1);
  EXPECT_EQ(g.game.sound().starts("bgm12.mp3"), 1);
  EXPECT_EQ(g.game.sound().playing(), Files{"bgm1.mp3"});
}

// A boy whose pages are not written yet plays his episodes through, each page a visible placeholder
// under the speaker the map gives.
TEST(EpisodePlayer, AnUnwrittenEpisodeShowsPlaceholderPages) {
  // A data folder whose Boy2 has no pages yet: the shipped one, his page file left out.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("unwritten_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(KC_DATA_DIR, dir, fs::copy_options::recursive);
  fs::remove(dir / "episodes" / "boy2.json");
  testing_support::HarnessOptions options;
  options.game.config.dataDir = dir.string();
  EpisodeGame g(options);
  g.enter();
  const EpisodeRecord& r = g.record(2, Kind::Present, 5);  // with an X page on frame 10
  g.start(r);
  g.game.frames(1);
  const std::vector<std::string> shown = g.readAll();
  ASSERT_EQ(static_cast<int>(shown.size()), r.pageCount());
  EXPECT_EQ(shown[0], game::GameData::of(g.game.root()).boys.of(2) + "\n(未執筆)");  // his label
  EXPECT_EQ(shown[1], "花子\n(未執筆)");
  EXPECT_EQ(shown[7], "？？\n(未執筆)");
  EXPECT_EQ(g.game.label(), "cm");
  fs::remove_all(dir);
}

}  // namespace
