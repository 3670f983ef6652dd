// What the album's story and present menus share: armed and dimmed entries, the back button, the
// release of their own handlers and the start of a replay.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Clip.h"

namespace game {

class AlbumPage;

// The common part of a menu on an album page. An entry is armed (its tap attached, its normal look)
// or locked (dimmed to alpha 0.3, nothing attached). A replay marks AppRoot `aflag`, stops the main
// music and moves AppRoot to the boy's router with the episode's number already in the flag that
// router reads; the interstitial screen after the episode brings the player back to his page. A menu
// writes no store key.
class AlbumMenu : public platform::Clip {
 public:
  // The alpha of a locked entry.
  static constexpr double kLockedAlpha = 0.3;

  // The names of the entries the menu has armed, in order.
  const std::vector<std::string>& armed() const { return armed_; }

 protected:
  // Arms an entry with its tap, or dims it.
  void arm(const std::string& entry, bool armed, std::function<void()> tap);
  // Attaches the back button's tap.
  void hookBack(std::function<void()> tap);
  // Removes the back handler and every entry's handler.
  void releaseOwn();
  // Sends `backBtn` to its press label.
  void pressBack();
  // The page the menu sits on (a defect when none; nullptr then).
  AlbumPage* page() const;
  // Marks the replay, stops the main music and moves AppRoot to the router's label.
  void replay(const std::string& routerLabel);

 private:
  std::vector<std::string> armed_;
};

}  // namespace game
