// The typing text box: its timing, the completing and the handing-over taps, a removed box, and the
// request-panel variant.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

#include "ShellRoads.h"
#include "game/Config.h"
#include "game/Game.h"
#include "game/GameData.h"
#include "game/shell/PageHost.h"
#include "game/shell/TypingTextBox.h"
#include "game/shell/Utf16.h"
#include "support/GameHarness.h"
#include "support/TestLibrary.h"

namespace {

using namespace shell_roads;
using testing_support::GameHarness;

// The opening's prologue, the first page a player sees typed.
class ShellTextBoxRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    toTitle(game);
    ASSERT_TRUE(game.tap("startBtn"));
    // The box starts on the frame the opening first shows; note the run time it started at.
    for (int i = 0; i < 10 && box(game) == nullptr; ++i) game.frames(1);
    ASSERT_NE(box(game), nullptr);
    startMs = game.clock().runMs();
  }

  std::string shown() { return box(game)->textField("myField")->shownText(); }
  int markerFrame() { return box(game)->child("nexthbt")->currentFrame(); }

  GameHarness game;
  int64_t startMs = 0;
};

TEST_F(ShellTextBoxRoad, TypesOneUnitEvery50Ms) {
  game::TypingTextBox* textBox = box(game);
  const std::u16string page = game::toUtf16(opening(game)->myData);
  ASSERT_EQ(textBox->dataLen, static_cast<int>(page.size()));
  ASSERT_GT(textBox->dataLen, 20);
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(markerFrame(), 1);
  while (!textBox->complete()) {
    game.frames(1);
    int64_t elapsed = game.clock().runMs() - startMs;
    int expected = static_cast<int>(std::min<int64_t>(elapsed / 50, textBox->dataLen));
    ASSERT_EQ(textBox->cnt, expected) << "at " << elapsed << " ms";
    EXPECT_EQ(shown(), game::toUtf8(page.substr(0, static_cast<size_t>(expected))));
    ASSERT_LT(elapsed, 50LL * textBox->dataLen + 40);
  }
  // Complete exactly when the last unit is due, marker up, the host still on its page.
  EXPECT_GE(game.clock().runMs() - startMs, 50LL * textBox->dataLen);
  EXPECT_EQ(markerFrame(), 2);
  EXPECT_EQ(opening(game)->currentFrame(), 1);
  game.wait(1000);
  EXPECT_EQ(textBox->cnt, textBox->dataLen);
  // One tap on a complete page hands over.
  tapAnywhere(game);
  EXPECT_EQ(opening(game)->currentFrame(), openingFrame(game, game::OpeningScene::kNameEntryLabel));
}

TEST_F(ShellTextBoxRoad, TheFirstTapCompletesTheSecondHandsOver) {
  game.wait(300);
  game::TypingTextBox* textBox = box(game);
  ASSERT_TRUE(textBox->typing());
  tapAnywhere(game);
  EXPECT_EQ(shown(), opening(game)->myData);
  EXPECT_EQ(textBox->cnt, textBox->dataLen + 1);
  EXPECT_EQ(markerFrame(), 2);
  EXPECT_EQ(opening(game)->currentFrame(), 1);
  // The timer is off: nothing more is typed.
  game.wait(1000);
  EXPECT_EQ(textBox->cnt, textBox->dataLen + 1);
  tapAnywhere(game);
  EXPECT_EQ(textBox->currentFrame(), 2);
  EXPECT_EQ(opening(game)->currentFrame(), openingFrame(game, game::OpeningScene::kNameEntryLabel));
  // Idle: later taps do nothing.
  tapAnywhere(game);
  EXPECT_EQ(opening(game)->currentFrame(), openingFrame(game, game::OpeningScene::kNameEntryLabel));
}

TEST_F(ShellTextBoxRoad, EachPageStartsTypingAfterTheTapThatShowedIt) {
  handOver(game);
  ASSERT_TRUE(game.tap("sendBtn"));
  // The send tap started the naming page; that tap must not have completed it.
  game::TypingTextBox* textBox = box(game);
  ASSERT_EQ(opening(game)->currentFrame(), openingFrame(game, game::OpeningScene::kNamingLabel));
  EXPECT_TRUE(textBox->visible);
  EXPECT_EQ(textBox->cnt, 0);
  EXPECT_EQ(markerFrame(), 1);
  for (int page = 0; page < 3; ++page) {
    handOver(game);
    // The tap that handed over started the next page, which is typing from its first unit.
    textBox = box(game);
    EXPECT_TRUE(textBox->typing()) << "page " << page;
    EXPECT_LE(textBox->cnt, 1);
    EXPECT_EQ(markerFrame(), 1);
    EXPECT_EQ(game.sound().effects().size(), 1u);  // only the send button's press
  }
}

TEST_F(ShellTextBoxRoad, ARemovedBoxNeverTypesNorHandsOver) {
  game.wait(200);
  game::TypingTextBox* textBox = box(game);
  ASSERT_TRUE(textBox->typing());
  platform::Handle<game::TypingTextBox> handle(textBox);
  platform::Clip* host = opening(game);
  host->removeChild(textBox);
  EXPECT_FALSE(handle);
  tapAnywhere(game);
  game.wait(1000);
  tapAnywhere(game);
  EXPECT_EQ(host->currentFrame(), 1);
  EXPECT_EQ(game.label(), "opening");
}

TEST_F(ShellTextBoxRoad, ABoxLeftWithItsScreenStopsAtOnce) {
  game.wait(200);
  platform::Handle<game::TypingTextBox> handle(box(game));
  // The host screen goes (AppRoot moves on) in the middle of a page.
  app(game).moveTo("album");
  EXPECT_FALSE(handle);
  tapAnywhere(game);
  game.wait(500);
  EXPECT_EQ(game.label(), "album");
}

// A small stage for the box alone: a host of a few frames that serves a given page.
class PageHostClip : public platform::Clip, public game::PageHost {
 public:
  PageHostClip() {
    for (int frame = 1; frame <= 3; ++frame) {
      frameScript(frame, [this, frame] {
        stop();
        platform::Clip* box = child("box");
        boxFrameOnEntry[frame] = box ? box->currentFrame() : 0;
        if (script) script(*this, frame);
      });
    }
  }
  std::map<int, int> boxFrameOnEntry;
  // More of each frame's script, when a test gives it.
  std::function<void(PageHostClip&, int frame)> script;
};

class ShellTextBoxAlone : public ::testing::Test {
 protected:
  void start(const std::string& boxSymbol, std::string page, const std::string& boxFrames = "1-3",
             std::function<void(PageHostClip&, int)> script = {}) {
    ts.assets = testing_support::gameLibrary();
    platform::Symbol host = testing_support::makeSymbol("ページ台", 3, {{"end", 3}});
    host.placements.push_back(testing_support::place("box", boxSymbol, boxFrames));
    ts.add(host);
    platform::Symbol root = testing_support::makeSymbol("台の外", 1);
    root.placements.push_back(testing_support::place("host", "ページ台", "1"));
    ts.add(root);
    ts.assets.check();
    game::registerShellClasses(ts.classes, game::GameData::load({}));
    ts.classes.bind("ページ台", [page, script] {
      auto clip = std::make_unique<PageHostClip>();
      clip->myData = page;
      clip->script = script;
      return clip;
    });
    ts.start("台の外");
    hostClip = ts.root()->child("host");
    textBox = dynamic_cast<game::TypingTextBox*>(hostClip->child("box"));
    // A box placed from the host's frame 1 is there at once; one placed later comes with its frame.
    if (boxFrames.front() == '1') {
      ASSERT_NE(textBox, nullptr);
    }
  }
  void tap() {
    ts.stage->touchDown({1, 1});
    ts.stage->touchUp({1, 1});
  }
  std::string shown() { return textBox->textField("myField")->shownText(); }

  testing_support::TestStage ts;
  platform::Clip* hostClip = nullptr;
  game::TypingTextBox* textBox = nullptr;
};

// A host's script that sets a page, asks its new box for frame 1, then sets another page.
struct LastPageCase {
  const char* what;
  const char* boxFrames;
  int frame;  // the host frame whose script sets the pages
};

// Names the case in test output.
std::ostream& operator<<(std::ostream& out, const LastPageCase& c) {
  return out << c.what;
}

class ShellTextBoxLastPage : public ShellTextBoxAlone, public ::testing::WithParamInterface<LastPageCase> {};

// The box starts after the host's script and types the last page set, whether it came with the
// host or with the host's frame.
TEST_P(ShellTextBoxLastPage, ANewBoxTypesTheLastPageItsHostsScriptSet) {
  const LastPageCase& c = GetParam();
  std::vector<std::string> startedWith;
  start("シンボル526_9", "", c.boxFrames, [&c, &startedWith](PageHostClip& host, int frame) {
    if (frame != c.frame) return;
    host.myData = "一枚目";
    auto* box = host.instanceAs<game::TypingTextBox>("box");
    ASSERT_NE(box, nullptr);
    box->gotoAndStop(1);
    startedWith.push_back(game::toUtf8(box->myData));
    host.myData = "二枚目です";
  });
  if (c.frame != 1) {
    ASSERT_EQ(textBox, nullptr);
    hostClip->gotoAndStop(c.frame);
    textBox = dynamic_cast<game::TypingTextBox*>(hostClip->child("box"));
  }
  ASSERT_NE(textBox, nullptr);
  EXPECT_EQ(startedWith, std::vector<std::string>{""});  // it had not started inside the script
  EXPECT_EQ(game::toUtf8(textBox->myData), "二枚目です");
  EXPECT_EQ(textBox->dataLen, 5);
  EXPECT_TRUE(textBox->typing());
  ts.tick(12);
  EXPECT_EQ(shown(), "二枚目です");
}

INSTANTIATE_TEST_SUITE_P(Table, ShellTextBoxLastPage,
                         ::testing::Values(LastPageCase{"the box comes with the host", "1-3", 1},
                                           LastPageCase{"the box arrives with the frame", "2-3", 2}));

TEST_F(ShellTextBoxAlone, TheVariantSendsItsHostToEnd) {
  start("シンボル1258_77", "一行だけ");
  ts.tick(10);
  ASSERT_TRUE(textBox->complete());
  tap();
  EXPECT_EQ(hostClip->currentFrame(), 3);
  EXPECT_EQ(textBox->currentFrame(), 2);
}

TEST_F(ShellTextBoxAlone, TheBoxRestsOnItsIdleFrameBeforeItMovesItsHost) {
  start("シンボル526_9", "次へ");
  ts.tick(5);
  auto* host = dynamic_cast<PageHostClip*>(hostClip);
  ASSERT_NE(host, nullptr);
  tap();
  EXPECT_EQ(host->currentFrame(), 2);
  EXPECT_EQ(host->boxFrameOnEntry[2], 2);
  // From its idle frame a request for frame 1 starts the host's new page.
  host->myData = "二枚目";
  textBox->gotoAndStop(1);
  EXPECT_TRUE(textBox->typing());
  EXPECT_EQ(textBox->dataLen, 3);
  ts.tick(2);
  // A request for frame 1 while on frame 1 starts nothing.
  int cnt = textBox->cnt;
  ASSERT_GT(cnt, 0);
  textBox->gotoAndStop(1);
  EXPECT_EQ(textBox->cnt, cnt);
}

TEST_F(ShellTextBoxAlone, NeverShowsHalfASurrogatePair) {
  // 𠮷 is two UTF-16 units; the page is four units long.
  start("シンボル526_9", "𠮷野家");
  EXPECT_EQ(textBox->dataLen, 4);
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    ts.tick(1);
    seen.push_back(shown());
  }
  for (const std::string& text : seen) {
    EXPECT_TRUE(text.empty() || text.rfind("𠮷", 0) == 0) << text;
    EXPECT_EQ(game::toUtf8(game::toUtf16(text)), text);
  }
  EXPECT_EQ(seen.back(), "𠮷野家");
}

// The field holds the whole page from the first tick, so the page is set once; the no-break marks
// of the page (word joiners) are neither typed nor counted.
TEST_F(ShellTextBoxAlone, TypesInsideTheWholePageAndSkipsItsNoBreakMarks) {
  const std::string page = "少年\n「真壁\u2060岳です」";
  start("シンボル526_9", page);
  EXPECT_EQ(textBox->dataLen, 10);  // 少年, the line feed, 「真壁岳です」
  EXPECT_EQ(game::toUtf8(textBox->myData), "少年\n「真壁岳です」");
  platform::TextField* field = textBox->textField("myField");
  std::vector<std::string> seen;  // each text shown, once
  for (int i = 0; i < 30 && !textBox->complete(); ++i) {
    ts.tick(1);
    EXPECT_EQ(field->text, page) << "frame " << i + 1;
    if (seen.empty() || seen.back() != shown()) seen.push_back(shown());
  }
  ASSERT_EQ(seen.size(), 11u);  // nothing, then one unit more each time
  EXPECT_EQ(seen[6], "少年\n「真壁");
  EXPECT_EQ(seen[7], "少年\n「真壁岳");
  EXPECT_EQ(seen.back(), "少年\n「真壁岳です」");
  EXPECT_EQ(field->shown, std::string::npos);
  EXPECT_TRUE(textBox->complete());
}

TEST_F(ShellTextBoxAlone, AnEmptyPageShowsItsMarkerAtTheFirstTick) {
  start("シンボル526_9", "");
  EXPECT_EQ(textBox->child("nexthbt")->currentFrame(), 1);
  ts.tick(2);
  EXPECT_EQ(textBox->child("nexthbt")->currentFrame(), 2);
  EXPECT_EQ(hostClip->currentFrame(), 1);
}

TEST_F(ShellTextBoxAlone, AnEmptyPageTappedBeforeItsFirstTickHandsOverAtOnce) {
  start("シンボル526_9", "");
  tap();
  EXPECT_EQ(hostClip->currentFrame(), 2);
}

}  // namespace
