// Album story menus: the table of the six menus, their entries and their ways out.
#include "game/album/AlbumStoryMenu.h"

#include "game/album/AlbumPage.h"
#include "game/album/StoryPager.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"

namespace game {

const std::vector<AlbumStoryMenu::Member>& AlbumStoryMenu::members() {
  static const std::vector<Member> table = {
      {1, "シンボル1049_93", 1, 6, "k1lev", "k1c", true},
      {1, "シンボル1050_100", 7, 7, "k1lev", "k1c", true},
      {2, "シンボル1193_111", 1, 6, "k2lev", "k2c", true},
      {2, "シンボル1194_117", 7, 7, "k2lev", "k2c", true},
      {3, "シンボル1171_122", 1, 5, "k3lev", "k3c", false},
      {4, "シンボル1172_136", 1, 5, "k4lev", "k4c", false},
  };
  return table;
}

std::string AlbumStoryMenu::entryName(int story) {
  return "st" + std::to_string(story) + "Btn";
}

AlbumStoryMenu::AlbumStoryMenu(const Member& member) : member_(member) {
  frameScript(1, [this] { SetUP(); });
}

void AlbumStoryMenu::SetUP() {
  stop();
  level = readSavedInt(SaveStore(*this), member_.levelKey);
  for (int story = member_.first; story <= member_.last; ++story) {
    // Levels are cumulative: on a menu of stories 1 to 6, level 3 passes true for st1Btn to st3Btn
    // and false for the rest, while a menu of story 7 needs level 7 or more.
    arm(entryName(story), level >= story, [this, story] { stClick(story); });
  }
  hookBack([this] { backBtnClick(); });
}

void AlbumStoryMenu::release() {
  // A paged menu reaches the banner through its pager's Reset(), which also frees the arrows; a
  // single page has no pager, so it drops its own handlers and then disposes the banner through
  // the page.
  if (member_.paged) {
    off();
    return;
  }
  sto1off();
  if (AlbumPage* host = page()) host->adOff();
}

void AlbumStoryMenu::off() {
  if (StoryPager* pager = StoryPager::host(*this)) pager->Reset();
  releaseOwn();
}

void AlbumStoryMenu::stClick(int story) {
  release();
  AppRoot::of(*this).albumLevelStoryChosen(story);
  replay(member_.routerLabel);
}

void AlbumStoryMenu::backBtnClick() {
  pressBack();
  release();
  // release() has already run for either kind of menu, so the old banner is gone before "top"
  // creates its own.
  if (AlbumPage* host = page()) host->gotoAndStop("top");
}

}  // namespace game
