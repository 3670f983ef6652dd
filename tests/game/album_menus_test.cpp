// The album's story and present menus: which entries are armed over levels and bought presents, and
// every replay road as a table: each boy's every story and present to the right episode with
// `aflag` raised and the main music stopped, no store key written, and back through the
// interstitial screen to his page, with no banner left behind and none made twice.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/album_harness.h"

namespace {

using album_test::AlbumGame;
using album_test::storiesOf;
using game::AlbumPresentMenu;
using game::AlbumStoryMenu;
using game::EpisodeRouter;
using Names = std::vector<std::string>;

// The names of a menu's entries that are dimmed, and checks that the armed ones are not.
Names dimmed(game::AlbumMenu* menu, const Names& entries) {
  Names out;
  for (const std::string& entry : entries) {
    const platform::Clip* button = menu->instance(entry);
    const bool armed = button->hasTouch(platform::TouchType::Tap);
    EXPECT_DOUBLE_EQ(button->alpha, armed ? 1.0 : game::AlbumMenu::kLockedAlpha) << entry;
    if (!armed) out.push_back(entry);
  }
  return out;
}

// Entry names from..to of a kind ("st" or "p").
Names entries(const char* kind, int from, int to) {
  Names out;
  for (int k = from; k <= to; ++k) out.push_back(std::string(kind) + std::to_string(k) + "Btn");
  return out;
}

TEST(AlbumStoryMenu, EntryKIsArmedOnceTheBoysLevelIsKOrMore) {
  struct Case {
    int boy;
    int64_t level;
  };
  const Case cases[] = {{1, 1}, {1, 6}, {1, 7}, {2, 0}, {2, 4}, {2, 7}, {3, 3}, {3, 5}, {4, 1}, {4, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Boy" << c.boy << " level " << c.level);
    AlbumGame g;
    // A level of 0 leaves the emblem locked: the page is reached through the router directly.
    g.enter([&](platform::Store& s) { s.setInt("k" + std::to_string(c.boy) + "lev", c.level); });
    g.app().pflag = c.boy;
    g.go("plf");
    g.press("stoBtn");
    const int last = storiesOf(c.boy) == 7 ? 6 : 5;
    auto expectDimmed = [&](int from, int to) {
      Names want;
      for (int k = from; k <= to; ++k)
        if (k > c.level) want.push_back("st" + std::to_string(k) + "Btn");
      EXPECT_EQ(dimmed(g.menu(), entries("st", from, to)), want);
      // A saved level past the boy's cap reads as the cap.
      EXPECT_EQ(static_cast<AlbumStoryMenu*>(g.menu())->level,
                std::min<int64_t>(c.level, c.boy <= 2 ? 7 : 5));
    };
    expectDimmed(1, last);
    // A dimmed entry ignores its tap; the back button always answers.
    if (c.level < last) {
      g.press("st" + std::to_string(last) + "Btn");
      EXPECT_EQ(g.game.label(), "plf");
    }
    if (storiesOf(c.boy) == 7) {
      g.press("rightBtn");
      expectDimmed(7, 7);
    }
    g.press("backBtn");
    EXPECT_EQ(g.page()->currentLabel(), "top");
  }
}

TEST(AlbumPresentMenu, EntryMIsArmedOnceThatPresentWasBought) {
  struct Case {
    int boy;
    std::vector<int> bought;
  };
  const Case cases[] = {{1, {}}, {2, {1, 2, 3, 4, 5}}, {3, {2, 5}}, {4, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Boy" << c.boy);
    AlbumGame g;
    g.enter([&](platform::Store& s) {
      s.setInt("k" + std::to_string(c.boy) + "lev", 1);
      for (int m : c.bought) s.setBool("k" + std::to_string(c.boy) + "p" + std::to_string(m), true);
    });
    g.toPresents(c.boy);
    Names want;
    for (int m = 1; m <= 5; ++m) {
      if (std::find(c.bought.begin(), c.bought.end(), m) == c.bought.end())
        want.push_back("p" + std::to_string(m) + "Btn");
    }
    EXPECT_EQ(dimmed(g.menu(), entries("p", 1, 5)), want);
    if (!want.empty()) {
      g.press(want.front());
      EXPECT_EQ(g.game.label(), "plf");
    }
  }
}

// One replay: a boy, a story or a present, its router and the episode there.
struct Replay {
  int boy;
  bool story;
  int number;
  const EpisodeRouter::Member* router;
};

std::vector<Replay> everyReplay() {
  std::vector<Replay> out;
  for (const EpisodeRouter::Member& m : EpisodeRouter::members()) {
    const bool story = m.kind == EpisodeRouter::Kind::LevelStory;
    for (size_t k = 1; k <= m.episodes.size(); ++k) out.push_back({m.boy, story, static_cast<int>(k), &m});
  }
  return out;
}

TEST(AlbumReplay, EveryEntryReplaysItsEpisodeAndComesBackToTheBoysPageWritingNothing) {
  for (const Replay& r : everyReplay()) {
    const std::string n = std::to_string(r.boy);
    SCOPED_TRACE(testing::Message() << "Boy" << r.boy << (r.story ? " story " : " present ") << r.number);
    AlbumGame g;
    g.enter([&](platform::Store& s) {
      s.setInt("k" + n + "lev", storiesOf(r.boy));
      for (int m = 1; m <= 5; ++m) s.setBool("k" + n + "p" + std::to_string(m), true);
    });
    // What the other flag holds must play no part.
    g.app().kflag = 3;
    if (r.story) {
      g.toStory(r.boy, r.number);
    } else {
      g.toPresents(r.boy);
    }
    const auto saved = g.store().entries();
    g.press((r.story ? "st" : "p") + std::to_string(r.number) + "Btn");

    // The episode plays from the boy's router, with the album's flags and no banner.
    ASSERT_EQ(g.game.label(), r.router->label);
    EXPECT_TRUE(g.app().aflag);
    EXPECT_EQ(r.story ? g.app().kflag : g.app().pflag, r.number);
    EpisodeRouter* router = r.story ? g.storyRouter() : g.presentRouter();
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->currentLabel(), "ep" + std::to_string(r.number));
    EXPECT_EQ(router->child("episode")->symbol().name,
              r.router->episodes[static_cast<size_t>(r.number - 1)].symbol);
    const bool bgm8 = r.story && r.boy == 1 && r.number == 7;
    EXPECT_EQ(g.game.sound().playing(), Names{bgm8 ? "bgm8.mp3" : "bgm10.mp3"});
    EXPECT_TRUE(g.ledgerClean(0));

    // Its end goes through the interstitial screen back to his page's top view.
    g.playEpisode();
    EXPECT_EQ(g.game.label(), "cm");
    EXPECT_EQ(g.app().pflag, r.boy);
    EXPECT_FALSE(g.app().bflag);  // a replayed first meeting asks for no review
    g.passInterstitial();
    ASSERT_EQ(g.game.label(), "plf");
    ASSERT_NE(g.page(), nullptr);
    EXPECT_EQ(g.page()->member().boy, r.boy);
    EXPECT_EQ(g.page()->currentLabel(), "top");
    EXPECT_TRUE(g.app().aflag);  // the album never clears it
    EXPECT_NE(g.liveUrl().find("/quarn/"), std::string::npos) << g.liveUrl();
    EXPECT_TRUE(g.noneDisposedTwice());
    EXPECT_TRUE(g.store().entries() == saved) << "a replay wrote to the store";
  }
}

TEST(AlbumReplay, EveryWayOffAMenuReleasesItsBannerOnceBeforeTheMove) {
  struct Case {
    const char* what;
    int boy;
    const char* view;  // stoBtn or preBtn
    bool page2;
    const char* tap;
    const char* label;  // where AppRoot is after
  };
  const Case cases[] = {
      {"Boy1 story page 1 entry", 1, "stoBtn", false, "st3Btn", "k1c"},
      {"Boy1 story page 2 entry", 1, "stoBtn", true, "st7Btn", "k1c"},
      {"Boy2 story page 2 back", 2, "stoBtn", true, "backBtn", "plf"},
      {"Boy3 story entry", 3, "stoBtn", false, "st5Btn", "k3c"},
      {"Boy4 story back", 4, "stoBtn", false, "backBtn", "plf"},
      {"Boy2 present entry", 2, "preBtn", false, "p4Btn", "k2b"},
      {"Boy3 present back", 3, "preBtn", false, "backBtn", "plf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AlbumGame g;
    const std::string n = std::to_string(c.boy);
    g.enter([&](platform::Store& s) {
      s.setInt("k" + n + "lev", storiesOf(c.boy));
      for (int m = 1; m <= 5; ++m) s.setBool("k" + n + "p" + std::to_string(m), true);
    });
    g.toPage(c.boy);
    g.press(c.view);
    if (c.page2) g.press("rightBtn");
    const int banner = g.game.web().lastLive()->id;
    game::AlbumMenu* menu = g.menu();
    ASSERT_TRUE(g.game.tap(c.tap));
    // In the same frame: the banner is gone once and the menu takes no second tap.
    EXPECT_EQ(g.disposals(banner), 1);
    for (const std::string& entry : menu->armed())
      EXPECT_FALSE(menu->instance(entry)->hasTouch(platform::TouchType::Tap)) << entry;
    EXPECT_FALSE(menu->instance("backBtn")->hasTouch(platform::TouchType::Tap));
    g.game.frames(3);
    EXPECT_EQ(g.game.label(), c.label);
    EXPECT_TRUE(g.ledgerClean(std::string(c.label) == "plf" ? 1 : 0));
    if (std::string(c.label) == "plf") {
      EXPECT_EQ(g.page()->currentLabel(), "top");
    }
  }
}

TEST(AlbumReplay, ReplayingLevelStoryFourRightAfterALaunchPlaysStoryFour) {
  AlbumGame g;
  g.enter([](platform::Store& s) { s.setInt("k2lev", 5); });
  ASSERT_EQ(g.app().kflag, 0);
  g.toStory(2, 4);
  g.press("st4Btn");
  EXPECT_EQ(g.game.label(), "k2c");
  EXPECT_EQ(g.storyRouter()->currentLabel(), "ep4");
}

}  // namespace
