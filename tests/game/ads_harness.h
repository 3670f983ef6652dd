// Test support for the adverts: the floor harness with the launch interstitial due or not, and the
// web-view ledger read by page.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/floor_harness.h"

namespace ads_test {

using floor_test::FloorGame;

// The records of the views that loaded a page (by its name, "ad9.html"), oldest first.
inline std::vector<frontend::WebViewRecord*> viewsOf(FloorGame& g, const std::string& page) {
  std::vector<frontend::WebViewRecord*> out;
  for (int id = 1; id <= g.game.web().count(); ++id) {
    frontend::WebViewRecord* view = g.game.web().view(id);
    if (view->url.find("/" + page + "?") != std::string::npos) out.push_back(view);
  }
  return out;
}

// The newest view of a page, or nullptr.
inline frontend::WebViewRecord* lastOf(FloorGame& g, const std::string& page) {
  auto views = viewsOf(g, page);
  return views.empty() ? nullptr : views.back();
}

// The pages of the live views, in creation order: the ledger check after a road.
inline std::vector<std::string> livePages(FloorGame& g) {
  std::vector<std::string> out;
  for (int id = 1; id <= g.game.web().count(); ++id) {
    const frontend::WebViewRecord* view = g.game.web().view(id);
    if (view->disposed) continue;
    const size_t slash = view->url.rfind('/');
    const size_t query = view->url.find('?', slash);
    out.push_back(view->url.substr(slash + 1, query - slash - 1));
  }
  return out;
}

// Walks from the title to the floor of a new game with the launch interstitial due (as every first
// floor after start-up is), and lets it open.
inline void enterWithLaunch(FloorGame& g) {
  g.game.frames(10);
  floor_test::newGame(g.game.store());
  ASSERT_TRUE(g.app().opf);
  ASSERT_TRUE(g.game.tap("startBtn"));
  for (int i = 0; i < 10 && !g.entered(); ++i) g.game.frames(1);
  ASSERT_TRUE(g.entered());
  g.game.frames(3);
}

// Whether the floor's buttons show (the settings button stands for all of them).
inline bool buttonsShown(FloorGame& g) {
  return g.app().child("setupBtn")->visible && g.app().child("cusBtn")->visible;
}

}  // namespace ads_test
