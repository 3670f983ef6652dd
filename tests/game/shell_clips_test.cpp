// The small self-running clips: press buttons and advance clips, on a stage of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/headless/HeadlessSound.h"
#include "game/Config.h"
#include "game/Game.h"
#include "game/GameData.h"
#include "game/shell/AdvanceClip.h"
#include "game/shell/HaltingClip.h"
#include "game/shell/PressButton.h"
#include "support/GameHarness.h"
#include "support/TestLibrary.h"

namespace {

// A host of three frames that halts on each, holding one clip of the shell on its frame 1.
struct ClipRig {
  // The clip sits on the host's frame 1 alone, so it leaves the display as soon as the host
  // advances. Sound and class bindings are set before start, which builds the host and its clip
  // from them.
  explicit ClipRig(const std::string& symbol) {
    ts.assets = testing_support::gameLibrary();
    platform::Symbol host = testing_support::withBox(testing_support::makeSymbol("台", 3), 0, 0, 10, 10);
    host.placements.push_back(testing_support::place("clip", symbol, "1"));
    ts.add(host);
    ts.assets.check();
    game::registerShellClasses(ts.classes, game::GameData::load({}));
    ts.classes.bind<game::HaltingClip>("台");
    ts.services.sound = &sound;
    ts.start("台");
  }
  int effects(const std::string& name) const {
    int n = 0;
    for (const auto& e : sound.effects()) n += e.name == name;
    return n;
  }

  testing_support::TestStage ts;
  // Declared after ts because it is built from ts.clock, and members are initialised in
  // declaration order.
  frontend::HeadlessSound sound{ts.clock, "/nonexistent"};
};

TEST(ShellClips, TheIntroClipSoundsAtTenAndAdvancesItsHostOnceAtThirty) {
  ClipRig rig("シンボル657_218");
  testing_support::TestStage& ts = rig.ts;
  // A handle rather than a raw pointer, since the clip is gone once the host moves on and the test
  // still asks about it then.
  platform::Handle<> clip(ts.root()->child("clip"));
  ASSERT_TRUE(clip);
  // The clip starts on frame 1, so n ticks in total show frame n + 1: 8 + 1 + 19 = 28 ticks give
  // frame 29.
  ts.tick(8);  // frames 2..9
  EXPECT_EQ(rig.effects("henSE"), 0);
  ts.tick(1);  // frame 10
  EXPECT_EQ(rig.effects("henSE"), 1);
  ts.tick(19);  // frame 29
  EXPECT_EQ(ts.root()->currentFrame(), 1);
  ts.tick(1);  // frame 30
  EXPECT_EQ(ts.root()->currentFrame(), 2);
  EXPECT_FALSE(clip);
  // Long enough for three more runs of 30 frames. A second advance would show, as the host still
  // has a frame 3 to go to.
  ts.tick(90);
  EXPECT_EQ(ts.root()->currentFrame(), 2);
  EXPECT_EQ(rig.effects("henSE"), 1);
}

TEST(ShellClips, TheSilentClipOnlyAdvances) {
  ClipRig rig("シンボル1060_221");
  testing_support::TestStage& ts = rig.ts;
  ts.tick(29);
  EXPECT_EQ(ts.root()->currentFrame(), 2);
  EXPECT_TRUE(rig.sound.effects().empty());
}

TEST(ShellClips, APressPlaysOneSoundAndEndsIdle) {
  struct Case {
    const char* symbol;
    const char* sound;
  } cases[] = {{"シンボル1041_72", "ClickSE"}, {"シンボル820_35", "setSE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    ClipRig rig(c.symbol);
    testing_support::TestStage& ts = rig.ts;
    platform::Clip* button = ts.root()->child("clip");
    ts.tick(5);
    EXPECT_EQ(button->currentFrame(), 1);  // idle until pressed
    for (int press = 1; press <= 2; ++press) {
      // The sound is counted before any tick, so it must start within this call.
      button->gotoAndPlay("off");
      EXPECT_EQ(rig.effects(c.sound), press);
      // A full length of ticks reaches the end from wherever "off" lies.
      ts.tick(button->totalFrames());
      EXPECT_EQ(button->currentFrame(), 1);
      EXPECT_FALSE(button->isPlaying());
      ts.tick(10);
      EXPECT_EQ(rig.effects(c.sound), press);
    }
  }
}

}  // namespace
