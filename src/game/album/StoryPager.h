// The story pager: the two pages of Boy1's and Boy2's story menus.
#pragma once

#include <string>
#include <vector>

#include "platform/Clip.h"

namespace game {

// One StoryPager class runs the pagers on the "story" views of Boy1's and Boy2's album pages; each
// member is a row of the table. Page 1 ("sto1") holds the menu of level stories 1 to 6, page 2
// ("sto2") the menu of level story 7; the indicator `ss` shows the page on its frame 1 or 2. The
// pager is created on every visit to the story view and so always opens on page 1. Either arrow
// flips to the other page. Its `Reset`, called by the menus before they leave, disposes the page's
// banner and releases the arrows.
class StoryPager : public platform::Clip {
 public:
  struct Member {
    int boy;             // 1 or 2
    std::string symbol;  // the pager's symbol
  };
  // The two pagers, Boy1's and Boy2's.
  static const std::vector<Member>& members();
  // The pager a clip sits on (its nearest container of this class); a defect naming the clip when
  // it sits on none, nullptr then.
  static StoryPager* host(const platform::Clip& inside);

  // Registers the two pages.
  StoryPager();

  int flag = 1;  // the page shown, 1 or 2

  // The arrows' taps: the other page.
  void leftBtnClick() { flip("leftBtn"); }
  void rightBtnClick() { flip("rightBtn"); }
  // Releases the pager before a menu leaves: the page's banner, then the arrows' handlers.
  void Reset();

 private:
  // "sto1": page 1, and the arrows' taps.
  void page1();
  // "sto2": page 2.
  void page2();
  // Presses the arrow tapped and shows the other page.
  void flip(const char* arrow);
};

}  // namespace game
