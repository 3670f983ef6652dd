// Test support for the album: the real game booted headless on a finished new game, walked from the
// floor's album button to the album top, a boy's page and its menus, and through a replay back; with
// a look at the web views' ledger.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/GameData.h"
#include "game/album/AlbumMenu.h"
#include "game/album/AlbumPage.h"
#include "game/album/AlbumPageRouter.h"
#include "game/album/AlbumPresentMenu.h"
#include "game/album/AlbumStoryMenu.h"
#include "game/album/AlbumTop.h"
#include "game/album/StoryPager.h"
#include "game/boys_harness.h"

namespace album_test {

// The level cap of each boy, which is also his number of level stories.
inline int storiesOf(int boy) {
  return boy <= 2 ? 7 : 5;
}

// The game on the floor of a new game, with helpers for the album's screens.
class AlbumGame : public boys_test::BoysGame {
 public:
  using boys_test::BoysGame::BoysGame;

  // The screens and views shown now (nullptr when not shown).
  game::AlbumTop* top() { return app().childAs<game::AlbumTop>("albumTop"); }
  game::AlbumPageRouter* router() { return app().childAs<game::AlbumPageRouter>("pageRouter"); }
  game::AlbumPage* page() { return router() ? router()->childAs<game::AlbumPage>("page") : nullptr; }
  game::StoryPager* pager() { return page() ? page()->childAs<game::StoryPager>("pager") : nullptr; }
  // The menu of the view shown: on the pager's page, or straight on the page.
  game::AlbumMenu* menu() {
    if (pager() != nullptr) return pager()->childAs<game::AlbumMenu>("menu");
    return page() ? page()->childAs<game::AlbumMenu>("menu") : nullptr;
  }

  // Taps an instance and lets a few frames run.
  void press(const std::string& path, int frames = 3) {
    ASSERT_TRUE(game.tap(path)) << "nothing visible named " << path;
    game.frames(frames);
  }

  // From the floor, through its album button, to the album top set up.
  void toAlbum() {
    press("albumBtn");
    ASSERT_EQ(game.label(), "album");
    ASSERT_NE(top(), nullptr);
    ASSERT_EQ(top()->currentFrame(), 2);
  }
  // From the floor to boy N's page (his emblem unlocked).
  void toPage(int boy) {
    toAlbum();
    press("em" + std::to_string(boy));
    ASSERT_EQ(game.label(), "plf");
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(page()->member().boy, boy);
  }
  // From the floor to the menu page that holds level story K of boy N.
  void toStory(int boy, int story) {
    toPage(boy);
    press("stoBtn");
    if (story == 7) press("rightBtn");
  }
  // From the floor to boy N's present menu.
  void toPresents(int boy) {
    toPage(boy);
    press("preBtn");
  }

  // Plays the episode on the router shown to its end, a tap at a time, until AppRoot leaves it.
  void playEpisode() {
    const std::string router = game.label();
    for (int i = 0; i < 400 && game.label() == router; ++i) {
      game.tapAt(320, 60);
      game.wait(100);
    }
    ASSERT_NE(game.label(), router);
  }
  // Closes the interstitial screen on "cm" once it can be closed.
  void passInterstitial() {
    ASSERT_EQ(game.label(), "cm");
    game.wait(1100);
    if (game.find("closebtn") != nullptr) {
      press("closebtn");
    } else {
      press("interstitial");
    }
  }

  // The web views' ledger: how often view id was disposed.
  int disposals(int id) {
    const std::string line = std::to_string(id) + " dispose";
    const auto& log = game.web().log();
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }
  // The newest live view's address, "" when none.
  std::string liveUrl() {
    const frontend::WebViewRecord* view = game.web().lastLive();
    return view ? view->url : "";
  }
  // True when no view was ever disposed twice.
  ::testing::AssertionResult noneDisposedTwice() {
    for (int id = 1; id <= game.web().count(); ++id) {
      if (disposals(id) > 1) return ::testing::AssertionFailure() << "view " << id << " disposed twice";
    }
    return ::testing::AssertionSuccess();
  }
  // True when every view ever made was disposed at most once, and all but the newest n are gone.
  ::testing::AssertionResult ledgerClean(int liveNewest) {
    frontend::HeadlessWebViews& web = game.web();
    if (web.liveCount() != liveNewest)
      return ::testing::AssertionFailure() << web.liveCount() << " live views, expected " << liveNewest;
    for (int id = 1; id <= web.count(); ++id) {
      if (disposals(id) > 1) return ::testing::AssertionFailure() << "view " << id << " disposed twice";
      const bool newest = id > web.count() - liveNewest;
      if (newest == web.view(id)->disposed)
        return ::testing::AssertionFailure() << "view " << id << (newest ? " gone" : " left behind");
    }
    return ::testing::AssertionSuccess();
  }
};

}  // namespace album_test
