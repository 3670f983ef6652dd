// Binds the shell's classes to their symbols, each with the wiring it relies on in the library.
#include "game/shell/ShellClasses.h"

#include <memory>

#include "game/shell/AdvanceClip.h"
#include "game/shell/AppRoot.h"
#include "game/shell/Bust.h"
#include "game/shell/HaltingClip.h"
#include "game/shell/MusicPlayer.h"
#include "game/shell/NameEntry.h"
#include "game/shell/OpeningScene.h"
#include "game/shell/PressButton.h"
#include "game/shell/RandomPicture.h"
#include "game/shell/SettingsPanel.h"
#include "game/shell/ShellData.h"
#include "game/shell/StartupRouter.h"
#include "game/shell/TitleScreen.h"
#include "game/shell/TypingTextBox.h"
#include "game/text/TextFile.h"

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

// What the opening relies on: its labelled frames, the name entry's instances, the text box on every
// page frame, and one tutorial frame for each page of the tutorial's list, from "tutorial" up to
// "newgame". A timeline that disagrees with the list stops the game at start naming the list.
platform::Wiring openingWiring(const ShellTexts& texts) {
  using O = OpeningScene;
  platform::Wiring wiring;
  for (const char* label :
       {O::kPrologueLabel, O::kNameEntryLabel, O::kNamingLabel, O::kTutorialLabel, O::kNewGameLabel}) {
    wiring.labels.push_back({label, ""});
  }
  wiring.labels.push_back({"game", kRootSymbol});
  // The name entry hides the box; the page frames show it.
  for (const char* frame : {O::kPrologueLabel, O::kNameEntryLabel, O::kNamingLabel, O::kTutorialLabel})
    wiring.instances.push_back({frame, "textBox", ""});
  for (const char* name : {"fnameText", "mnameText", "sendBtn", "arat"})
    wiring.instances.push_back({O::kNameEntryLabel, name, ""});
  wiring.rule = [file = texts.tutorialFile, entry = texts.tutorialEntry,
                 pages = static_cast<int>(texts.tutorial.size())](const platform::Symbol& symbol) {
    std::vector<std::string> faults;
    const int first = symbol.frameOf(O::kTutorialLabel);
    const int end = symbol.frameOf(O::kNewGameLabel);
    if (first == 0 || end == 0) return faults;  // the labels' own check names them
    if (end - first != pages) {
      faults.push_back(TextFile::message(file, entry, "",
                                         std::to_string(pages) + " pages, but symbol " + symbol.name +
                                             " has " + std::to_string(end - first) +
                                             " tutorial frames (label \"" + O::kTutorialLabel +
                                             "\" on frame " + std::to_string(first) + " up to label \"" +
                                             O::kNewGameLabel + "\" on frame " + std::to_string(end) + ")"));
      return faults;
    }
    for (int frame = first; frame < end; ++frame) {
      bool placed = false;
      for (const platform::Placement& p : symbol.placements)
        placed = placed || (p.name == "textBox" && p.frames.contains(frame));
      if (!placed)
        faults.push_back("symbol " + symbol.name + " places no instance \"textBox\" on tutorial frame " +
                         std::to_string(frame));
    }
    return faults;
  };
  return wiring;
}

// The settings panel's button art with a press animation (the social-media and send buttons reuse the
// title's and the name entry's).
constexpr const char* kSettingsButtonArt[] = {"ボタン_レビュー", "ボタン_アプリ",
                                              "ボタン_名前変更", "ボタン_チュートリアル",
                                              "ボタン_タイトル", "ボタン_設定もどる"};
// The settings panel's sound toggle: sound on (frame 1) and muted (frame 2), each holding still.
constexpr const char* kSoundToggleArt = "設定_サウンド切替";

// What the settings panel relies on: the menu's buttons on its menu frame, the name entry on its
// rename frame, the floor and the main music on AppRoot's "game", the press label of its button art
// and the two screens of AppRoot it leaves the floor for.
platform::Wiring settingsWiring() {
  using S = SettingsPanel;
  platform::Wiring wiring;
  for (const char* button : S::kMenuButtons)
    wiring.instances.push_back({std::to_string(S::kMenuFrame), button, ""});
  for (const char* name : kNameEntryInstances)
    wiring.instances.push_back({std::to_string(S::kRenameFrame), name, ""});
  for (const char* name : {"game", "bgmc"}) wiring.instances.push_back({"game", name, kRootSymbol});
  for (const char* art : kSettingsButtonArt) wiring.labels.push_back({"off", art});
  for (const char* art : {"ボタン_SNS", "ボタン_決定"}) wiring.labels.push_back({"off", art});
  for (const char* label : {"tyut", "title"}) wiring.labels.push_back({label, kRootSymbol});
  return wiring;
}
}  // namespace

void registerShellClasses(platform::ClassRegistry& registry, std::shared_ptr<const ShellData> data) {
  registry.bind(
      kRootSymbol, [data] { return std::make_unique<AppRoot>(data); }, appRootWiring());
  registry.bind<StartupRouter>(StartupRouter::kSymbol, routerWiring());
  registry.bind<TitleScreen>(TitleScreen::kSymbol, titleWiring());
  registry.bind<OpeningScene>(OpeningScene::kSymbol, openingWiring(data->texts));
  registry.bind<RandomPicture>(RandomPicture::kSymbol);
  for (const char* symbol : kHaltingArt) registry.bind<HaltingClip>(symbol);
  registry.bind<SettingsPanel>(SettingsPanel::kSymbol, settingsWiring());
  for (const char* art : kSettingsButtonArt) PressButton::bind(registry, art, "ClickSE");
  registry.bind<HaltingClip>(kSoundToggleArt);
  for (const MusicPlayer::Member& member : MusicPlayer::members()) {
    registry.bind(member.symbol, [&member] { return std::make_unique<MusicPlayer>(member); });
  }
  for (const PressButton::Member& member : PressButton::members()) {
    PressButton::bind(registry, member.symbol, member.sound);
  }
  for (const AdvanceClip::Member& member : AdvanceClip::members()) {
    registry.bind(member.symbol, [sound = member.sound] { return std::make_unique<AdvanceClip>(sound); });
  }
  for (const Bust::Member& member : Bust::members()) registry.bind<Bust>(member.symbol, Bust::wiring());
  for (const TypingTextBox::Member& member : TypingTextBox::members()) {
    registry.bind(
        member.symbol, [toEnd = member.toEnd] { return std::make_unique<TypingTextBox>(toEnd); },
        textBoxWiring());
  }
}

}  // namespace game
