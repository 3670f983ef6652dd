// The settings panel over the shop floor: sound, the store and maker pages, rename, tutorial, title.
#pragma once

#include <string>
#include <string_view>

#include "game/Config.h"
#include "platform/Clip.h"
#include "platform/Store.h"

namespace game {

class FloorControls;

// SettingsPanel (シンボル859_66), AppRoot's `setup` on the floor's frame: closed on frame 1, its menu
// on frame 2 (the floor's settings button sends it there), the rename page on frame 3. It holds the
// sound setting as it last read it, the names the rename shows and its store. The menu's buttons sit
// on the menu and the rename frames alike, so they keep their listeners while the rename shows; the
// tutorial and title buttons leave the panel open and let it go with the floor, which is made afresh
// (the panel closed) the next time AppRoot shows it.
class SettingsPanel : public platform::Clip {
 public:
  static constexpr const char* kSymbol = "シンボル859_66";
  static constexpr int kClosedFrame = 1;
  static constexpr int kMenuFrame = 2;
  static constexpr int kRenameFrame = 3;
  // The menu's buttons; every one but the sound toggle myuBtn plays its press animation "off".
  static constexpr const char* kMenuButtons[] = {"myuBtn",  "reBtn",   "jisyaBtn", "backBtn",
                                                 "tyutBtn", "nameBtn", "titleBtn", "twitterBtn"};
  // The sound toggle's frames.
  static constexpr int kSoundOnFrame = 1;
  static constexpr int kMutedFrame = 2;

  // Registers its three frames.
  SettingsPanel();

  // The maker's app list for a device maker string: the maker's host, then "/apple/index.html" when
  // the string contains "iOS", else "/android/index.html".
  static std::string appListUrl(const Config& config, std::string_view maker);

  // --- the buttons' tap handlers ---
  // Sound toggle: stores the other setting with a flush and applies it to every sound at once.
  void myuBtnClick();
  // The store review page in the system browser.
  void reBtnClick();
  // The maker's app list for this device in the system browser.
  void jisyaBtnClick();
  // The maker's social-media page in the system browser.
  void twitterBtnClick();
  // To the rename page.
  void nameBtnClick();
  // Closes the panel and brings the floor's buttons back.
  void backBtnClick();
  // Leaves the floor (saved) for the tutorial replay; the main music plays on.
  void tyutBtnClick();
  // Leaves the floor (saved), stops the main music and goes back to the title screen.
  void titleBtnClick();
  // The rename's send: both names stored and back to the menu, or the warning.
  void sendBtnClick();

  bool sound = false;  // soundd as last read: true is muted
  std::string fname;   // the names the rename shows and sent last
  std::string mname;
  platform::Store* so = nullptr;  // the app's store, opened by the menu

 private:
  // Frame 2: read the sound setting onto the toggle and listen to the menu's buttons.
  void menu();
  // Frame 3: the name fields and the send button.
  void rename();
  // Adds or removes the menu buttons' listeners.
  void listenMenu(bool on);
  // Plays a menu button's press animation.
  void press(const char* button);
  // Opens an address in the system browser; the game carries on under it whatever happens.
  void openPage(const std::string& url);
  // The shop floor this panel lies over (a defect when AppRoot shows none).
  FloorControls* floor() const;
};

}  // namespace game
