// Album present menus: a boy's present episodes, each replayable once that present was bought.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/album/AlbumMenu.h"

namespace game {

// One AlbumPresentMenu class runs the four present menus, one on each boy's present view; each
// member is a row of the table. Entry `pMBtn` is armed when the boy's present key `kNpM`, read when
// the menu shows, is true. An entry disposes the page's banner, sets AppRoot `pflag` = M and replays
// present episode M from the boy's present router; back disposes the banner and returns the page to
// its top view.
class AlbumPresentMenu : public AlbumMenu {
 public:
  static constexpr int kPresents = 5;
  struct Member {
    int boy;                                  // 1 to 4
    std::string symbol;                       // the menu's symbol
    std::array<std::string, kPresents> keys;  // `kNp1` to `kNp5`
    std::string routerLabel;                  // his present router, "k1b" to "k4b"
  };
  // The four menus, Boy1 to Boy4.
  static const std::vector<Member>& members();
  // The instance name of the entry of present M.
  static std::string entryName(int present);

  // A menu of one member; registers its set-up on frame 1.
  explicit AlbumPresentMenu(const Member& member);

  const Member& member() const { return member_; }
  std::array<bool, kPresents> bought{};  // the present keys, read at set-up

  // The tap of an armed entry: the replay of present episode M.
  void pClick(int present);
  // The back tap: the page's top view.
  void backBtnClick();
  // The menu's release: its own handlers only.
  void pre1off() { releaseOwn(); }

 private:
  // Frame 1: reads the keys, arms the entries and the back button.
  void SetUP();

  const Member& member_;
};

}  // namespace game
