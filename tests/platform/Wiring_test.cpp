// The wiring between classes and the library: bindings checked at start, instances reached through a
// checked accessor.
#include <gtest/gtest.h>

#include "platform/ClassRegistry.h"
#include "support/TestLibrary.h"

using platform::Wiring;
using testing_support::DefectCatcher;
using testing_support::makeSymbol;
using testing_support::place;
using testing_support::TestStage;

namespace {

// A screen with a labelled menu frame that places its button there only, inside a root.
platform::AssetLibrary screens() {
  platform::AssetLibrary assets;
  auto root = makeSymbol("Root", 2, {{"home", 1}, {"menu", 2}});
  root.placements = {place("screen", "Screen", "1-2")};
  auto screen = makeSymbol("Screen", 2, {{"idle", 1}, {"menu", 2}});
  screen.placements = {place("okBtn", "Button", "2")};  // the menu frame
  assets.add(root);
  assets.add(screen);
  assets.add(makeSymbol("Button"));
  assets.check();
  return assets;
}

struct Fault {
  const char* what;
  Wiring wiring;
  const char* bound;     // the symbol bound
  const char* expected;  // a part of the one message, empty when the wiring holds
};

TEST(Wiring, StartUpCheckNamesEachMisfit) {
  const platform::AssetLibrary assets = screens();
  const Fault cases[] = {
      {"all placed", {{{"menu", ""}}, {{"menu", "okBtn", ""}, {"2", "screen", "Root"}}}, "Screen", ""},
      {"misspelt binding", {}, "Scren", "the library has no symbol Scren"},
      {"missing label", {{{"end", ""}}, {}}, "Screen", "symbol Screen has no label \"end\""},
      {"label of another symbol", {{{"idle", "Root"}}, {}}, "Screen", "symbol Root has no label \"idle\""},
      {"instance on the wrong frame",
       {{}, {{"idle", "okBtn", ""}}},
       "Screen",
       "symbol Screen places no instance \"okBtn\" on frame idle"},
      {"missing instance", {{}, {{"menu", "backBtn", ""}}}, "Screen", "places no instance \"backBtn\""},
      {"frame out of range", {{}, {{"7", "okBtn", ""}}}, "Screen", "symbol Screen has no frame \"7\""},
      {"unknown container", {{}, {{"1", "x", "Nowhere"}}}, "Screen", "the library has no symbol Nowhere"},
  };
  for (const Fault& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ClassRegistry registry;
    registry.bind<platform::Clip>(c.bound, c.wiring);
    std::vector<std::string> faults = registry.check(assets);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(c.expected), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find(std::string("class bound to ") + c.bound), std::string::npos) << faults[0];
    EXPECT_THROW(registry.verify(assets), platform::AssetError);
  }
}

// A timeline rule sees the bound symbol; its faults join the others under the binding's name, and a
// binding of a missing symbol never runs it.
TEST(Wiring, ATimelineRuleReportsUnderItsBinding) {
  const platform::AssetLibrary assets = screens();
  Wiring wiring;
  std::vector<std::string> seen;
  wiring.rule = [&seen](const platform::Symbol& symbol) {
    seen.push_back(symbol.name);
    return std::vector<std::string>{"pages.json: pages: 3 pages for " + std::to_string(symbol.frames) +
                                    " frames"};
  };
  platform::ClassRegistry registry;
  registry.bind<platform::Clip>("Screen", wiring);
  registry.bind<platform::Clip>("Nowhere", wiring);
  const std::vector<std::string> faults = registry.check(assets);
  EXPECT_EQ(seen, std::vector<std::string>{"Screen"});
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[1], "class bound to Screen: pages.json: pages: 3 pages for 2 frames");
}

TEST(Wiring, MissingInstanceIsADefectNamingScreenInstanceAndFrame) {
  TestStage t;
  t.assets = screens();
  platform::Clip* root = t.start("Root");
  platform::Clip* screen = root->instance("screen");
  ASSERT_NE(screen, nullptr);
  DefectCatcher defects;
  EXPECT_EQ(screen->instance("okBtn"), nullptr);  // placed on "menu" only
  ASSERT_EQ(defects.messages.size(), 1u);
  EXPECT_NE(defects.messages[0].find("Screen (instance \"screen\") frame 1 (\"idle\")"), std::string::npos)
      << defects.messages[0];
  EXPECT_NE(defects.messages[0].find("no instance \"okBtn\""), std::string::npos) << defects.messages[0];

  screen->gotoAndStop("menu");
  EXPECT_NE(screen->instance("okBtn"), nullptr);
  EXPECT_EQ(screen->instanceAs<testing_support::ProbeClip>("okBtn"), nullptr);  // a plain clip
  ASSERT_EQ(defects.messages.size(), 2u);
  EXPECT_NE(defects.messages[1].find("not of the class the code expects"), std::string::npos);
}

}  // namespace
