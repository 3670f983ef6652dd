// The headless script player: every command over the test library, its error messages and exit
// codes, and the command line of the binary.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

struct ErrorCase {
  const char* script;
  int code;
  const char* message;  // the start of the first line written to err
};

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
        ErrorCase{"video maybe", 2, "t.txt:1: bad arguments to video; expected video available|none|finish"},
        ErrorCase{"wait 10\ntap nothing", 1, "t.txt:2: tap: no visible instance \"nothing\""},
        ErrorCase{"type label x", 1, "t.txt:1: type: no visible input field \"label\""},
        ErrorCase{"expect label other", 1, "t.txt:1: expect label: expected \"other\", got \"start\""},
        ErrorCase{"expect store.outerTaps 1", 1,
                  "t.txt:1: expect store.outerTaps: expected \"1\", got \"null\""},
        ErrorCase{"shot /proc/nowhere/x.png", 2, "t.txt:1: shot: cannot write"}));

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

// Runs the binary with arguments (and a script on standard input); returns the exit code and output.
int runBinary(const std::string& args, const std::string& stdinText, std::string& output) {
  std::string cmd = "printf '" + stdinText + "' | " + std::string(KC_BINARY) + " " + args + " 2>&1";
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
};

class CommandLine : public ::testing::TestWithParam<CliCase> {};

// Bad flags and bad scripts stop the binary with exit code 2 and a message, before the game starts.
TEST_P(CommandLine, RefusesBadFlagsAndScripts) {
  const CliCase& c = GetParam();
  std::string output;
  EXPECT_EQ(runBinary(c.args, c.script, output), c.code) << output;
  EXPECT_NE(output.find(c.message), std::string::npos) << output;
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
                      CliCase{"--help", "", 0, "usage: kitchencar"},
                      CliCase{"--headless --data /nonexistent/data", "wait 10\\n", 2,
                              "/nonexistent/data/text"},
                      CliCase{"--headless --script /nonexistent/s.txt", "", 2, "cannot read script"},
                      CliCase{"--headless --script /", "", 2, "cannot read script /"},
                      CliCase{"--headless", "wait 10\\nfly away\\n", 2, "stdin:2: unknown command \"fly\""},
                      CliCase{"--headless --script -", "tap 1\\n", 2, "stdin:1: bad arguments to tap"}));

}  // namespace
