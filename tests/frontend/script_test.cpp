// The headless script player: every command over the test library, its error messages and exit
// codes, and the command line of the binary.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "FrontendFixture.h"
#include "frontend/headless/ScriptPlayer.h"
#include "platform/Defect.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace {

using frontend::ScriptPlayer;

// The store of the running test app.
platform::Store& storeOf(const platform::Clip& clip) {
  const platform::Services& s = clip.stage().services();
  return s.stores->open(s.appId);
}

// Adds one to an int store key.
void bump(const platform::Clip& clip, const std::string& key) {
  platform::Store& store = storeOf(clip);
  store.setInt(key, store.getInt(key) + 1);
}

// A button that counts its taps in the store: "outerTaps" on the root, "innerTaps" inside a panel.
class CountingButton : public platform::Clip {
 protected:
  void onCreated() override {
    addTouch(platform::TouchType::Tap, "count", [this](const platform::TouchEvent&) {
      bump(*this, parent()->parent() ? "innerTaps" : "outerTaps");
    });
  }
};

// The root: counts touch moves that reach it, stage releases, deactivates and activates.
class CountingRoot : public platform::Clip {
 protected:
  void onCreated() override {
    stop();  // stays on "start"
    addTouch(platform::TouchType::Move, "moves",
             [this](const platform::TouchEvent&) { bump(*this, "moves"); });
    addStageRelease("releases", [this](const platform::TouchEvent& e) {
      bump(*this, "releases");
      storeOf(*this).setReal("lastX", e.stage.x);
    });
    addAppListener(platform::AppEvent::Deactivate, "d", [this] { bump(*this, "deactivations"); });
    addAppListener(platform::AppEvent::Activate, "a", [this] { bump(*this, "activations"); });
    addAppListener(platform::AppEvent::VideoFinished, "v", [this] { bump(*this, "videoFinishes"); });
  }
};

// A headless app with the counting classes, screenshots going to a fresh folder.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kc-script-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    frontend::GameModule game = frontend_test::testGame();
    game.bindClasses = [](platform::ClassRegistry& r, const frontend::GameConfig&) {
      r.bind<CountingButton>("Button");
      r.bind<CountingRoot>("TestRoot");
    };
    frontend::DeviceOptions device = frontend_test::testDevice();
    device.shotsDir = dir.string();
    app = std::make_unique<frontend::HeadlessApp>(game, device);
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(dir);
  }

  // Parses and plays a script; returns the exit code, with out and err kept.
  int run(const std::string& script) {
    out.str("");
    err.str("");
    ScriptPlayer player;
    std::istringstream in(script);
    if (!player.parse(in, "t.txt", err)) return ScriptPlayer::kBadScript;
    return player.play(*app, out, err);
  }

  std::filesystem::path dir;
  std::unique_ptr<frontend::HeadlessApp> app;
  std::ostringstream out, err;
};

// Every command does what it says; expects read the dump.
TEST_F(ScriptTest, CommandsDriveTheApp) {
  const std::string script = R"(# a comment, then a blank line

clock +60
clock -30
expect wallMs 1700000030000
wait 1000
expect frame 30
expect wallMs 1700000031000
tap okBtn
tap panel.okBtn
tap panel.okBtn
tap 450 625
expect store.outerTaps 2
expect store.innerTaps 2
swipe 10 10 300 10 100
expect store.moves 3
expect store.releases 5
expect store.lastX 300
type nameIn はなこさん
deactivate
deactivate
activate
expect store.deactivations 1
expect store.activations 1
video none
expect video.mode none
video finish
expect store.videoFinishes 1
expect label start
expect store.absentKey null
expect music.playing ""
shot screens/first.png
dump
)";
  ASSERT_EQ(run(script), ScriptPlayer::kOk) << err.str();
  EXPECT_EQ(app->stage().findVisible("form")->textField("nameIn")->text, "はなこさ");
  // One JSON line on standard output, with the store in it.
  std::string line = out.str();
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  nlohmann::json dump = nlohmann::json::parse(line);
  EXPECT_EQ(dump["store"]["outerTaps"], 2);
  EXPECT_EQ(dump["label"], "start");
  // The screenshot is a PNG of the screen's size.
  std::ifstream png(dir / "screens" / "first.png", std::ios::binary);
  ASSERT_TRUE(png);
  std::string head(24, '\0');
  png.read(head.data(), 24);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(head[18]) * 256 + static_cast<unsigned char>(head[19]), 640);
}

// A text in quotes keeps its spaces; keys reach the focused field as a player's keyboard sends them;
// expects read the text a field shows.
TEST_F(ScriptTest, KeysAndSpacedTextReachTheFocusedField) {
  const std::string script = R"(expect text.form.label なまえ
expect text.form.nameIn ""
type nameIn "  "
expect text.form.nameIn "  "
key backspace
type nameIn ab
expect text.form.nameIn " ab"
type nameIn "c "
expect text.form.nameIn " abc"
key backspace
key backspace
key backspace
key backspace
key backspace
expect text.form.nameIn ""
type nameIn x
key enter
expect text.form.nameIn x
)";
  ASSERT_EQ(run(script), ScriptPlayer::kOk) << err.str();
  // The return key ended the editing of the single-line field: nothing has the focus.
  EXPECT_EQ(app->stage().focusedField(), nullptr);
}

// In double quotes a typed text takes backslash escapes: bytes, code points, the quote and the
// backslash; the single-line field drops the tab as it drops every control character.
TEST_F(ScriptTest, EscapesInAQuotedTextTypeWhatCannotBeWritten) {
  ASSERT_EQ(run(R"(type nameIn "\x41\u{3042}\t\\\"")"), ScriptPlayer::kOk) << err.str();
  EXPECT_EQ(app->stage().findVisible("form")->textField("nameIn")->text, "Aあ\\\"");
  // Unquoted, a backslash is itself.
  ASSERT_EQ(run("key backspace\nkey backspace\nkey backspace\nkey backspace\ntype nameIn a\\x41"),
            ScriptPlayer::kOk)
      << err.str();
  EXPECT_EQ(app->stage().findVisible("form")->textField("nameIn")->text, "a\\x4");
}

// A link tapped in a page reaches the topmost live web view under the point, with the address as
// written (escapes and all); elsewhere, or once the view is gone, there is no page to tap.
TEST_F(ScriptTest, ALinkReachesTheWebViewUnderThePoint) {
  std::vector<std::string> asked;
  std::unique_ptr<platform::WebView> below = app->web().create();
  std::unique_ptr<platform::WebView> above = app->web().create();
  below->setViewport({0, 0, 640, 200});
  above->setViewport({0, 100, 640, 100});
  platform::WebView::Events events;
  events.locationChanging = [&](const std::string& url) {
    asked.push_back("below " + url);
    return false;
  };
  below->setEvents(events);
  events.locationChanging = [&](const std::string& url) {
    asked.push_back("above " + url);
    return false;
  };
  above->setEvents(events);
  ASSERT_EQ(run("link 10 50 https://example.com/a b\nlink 10 150 \"\\u{3042}:x\""), ScriptPlayer::kOk)
      << err.str();
  EXPECT_EQ(asked, (std::vector<std::string>{"below https://example.com/a b", "above あ:x"}));
  EXPECT_EQ(run("link 10 250 https://example.com/"), ScriptPlayer::kExpectFailed);
  EXPECT_EQ(err.str(), "t.txt:1: link: no web view at 10 250\n");
  above->dispose();
  ASSERT_EQ(run("link 10 150 https://example.com/c"), ScriptPlayer::kOk) << err.str();
  EXPECT_EQ(asked.back(), "below https://example.com/c");
}

// Whatever bytes a text holds, the literal written for them types them back exactly, and is one line
// of readable text: no control byte, no byte outside UTF-8, no invisible formatting character.
TEST(ScriptTypeLiterals, RoundTripEveryByte) {
  const std::vector<std::string> texts = {"plain",
                                          " spaced ",
                                          "\"quoted\"",
                                          "back\\slash",
                                          "\\x41",
                                          "line\nfeed\r\t",
                                          std::string("nul\0byte", 8),
                                          "\x7f\x1b[0m",
                                          "\xff\xc3\x80\xc0\xaf",
                                          "\xed\xa0\x80",
                                          "\xe2\x80\xae"
                                          "rtl\xe2\x81\xa6",
                                          "\xef\xbb\xbf",
                                          "\xef\xbf\xbf",
                                          "👩‍👩‍👧",
                                          "é",
                                          "あ\u3099"};
  for (const std::string& text : texts) {
    const std::string literal = ScriptPlayer::typeLiteral(text);
    std::string back, problem;
    ASSERT_TRUE(ScriptPlayer::typedText(literal, back, problem)) << literal << ": " << problem;
    EXPECT_EQ(back, text) << literal;
    for (unsigned char c : literal) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << literal;
    EXPECT_EQ(literal.find("\xe2\x80\xae"), std::string::npos) << literal;
    EXPECT_EQ(literal.find("\xef\xbb\xbf"), std::string::npos) << literal;
    EXPECT_EQ(literal.find('\xff'), std::string::npos) << literal;
  }
}

struct ErrorCase {
  const char* script;
  int code;
  const char* message;  // the start of the first line written to err
};

// Names a case by its script's start in test output.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << ScriptPlayer::quoteStart(c.script, 40);
}

class ScriptErrors : public ScriptTest, public ::testing::WithParamInterface<ErrorCase> {};

// Malformed lines stop the script before anything runs (2); what the game did not do stops it
// where it happens (1). Messages name the line and what was expected.
TEST_P(ScriptErrors, NameTheLineAndWhatWasExpected) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(run(c.script), c.code);
  EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(
        ErrorCase{"jump 3", 2, "t.txt:1: unknown command \"jump\"; expected a command: wait, tap,"},
        ErrorCase{"# c\n\nwait 10\nbogus", 2, "t.txt:4: unknown command \"bogus\""},
        ErrorCase{"wait", 2, "t.txt:1: bad arguments to wait; expected wait MS"},
        ErrorCase{"wait -5", 2, "t.txt:1: bad arguments to wait"},
        ErrorCase{"wait 1.5", 2, "t.txt:1: bad arguments to wait"},
        ErrorCase{"tap", 2, "t.txt:1: bad arguments to tap; expected tap NAME or tap X Y"},
        ErrorCase{"tap 10", 2, "t.txt:1: bad arguments to tap"},
        ErrorCase{"tap 1 2 3", 2, "t.txt:1: bad arguments to tap"},
        ErrorCase{"tap nan 5", 2, "t.txt:1: bad arguments to tap; expected tap NAME or tap X Y"},
        ErrorCase{"tap 10 inf", 2, "t.txt:1: bad arguments to tap"},
        ErrorCase{"swipe 0 0 nan 0 100", 2, "t.txt:1: bad arguments to swipe"},
        ErrorCase{"swipe 1 2 3 4", 2, "t.txt:1: bad arguments to swipe; expected swipe X1 Y1 X2 Y2 MS"},
        ErrorCase{"type nameIn", 2, "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"type nameIn   ", 2, "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"type nameIn \"\"", 2, "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"type nameIn \"a\\q\"", 2, "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"type nameIn \"\\x4\"", 2, "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"type nameIn \"\\u{D800}\"", 2, "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"type nameIn \"\\u{110000}\"", 2,
                  "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"type nameIn \"\\u{}\"", 2, "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"type nameIn \"a\\\"", 2, "t.txt:1: bad arguments to type; expected type FIELD TEXT"},
        ErrorCase{"key", 2, "t.txt:1: bad arguments to key; expected key backspace|enter"},
        ErrorCase{"key tab", 2, "t.txt:1: bad arguments to key; expected key backspace|enter"},
        ErrorCase{"key enter twice", 2, "t.txt:1: bad arguments to key"},
        ErrorCase{"key backspace", 1, "t.txt:1: key backspace: no input field has the focus"},
        ErrorCase{"type nameIn a\nkey enter\nkey enter", 1,
                  "t.txt:3: key enter: no input field has the focus"},
        ErrorCase{"expect text.form x", 2,
                  "t.txt:1: bad arguments to expect; expected expect text.INSTANCE.FIELD"},
        ErrorCase{"expect text.nothing.msg x", 1,
                  "t.txt:1: expect text.nothing.msg: expected \"x\", got \"null\""},
        ErrorCase{"expect text.form.nofield x", 1,
                  "t.txt:1: expect text.form.nofield: expected \"x\", got \"null\""},
        ErrorCase{"clock 60", 2,
                  "t.txt:1: bad arguments to clock; expected clock +SECONDS or clock -SECONDS"},
        ErrorCase{"clock +1h", 2, "t.txt:1: bad arguments to clock"},
        ErrorCase{"clock +-5", 2, "t.txt:1: bad arguments to clock"},
        ErrorCase{"dump now", 2, "t.txt:1: bad arguments to dump; expected dump (no arguments)"},
        ErrorCase{"activate 1", 2, "t.txt:1: bad arguments to activate"},
        ErrorCase{"shot picture.jpg", 2, "t.txt:1: bad arguments to shot; expected shot FILE.png"},
        ErrorCase{"expect label", 2, "t.txt:1: bad arguments to expect; expected expect PATH VALUE"},
        ErrorCase{"expect colour red", 2,
                  "t.txt:1: bad arguments to expect; expected expect PATH VALUE, PATH"},
        ErrorCase{"link 10 https://x", 2, "t.txt:1: bad arguments to link; expected link X Y URL"},
        ErrorCase{"link 10 20", 2, "t.txt:1: bad arguments to link; expected link X Y URL"},
        ErrorCase{"link 10 20 \"\\z\"", 2, "t.txt:1: bad arguments to link; expected link X Y URL"},
        ErrorCase{"video maybe", 2, "t.txt:1: bad arguments to video; expected video available|none|finish"},
        ErrorCase{"wait 10\ntap nothing", 1, "t.txt:2: tap: no visible instance \"nothing\""},
        ErrorCase{"type label x", 1, "t.txt:1: type: no visible input field \"label\""},
        ErrorCase{"expect label other", 1, "t.txt:1: expect label: expected \"other\", got \"start\""},
        ErrorCase{"expect store.outerTaps 1", 1,
                  "t.txt:1: expect store.outerTaps: expected \"1\", got \"null\""},
        ErrorCase{"shot /proc/nowhere/x.png", 2, "t.txt:1: bad arguments to shot; expected shot FILE.png"},
        ErrorCase{"shot ../x.png", 2, "t.txt:1: bad arguments to shot; expected shot FILE.png"},
        ErrorCase{"shot a/../../x.png", 2, "t.txt:1: bad arguments to shot"},
        ErrorCase{"shot a/../b.png", 2, "t.txt:1: bad arguments to shot"}));

// A shot is written only as a regular file inside the shots folder: a FIFO, a link in the file's
// place or a linked folder leading out is refused at once, and what lies outside is left alone.
TEST_F(ScriptTest, AShotIsWrittenOnlyAsARegularFileInsideTheShotsFolder) {
  namespace fs = std::filesystem;
  const fs::path outside = dir.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "kept.png") << "kept";
  ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  fs::create_symlink(outside / "kept.png", dir / "link.png");
  fs::create_directory_symlink(outside, dir / "away");
  const struct {
    const char* shot;
    const char* says;
  } cases[] = {{"fifo.png", "not a regular file"},
               {"link.png", "it is a link"},
               {"away/kept.png", "leads out"},
               {"away/new.png", "leads out"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(std::string("shot ") + c.shot + "\n"), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(err.str().find("t.txt:1: shot: cannot write the screenshot"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
  std::ifstream kept(outside / "kept.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_FALSE(fs::exists(outside / "new.png"));
  EXPECT_EQ(run("shot inside/fine.png\n"), 0) << err.str();
  EXPECT_TRUE(fs::is_regular_file(dir / "inside" / "fine.png"));
  fs::remove_all(outside);
}

// The longest a script's own words are quoted in a message: 80 characters, cut at a whole character.
std::string longWord(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// Durations and jumps beyond their maxima are malformed; a message quotes only the start of a long
// word (80 characters, never half of one) and marks the cut with an ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ScriptErrors,
    ::testing::Values(
        ErrorCase{"wait 86400001", 2,
                  "t.txt:1: bad arguments to wait; expected wait MS (a whole number of "
                  "milliseconds, 0 to 86400000: at most 24 hours)"},
        ErrorCase{"swipe 0 0 1 1 86400001", 2,
                  "t.txt:1: bad arguments to swipe; expected swipe X1 Y1 X2 Y2 MS (MS 0 to 86400000"},
        ErrorCase{"clock +3155760001", 2,
                  "t.txt:1: bad arguments to clock; expected clock +SECONDS or clock -SECONDS (at most "
                  "3155760000 seconds: 100 years)"},
        ErrorCase{"clock -3155760001", 2, "t.txt:1: bad arguments to clock"},
        ErrorCase{"clock -1700000000\nexpect wallMs 0\nclock -1", 2,
                  "t.txt:3: clock: the wall clock would go back before 1970"}));

struct QuoteCase {
  std::string script;
  int code;
  std::string message;  // the whole first line written to err
};

// Names a case by its script's start in test output.
void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << ScriptPlayer::quoteStart(c.script, 40);
}

class ScriptQuotes : public ScriptTest, public ::testing::WithParamInterface<QuoteCase> {};

// Messages quote the start of what the script wrote, whole characters only.
TEST_P(ScriptQuotes, QuoteOnlyTheStart) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(run(c.script), c.code);
  EXPECT_EQ(err.str().substr(0, err.str().find('\n')), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptQuotes,
    ::testing::Values(
        QuoteCase{longWord("x", 81), 2,
                  "t.txt:1: unknown command \"" + longWord("x", 80) +
                      "…\"; expected a command: wait, tap, swipe, type, key, clock, deactivate, activate, "
                      "shot, dump, expect, video or link"},
        QuoteCase{longWord("x", 80), 2,
                  "t.txt:1: unknown command \"" + longWord("x", 80) +
                      "\"; expected a command: wait, tap, swipe, type, key, clock, deactivate, activate, "
                      "shot, dump, expect, video or link"},
        QuoteCase{longWord("あ", 100), 2,
                  "t.txt:1: unknown command \"" + longWord("あ", 80) +
                      "…\"; expected a command: wait, tap, swipe, type, key, clock, deactivate, activate, "
                      "shot, dump, expect, video or link"},
        QuoteCase{"tap " + longWord("b", 5000), 1,
                  "t.txt:1: tap: no visible instance \"" + longWord("b", 80) + "…\""},
        QuoteCase{"expect label " + longWord("é", 300), 1,
                  "t.txt:1: expect label: expected \"" + longWord("é", 80) + "…\", got \"start\""},
        QuoteCase{"expect store." + longWord("k", 90) + " 1", 1,
                  "t.txt:1: expect store." + longWord("k", 74) + "…: expected \"1\", got \"null\""},
        QuoteCase{"wait 1\n" + longWord("z", 65537), 2,
                  "t.txt:2: line longer than 65536 bytes: \"" + longWord("z", 80) + "…\""},
        QuoteCase{std::string("jump\x01\xff") + longWord("q", 100), 2,
                  "t.txt:1: unknown command \"jump\\x01\\xff" + longWord("q", 74) +
                      "…\"; expected a command: "
                      "wait, tap, swipe, type, key, clock, deactivate, activate, shot, dump, expect, video "
                      "or link"}));

// A line of the longest length still plays: a type of nearly 64 KiB of text reaches the field (whose
// character limit holds).
TEST_F(ScriptTest, TheLongestLineStillTypes) {
  const std::string line = "type nameIn " + longWord("a", 65536 - 12);
  ASSERT_EQ(run(line + "\nexpect label start\n"), ScriptPlayer::kOk) << err.str().substr(0, 500);
  const std::string shown = app->stage().findVisible("form")->textField("nameIn")->text;
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(shown.find_first_not_of('a'), std::string::npos);
}

// Times given to the app directly are bounded as a script's are: out of range they throw, and the
// clock is not moved.
TEST(HeadlessBounds, TimesOutOfRangeThrowAndLeaveTheClock) {
  frontend::DeviceOptions device = frontend_test::testDevice();
  device.clockStartSeconds = 9'300'000'000'000'000;
  EXPECT_THROW(frontend::HeadlessApp(frontend_test::testGame(), device), std::invalid_argument);
  device.clockStartSeconds = -1;
  EXPECT_THROW(frontend::HeadlessApp(frontend_test::testGame(), device), std::invalid_argument);

  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  const int64_t start = app.clock().wallMs();
  EXPECT_THROW(app.wait(INT64_MAX), std::invalid_argument);
  EXPECT_THROW(app.wait(frontend::HeadlessApp::kMaxDurationMs + 1), std::invalid_argument);
  EXPECT_THROW(app.swipe(0, 0, 1, 1, INT64_MAX), std::invalid_argument);
  EXPECT_THROW(app.away(INT64_MAX), std::invalid_argument);
  EXPECT_THROW(app.away(INT64_MIN), std::invalid_argument);
  EXPECT_THROW(app.away(-start / 1000 - 1), std::out_of_range);
  EXPECT_EQ(app.clock().wallMs(), start);
  EXPECT_EQ(app.clock().runMs(), 0);
  app.away(frontend::HeadlessApp::kMaxAwaySeconds);
  EXPECT_EQ(app.clock().wallMs(), start + frontend::HeadlessApp::kMaxAwaySeconds * 1000);
}

// A failure stops the script there: nothing after it runs.
TEST_F(ScriptTest, StopsAtTheFirstFailure) {
  EXPECT_EQ(run("expect label other\nclock +5"), ScriptPlayer::kExpectFailed);
  EXPECT_EQ(app->clock().wallMs(), 1'700'000'000'000);
  EXPECT_EQ(run("clock +5\nbogus"), ScriptPlayer::kBadScript);  // malformed: nothing ran at all
  EXPECT_EQ(app->clock().wallMs(), 1'700'000'000'000);
}

// A button whose tap moves its container to a label the container does not have: a defect of game
// code, which a release build would carry on past.
class BrokenButton : public platform::Clip {
 protected:
  void onCreated() override {
    addTouch(platform::TouchType::Tap, "broken",
             [this](const platform::TouchEvent&) { parent()->gotoAndStop("nowhere"); });
  }
};

// A defect reported while a command runs stops the script there, naming the line, as a test would
// fail; the defect handler in force before the script is back once it has stopped.
TEST(ScriptDefects, StopTheScriptAtTheirLine) {
  frontend::GameModule game = frontend_test::testGame();
  game.bindClasses = [](platform::ClassRegistry& r, const frontend::GameConfig&) {
    r.bind<BrokenButton>("Button");
  };
  frontend::HeadlessApp app(game, frontend_test::testDevice());
  std::vector<std::string> outside;
  platform::DefectHandler previous =
      platform::setDefectHandler([&](const std::string& message) { outside.push_back(message); });
  ScriptPlayer player;
  std::istringstream in("wait 100\ntap 450 625\nclock +5\n");
  std::ostringstream out, err;
  ASSERT_TRUE(player.parse(in, "t.txt", err));
  EXPECT_EQ(player.play(app, out, err), ScriptPlayer::kExpectFailed);
  EXPECT_EQ(err.str().rfind("t.txt:2: defect: ", 0), 0u) << err.str();
  EXPECT_NE(err.str().find("nowhere"), std::string::npos) << err.str();
  EXPECT_EQ(app.clock().wallMs(), 1'700'000'000'100);  // the wait ran, line 3 never did
  EXPECT_TRUE(outside.empty());
  platform::reportDefect("after the script");
  EXPECT_EQ(outside, std::vector<std::string>{"after the script"});
  platform::setDefectHandler(previous);
}

// Dotted paths into the dump: objects, list items, list lengths, lists joined by commas.
TEST(ScriptValues, PathsIntoTheDump) {
  nlohmann::json dump = {{"label", "game"},
                         {"flag", {{"opf", true}, {"pflag", 3}}},
                         {"music", {{"playing", {"bgm1.mp3", "ame.mp3"}}, {"volume", 0.4}}},
                         {"web", {{"views", {{{"url", "https://a.example/"}}}}}}};
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "label"), "game");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "flag.opf"), "true");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "flag.pflag"), "3");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "music.playing"), "bgm1.mp3,ame.mp3");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "music.playing.1"), "ame.mp3");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "music.playing.length"), "2");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "music.volume"), "0.4");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "web.views.0.url"), "https://a.example/");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "web.views.5.url"), "null");
  EXPECT_EQ(ScriptPlayer::valueAt(dump, "flag.nothing"), "null");
}

// Runs the binary with arguments, its standard input the output of a shell command (feed) or else
// the script text; returns the exit code and output. A run held up for a minute counts as a failure
// (exit code 124), so a player that hangs fails its test instead of stalling the suite.
int runBinary(const std::string& args, const std::string& stdinText, std::string& output,
              const char* feed = nullptr) {
  const std::string source = feed ? "(" + std::string(feed) + ")" : "printf '" + stdinText + "'";
  std::string cmd = source + " | timeout 60 " + std::string(KC_BINARY) + " " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  output.clear();
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CliCase {
  const char* args;
  const char* script;
  int code;
  const char* message;
  const char* feed = nullptr;  // a shell command whose output is the standard input, over script
};

// Names a case by its flags and its input in test output.
void PrintTo(const CliCase& c, std::ostream* os) {
  *os << c.args << " | " << ScriptPlayer::quoteStart(c.feed ? c.feed : c.script, 40);
}

class CommandLine : public ::testing::TestWithParam<CliCase> {};

// Bad flags and bad scripts stop the binary with exit code 2 and a message, before the game starts.
// A message quotes at most the start of a line, so the output stays short whatever the input.
TEST_P(CommandLine, RefusesBadFlagsAndScripts) {
  const CliCase& c = GetParam();
  std::string output;
  EXPECT_EQ(runBinary(c.args, c.script, output, c.feed), c.code) << output.substr(0, 2000);
  EXPECT_NE(output.find(c.message), std::string::npos) << output.substr(0, 2000);
  EXPECT_LT(output.size(), 1000u) << output.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CommandLine,
    ::testing::Values(CliCase{"--bogus", "", 2, "unknown flag --bogus"},
                      CliCase{"--screen 640", "", 2, "--screen: expected WxH"},
                      CliCase{"--screen 0x960", "", 2, "--screen: each side must be 1 to 8192"},
                      CliCase{"--device pc", "", 2, "--device: expected ios or android"},
                      CliCase{"--video maybe", "", 2, "--video: expected ok or fail"},
                      CliCase{"--seed x", "", 2, "--seed: expected a whole number"},
                      CliCase{"--clock", "", 2, "--clock: missing value"},
                      CliCase{"--ad-host file:///ads", "", 2, "--ad-host: expected an http or https address"},
                      CliCase{"--ad-host https://ads.example.com/", "", 2, "without a closing slash"},
                      CliCase{"--help", "", 0, "usage: kitchencar"},
                      CliCase{"--headless --data /nonexistent/data", "wait 10\\n", 2,
                              "/nonexistent/data/assets"},
                      CliCase{"--headless --save ''", "wait 10\\n", 2, "--save: expected a file path"},
                      CliCase{"--headless --data ''", "wait 10\\n", 2, "--data: expected a folder"},
                      CliCase{"--headless --shots ''", "wait 10\\n", 2, "--shots: expected a folder"},
                      CliCase{"--headless --save " KC_TEST_DATA_DIR, "wait 10\\n", 2,
                              "cannot save to \"" KC_TEST_DATA_DIR "\": it is a folder"},
                      CliCase{"--headless --save " KC_BINARY "/saves/game.sqlite", "wait 10\\n", 2,
                              "cannot save to \"" KC_BINARY "/saves/game.sqlite\": cannot make the folder"},
                      CliCase{"--headless --script /nonexistent/s.txt", "", 2, "cannot read script"},
                      CliCase{"--headless --script /", "", 2, "cannot read script /"},
                      CliCase{"--headless", "wait 10\\nfly away\\n", 2, "stdin:2: unknown command \"fly\""},
                      CliCase{"--headless --script -", "tap 1\\n", 2, "stdin:1: bad arguments to tap"}));

// The wall clock at launch lies in 1970 to the end of 9999; beyond, the flag is refused before
// milliseconds of it could overflow.
INSTANTIATE_TEST_SUITE_P(ClockFlag, CommandLine,
                         ::testing::Values(CliCase{"--headless --clock 9300000000000000", "wait 10\\n", 2,
                                                   "--clock: expected seconds since 1970, 0 to 253402300799"},
                                           CliCase{"--headless --clock -9300000000000000", "wait 10\\n", 2,
                                                   "--clock: expected seconds since 1970"},
                                           CliCase{"--headless --clock 9223372036854775807", "wait 10\\n", 2,
                                                   "--clock: expected seconds since 1970"},
                                           CliCase{"--headless --clock 253402300800", "wait 10\\n", 2,
                                                   "--clock: expected seconds since 1970"},
                                           CliCase{"--headless --clock -1", "wait 10\\n", 2,
                                                   "--clock: expected seconds since 1970"},
                                           CliCase{"--headless --clock 253402300799",
                                                   "expect wallMs 253402300799000\\nwait 999\\n", 0, ""},
                                           CliCase{"--headless --clock 0", "expect wallMs 0\\n", 0, ""}));

// Durations and clock jumps are bounded (24 hours, 100 years; the wall clock within 1970 to 9999):
// numbers that would overflow, hang or wrap are refused at their line with exit code 2.
INSTANTIATE_TEST_SUITE_P(
    Durations, CommandLine,
    ::testing::Values(
        CliCase{"--headless", "clock +9223372036854775807\\n", 2,
                "stdin:1: bad arguments to clock; expected clock +SECONDS or clock -SECONDS"},
        CliCase{"--headless", "clock -9223372036854775807\\n", 2, "stdin:1: bad arguments to clock"},
        CliCase{"--headless", "clock +9000000000000000\\nclock +9000000000000000\\n", 2,
                "stdin:1: bad arguments to clock"},
        CliCase{"--headless", "clock +3155760000\\nclock -3155760000\\nexpect wallMs 1700000000000\\n", 0,
                ""},
        CliCase{"--headless", "wait 9223372036854775807\\n", 2,
                "stdin:1: bad arguments to wait; expected wait MS"},
        CliCase{"--headless", "wait 1\\nwait 9223372036854775807\\n", 2, "stdin:2: bad arguments to wait"},
        CliCase{"--headless", "wait 86400001\\n", 2, "stdin:1: bad arguments to wait"},
        CliCase{"--headless", "swipe 0 0 1 1 9223372036854775807\\n", 2,
                "stdin:1: bad arguments to swipe; expected swipe X1 Y1 X2 Y2 MS"},
        CliCase{"--headless", "swipe 0 0 1 1 71582788000\\n", 2, "stdin:1: bad arguments to swipe"},
        CliCase{"--headless", "swipe 0 0 1 1 143165576000\\n", 2, "stdin:1: bad arguments to swipe"},
        CliCase{"--headless", "swipe 0 0 1 1 86400001\\n", 2, "stdin:1: bad arguments to swipe"},
        CliCase{"--headless --clock 253402300799", "wait 999\\nwait 1\\n", 2,
                "stdin:2: wait: the wall clock would pass the end of year 9999"},
        CliCase{"--headless --clock 253402300799", "swipe 0 0 1 1 900\\nswipe 0 0 1 1 100\\n", 2,
                "stdin:2: swipe: the wall clock would pass the end of year 9999"},
        CliCase{"--headless --clock 253402300000", "clock +799\\nclock +1\\n", 2,
                "stdin:2: clock: the wall clock would pass the end of year 9999"},
        CliCase{"--headless --clock 5", "clock -5\\nexpect wallMs 0\\nclock -1\\n", 2,
                "stdin:3: clock: the wall clock would go back before 1970"},
        CliCase{"--headless", "", 2, "stdin:80: clock: the wall clock would pass the end of year 9999",
                "yes clock +3155760000 | head -n 100"}));

// Lines and scripts are bounded (a line 64 KiB, a script 100,000 lines and 8 MiB); a message quotes
// only the start of a line.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CommandLine,
    ::testing::Values(
        CliCase{"--headless --script /dev/zero", "", 2, "/dev/zero:1: line longer than 65536 bytes: \""},
        CliCase{"--headless", "", 2, "stdin:1: line longer than 65536 bytes: \"xxxxxxxxxx",
                "head -c 100000000 /dev/zero | tr '\\0' x"},
        CliCase{"--headless", "", 2, "stdin:1: unknown command \"xxxxxxxxxx",
                "head -c 65536 /dev/zero | tr '\\0' x"},
        CliCase{"--headless", "", 2, "stdin:100001: the script is longer than 100000 lines",
                "yes '#' | head -n 200000"},
        CliCase{"--headless", "", 2, "stdin:129: the script is longer than 8388608 bytes",
                "for i in $(seq 200); do head -c 65535 /dev/zero | tr '\\0' '#'; echo; done"},
        CliCase{"--headless", "", 1, "stdin:1: type: no visible input field \"nameIn\"",
                "printf 'type nameIn '; head -c 65524 /dev/zero | tr '\\0' a; printf '\\nwait 10\\n'"}));

}  // namespace
