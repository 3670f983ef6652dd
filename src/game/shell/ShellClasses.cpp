// Binds the shell's classes to their symbols and checks the shell's texts at start.
#include <memory>

#include "game/Game.h"
#include "game/GameData.h"
#include "game/shell/AdvanceClip.h"
#include "game/shell/AppRoot.h"
#include "game/shell/HaltingClip.h"
#include "game/shell/MusicPlayer.h"
#include "game/shell/OpeningScene.h"
#include "game/shell/PressButton.h"
#include "game/shell/RandomPicture.h"
#include "game/shell/StartupRouter.h"
#include "game/shell/TextTables.h"
#include "game/shell/TitleScreen.h"
#include "game/shell/TypingTextBox.h"

namespace game {

namespace {

// The shell's art that holds still until code moves it: the name-entry warning, the continue marker.
constexpr const char* kHaltingArt[] = {"警告表示", "テキスト送りマーク"};

// What each shell class relies on in the library, checked at start-up. Labels are those the code
// moves to (or registers a script on); instances are those it reaches on the frame named. Text
// fields are no instances and are not listed.

// AppRoot: its start-up step runs on "title" (every other label is a halt, whatever the library has).
platform::Wiring appRootWiring() {
  platform::Wiring w;
  w.labels = {{AppRoot::kTitleLabel, ""}};
  return w;
}

// The title screen: its two buttons on the frame that wires them, the title music it stops, and the
// root label its start button leaves for.
platform::Wiring titleWiring() {
  platform::Wiring w;
  w.labels = {{"init", kRootSymbol}};
  w.instances = {
      {"2", "startBtn", ""}, {"2", "twitterBtn", ""}, {AppRoot::kTitleLabel, "opbgm", kRootSymbol}};
  return w;
}

// The start-up router: the two root labels it routes to.
platform::Wiring routerWiring() {
  platform::Wiring w;
  w.labels = {{"opening", kRootSymbol}, {"game", kRootSymbol}};
  return w;
}

// The text box and its variant: the continue marker on the typing frame.
platform::Wiring textBoxWiring() {
  platform::Wiring w;
  w.instances = {{"1", "nexthbt", ""}};
  return w;
}

}  // namespace

void registerShellClasses(platform::ClassRegistry& registry, std::shared_ptr<const GameData> data) {
  registry.bind(
      kRootSymbol, [data] { return std::make_unique<AppRoot>(data); }, appRootWiring());
  registry.bind<StartupRouter>(StartupRouter::kSymbol, routerWiring());
  registry.bind<TitleScreen>(TitleScreen::kSymbol, titleWiring());
  registry.bind<OpeningScene>(OpeningScene::kSymbol);
  registry.bind<RandomPicture>(RandomPicture::kSymbol);
  for (const char* symbol : kHaltingArt) registry.bind<HaltingClip>(symbol);
  for (const MusicPlayer::Member& member : MusicPlayer::members()) {
    registry.bind(member.symbol, [&member] { return std::make_unique<MusicPlayer>(member); });
  }
  for (const PressButton::Member& member : PressButton::members()) {
    PressButton::bind(registry, member.symbol, member.sound);
  }
  for (const AdvanceClip::Member& member : AdvanceClip::members()) {
    registry.bind(member.symbol, [sound = member.sound] { return std::make_unique<AdvanceClip>(sound); });
  }
  for (const TypingTextBox::Member& member : TypingTextBox::members()) {
    registry.bind(
        member.symbol, [toEnd = member.toEnd] { return std::make_unique<TypingTextBox>(toEnd); },
        textBoxWiring());
  }
}

}  // namespace game
