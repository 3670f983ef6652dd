// Album present menus: the table of the four menus, their entries and their ways out.
#include "game/album/AlbumPresentMenu.h"

#include "game/album/AlbumPage.h"
#include "game/shell/AppRoot.h"

namespace game {

const std::vector<AlbumPresentMenu::Member>& AlbumPresentMenu::members() {
  static const std::vector<Member> table = {
      {1, "シンボル903_102", {"k1p1", "k1p2", "k1p3", "k1p4", "k1p5"}, "k1b"},
      {2, "シンボル950_119", {"k2p1", "k2p2", "k2p3", "k2p4", "k2p5"}, "k2b"},
      {3, "シンボル1132_128", {"k3p1", "k3p2", "k3p3", "k3p4", "k3p5"}, "k3b"},
      {4, "シンボル1109_142", {"k4p1", "k4p2", "k4p3", "k4p4", "k4p5"}, "k4b"},
  };
  return table;
}

std::string AlbumPresentMenu::entryName(int present) {
  return "p" + std::to_string(present) + "Btn";
}

AlbumPresentMenu::AlbumPresentMenu(const Member& member) : member_(member) {
  frameScript(1, [this] { SetUP(); });
}

void AlbumPresentMenu::SetUP() {
  stop();
  const platform::Store& store = SaveStore(*this);
  for (int present = 1; present <= kPresents; ++present) {
    const size_t i = static_cast<size_t>(present - 1);
    // Presents count from 1 and the array from 0: on Boy2's menu present 3 reads keys[2], "k2p3",
    // and its entry is "p3Btn".
    bought[i] = store.getBool(member_.keys[i]);
    // The lambda copies present, since the loop variable is gone by the time of a tap.
    arm(entryName(present), bought[i], [this, present] { pClick(present); });
  }
  hookBack([this] { backBtnClick(); });
}

void AlbumPresentMenu::pClick(int present) {
  if (AlbumPage* host = page()) host->adOff();
  AppRoot::of(*this).albumPresentChosen(present);
  pre1off();
  replay(member_.routerLabel);
}

void AlbumPresentMenu::backBtnClick() {
  pressBack();
  // The page is looked up once and used on both sides of pre1off(). Its banner must go before the
  // move to "top", because entering that view creates a new one. With no page found, the menu
  // still drops its handlers but no view changes.
  AlbumPage* host = page();
  if (host != nullptr) host->adOff();
  pre1off();
  if (host != nullptr) host->gotoAndStop("top");
}

}  // namespace game
