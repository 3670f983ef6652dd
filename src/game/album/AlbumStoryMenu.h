// Album story menus: a boy's level stories, each replayable once his level has reached it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/album/AlbumMenu.h"

namespace game {

// One AlbumStoryMenu class runs the six story menus; each member is a row of the table. Boy1's and
// Boy2's menus are the two pages of their story pager (stories 1 to 6, then story 7); Boy3's and
// Boy4's sit straight on their page's story view (stories 1 to 5). Entry `stKBtn` is armed when the
// boy's level, read when the menu shows, is K or more. An entry releases the menu (and through the
// pager or the page, the banner), sets AppRoot `kflag` = K and replays level story K from the boy's
// level-story router; back releases the same way and returns the page to its top view.
class AlbumStoryMenu : public AlbumMenu {
 public:
  struct Member {
    int boy;                  // 1 to 4
    std::string symbol;       // the menu's symbol
    int first, last;          // the level stories of its entries, `stFirstBtn` to `stLastBtn`
    std::string levelKey;     // `k1lev` to `k4lev`
    std::string routerLabel;  // his level-story router, "k1c" to "k4c"
    bool paged;               // a page of a story pager (released through its `Reset`)
  };
  // The six menus: Boy1's two pages, Boy2's two pages, Boy3's and Boy4's.
  static const std::vector<Member>& members();
  // The instance name of the entry of level story K.
  static std::string entryName(int story);

  // A menu of one member; registers its set-up on frame 1.
  explicit AlbumStoryMenu(const Member& member);

  const Member& member() const { return member_; }
  int64_t level = 0;  // the boy's level, read at set-up

  // The tap of an armed entry: the replay of level story K.
  void stClick(int story);
  // The back tap: the page's top view.
  void backBtnClick();
  // A pager page's release: the pager's `Reset` (banner, arrows), then the menu's own handlers.
  void off();
  // A single page's release: the menu's own handlers only.
  void sto1off() { releaseOwn(); }

 private:
  // Frame 1: reads the level, arms the entries and the back button.
  void SetUP();
  // The release of this member's kind, the banner included.
  void release();

  const Member& member_;
};

}  // namespace game
