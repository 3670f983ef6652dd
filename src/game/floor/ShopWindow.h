// The shop window: the floor's panel that pages over the food trucks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clip.h"

namespace platform {
class ClassRegistry;
}  // namespace platform

namespace game {

class ShopFloor;

// Binds the shop window, its panels and their art (the floor's bindings call it).
void registerShopClasses(platform::ClassRegistry& registry);

// The shop window (`シンボル814_45`, AppRoot `shopwin` on "game"). Frame 1 is closed; the floor's shop
// button moves it to frame 2, which shows AppRoot's coin display again (the floor keeps writing its
// live balance there), arms the paging buttons `leftBtn` and `rightBtn` and goes to the page of the
// shop in use. Pages "shop1", "shop2" and "shop3" each hold one shop's ShopPanel, shown afresh on
// every visit of the page, and set the page indicator `ss`; the three pages form a ring. A stored
// shop in use that has no page of its own opens the window on shop 1, so the window always shows a
// panel with a close button. Every panel's close button calls `Reset`, which closes the window and
// gives the floor its buttons back.
class ShopWindow : public platform::Clip {
 public:
  static constexpr int kPages = 3;

  // Registers the closed frame, the opening and the three pages.
  ShopWindow();

  // The page label of a page: "shop" and the number.
  static std::string pageLabel(int page);
  // The page the window opens on for a stored shop in use: its own page, or page 1 when it has none.
  static int openingPage(int64_t car);

  int flag = 0;  // the page shown, 1 to 3; 0 while closed

  // The paging buttons: the previous and the next page of the ring.
  void leftBtnClick();
  void rightBtnClick();
  // Closes the window: the floor's buttons back, the shop in use read again, the paging unhooked.
  void Reset();
  // The floor under the window (a defect, and nullptr, when AppRoot shows none).
  ShopFloor* floor() const;

 private:
  // Frame 2: the coin display, the paging buttons, and the page of the shop in use.
  void open();
  // A page frame: its number in the indicator and in `flag`.
  void showPage(int page);
  // Plays a paging button's press animation and shows another page.
  void turn(const char* button, int page);
  // Hooks or unhooks the paging buttons.
  void hookPaging(bool on);
};

}  // namespace game
