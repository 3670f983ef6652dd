// The settings panel: its menu, the sound toggle, the three pages it opens, the rename and the ways
// off the floor.
#include "game/shell/SettingsPanel.h"

#include "game/shell/AppRoot.h"
#include "game/shell/FloorControls.h"
#include "game/shell/MusicPlayer.h"
#include "game/shell/NameEntry.h"
#include "game/shell/ShellData.h"
#include "game/shell/TapHook.h"
#include "platform/Stage.h"

namespace game {

namespace {

// Runs a three-frame panel whose constructor ties each frame to a script: closed, menu, rename.
// Entering the menu frame reads the mute flag from the store and hooks the buttons; their handlers
// then open web pages, switch frames or move AppRoot to another screen. Handlers that leave the
// floor unhook the menu and call the floor's Reset before AppRoot moves. A successful rename
// returns to the menu frame, which reads the store and hooks the buttons again.
constexpr const char* kSendTag = "sendBtnClick";

// One menu button: its instance, its listener's tag and its handler.
struct MenuHook {
  const char* button;
  const char* tag;
  void (SettingsPanel::*handler)();
};

// A new button needs a row here to be hooked and an entry in kMenuButtons to be checked at
// start-up; the two lists are kept by hand.
constexpr MenuHook kMenuHooks[] = {
    {"myuBtn", "myuBtnClick", &SettingsPanel::myuBtnClick},
    {"reBtn", "reBtnClick", &SettingsPanel::reBtnClick},
    {"jisyaBtn", "jisyaBtnClick", &SettingsPanel::jisyaBtnClick},
    {"backBtn", "backBtnClick", &SettingsPanel::backBtnClick},
    {"tyutBtn", "tyutBtnClick", &SettingsPanel::tyutBtnClick},
    {"nameBtn", "nameBtnClick", &SettingsPanel::nameBtnClick},
    {"titleBtn", "titleBtnClick", &SettingsPanel::titleBtnClick},
    {"twitterBtn", "twitterBtnClick", &SettingsPanel::twitterBtnClick},
};

}  // namespace

SettingsPanel::SettingsPanel() {
  frameScript(kClosedFrame, [this] { stop(); });
  frameScript(kMenuFrame, [this] { menu(); });
  frameScript(kRenameFrame, [this] { rename(); });
}

std::string SettingsPanel::appListUrl(const Config& config, std::string_view maker) {
  // The match is case-sensitive, and an empty or unknown maker falls to the Android page. Both
  // paths begin with a slash, so makerHost is expected without a trailing one.
  const bool ios = maker.find("iOS") != std::string_view::npos;
  return config.makerHost + (ios ? "/apple/index.html" : "/android/index.html");
}

void SettingsPanel::menu() {
  stop();
  so = &SaveStore(*this);
  sound = so->getBool("soundd");
  if (platform::Clip* toggle = instance("myuBtn")) toggle->gotoAndStop(sound ? kMutedFrame : kSoundOnFrame);
  listenMenu(true);
}

void SettingsPanel::listenMenu(bool on) {
  // The tag keeps one listener per button however often the menu is entered.
  for (const MenuHook& hook : kMenuHooks) hookTap(instance(hook.button), hook.tag, this, hook.handler, on);
}

void SettingsPanel::press(const char* button) {
  if (platform::Clip* clip = instance(button)) clip->gotoAndPlay("off");
}

void SettingsPanel::openPage(const std::string& url) {
  if (platform::Browser* browser = stage().services().browser) static_cast<void>(browser->open(url));
}

FloorControls* SettingsPanel::floor() const {
  return AppRoot::of(*this).instanceAs<FloorControls>("game");
}

void SettingsPanel::myuBtnClick() {
  platform::Store& store = SaveStore(*this);
  so = &store;
  // Flips the stored value, not the member: a stored false becomes true, which is saved and puts
  // the toggle on frame 2, muted.
  sound = !store.getBool("soundd");
  store.setBool("soundd", sound);
  store.flushOrRetryLater();
  if (platform::Clip* toggle = instance("myuBtn")) toggle->gotoAndStop(sound ? kMutedFrame : kSoundOnFrame);
  // The setting acts on the one global volume: the music playing and every later sound follow it.
  if (auto* bgmc = AppRoot::of(*this).instanceAs<MusicPlayer>("bgmc")) bgmc->SoundSwich();
}

void SettingsPanel::reBtnClick() {
  press("reBtn");
  openPage(ShellData::of(*this).config.reviewUrl);
}

void SettingsPanel::jisyaBtnClick() {
  press("jisyaBtn");
  openPage(appListUrl(ShellData::of(*this).config, stage().services().screen.maker));
}

void SettingsPanel::twitterBtnClick() {
  press("twitterBtn");
  openPage(ShellData::of(*this).config.socialUrl);
}

void SettingsPanel::nameBtnClick() {
  press("nameBtn");
  // The menu's listeners stay on, since its buttons are also on the rename frame.
  gotoAndStop(kRenameFrame);
}

void SettingsPanel::backBtnClick() {
  press("backBtn");
  if (FloorControls* shop = floor()) shop->bton();
  listenMenu(false);
  gotoAndStop(kClosedFrame);
}

void SettingsPanel::tyutBtnClick() {
  press("tyutBtn");
  listenMenu(false);
  if (FloorControls* shop = floor()) shop->Reset();
  AppRoot::of(*this).moveTo("tyut");
}

void SettingsPanel::titleBtnClick() {
  press("titleBtn");
  listenMenu(false);
  if (FloorControls* shop = floor()) shop->Reset();
  AppRoot& root = AppRoot::of(*this);
  // The music is stopped before the move, while AppRoot still shows the frame that carries bgmc.
  if (platform::Clip* bgmc = root.instance("bgmc")) bgmc->gotoAndStop(2);
  root.moveTo("title");
}

void SettingsPanel::rename() {
  stop();
  showNameFields(*this, fname, mname);
  hookTap(instance("sendBtn"), kSendTag, this, &SettingsPanel::sendBtnClick, true);
}

void SettingsPanel::sendBtnClick() {
  // When the names are not accepted, the page and its listener stay, so the player can correct
  // them and tap again.
  if (!sendNames(*this, fname, mname)) return;
  if (platform::Clip* send = instance("sendBtn")) send->removeTouch(platform::TouchType::Tap, kSendTag);
  gotoAndStop(kMenuFrame);
}

}  // namespace game
