// Shop panels: one food truck's page of the shop window, where it is bought, upgraded and chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clip.h"

namespace platform {
class Store;
}  // namespace platform

namespace game {

class ShopFloor;
class ShopWindow;

// What a shop panel shows and sells for a stored level: the price table of the trucks.
struct ShopState {
  bool owned = false;    // false: shop 2 before it is bought
  int level = 0;         // the level shown, 1 to 3 (0 while not owned)
  int price = 0;         // the one purchase on offer (the truck, or its next level); 0: none at level 3
  int meFrame = 0;       // frame of the level display `me` (0 while not owned: not shown)
  int pictureFrame = 0;  // frame of the window's shop picture `shopMc`
};

// One ShopPanel class runs the three panels of the shop window, each member a row of the table:
//  - shop 1, owned from the start: one working frame "buy" with the level display `me`, the upgrade
//    group `bt` (button `levupBtn`, price `scoreTextField`), the use button `setBtn` and the close
//    button `cmwind_btn`;
//  - shop 2, sold: frame 1 offers the truck (price `scoreTextField`, `buyBtn`, `cmwind_btn`) until it
//    is bought, then "buy" works as shop 1's, with the close button `cmwind2btn`;
//  - shop 3, a placeholder page whose only control is `cmwind_btn`.
// A refused purchase (too few coins) plays `buSE` and the animation from "husoku" to the last frame,
// which holds none of the panel's buttons, so nothing takes a tap until the panel is back and set up
// afresh from SaveStore. A purchase pays from the floor's live balance, so coins the floor earns
// while the panel is open (customers still pay, coin pops still land) are kept; the balance stored
// with it counts the coin pops still in flight, as every save of the floor does. An upgrade stores
// the new level and the new balance in one flush, whether it leaves the floor (the shop in use,
// rebuilt through "init" at its new level) or keeps the panel open (the other shop). A stored level
// of shop 1 below 1 counts as level 1, and one above 3 as 3, so a purchase always buys the level
// after the one shown.
class ShopPanel : public platform::Clip {
 public:
  enum class Kind {
    Owned,        // owned from the start (shop 1)
    Sold,         // bought on its frame 1 first (shop 2)
    Placeholder,  // only a close button (shop 3)
  };
  struct Member {
    int car;                  // the shop, the value of store key `car`
    std::string symbol;       // the panel's symbol
    std::string levelKey;     // the store key of its level; empty for the placeholder
    Kind kind;                // how the panel sells its shop
    bool pressesUpgrade;      // the upgrade button plays its press animation
    std::string closeButton;  // the close button on "buy"
  };
  // The price of shop 2.
  static constexpr int kShopPrice = 5000;
  // The highest level of a shop.
  static constexpr int kMaxLevel = 3;

  // The three panels, shops 1 to 3.
  static const std::vector<Member>& members();
  // The coins that raise a shop from a level to the next; 0 at the top level.
  static int upgradePrice(int level);
  // What a panel shows and sells for a stored level of its shop (not for the placeholder).
  static ShopState stateOf(const Member& member, int64_t storedLevel);
  // Stores a purchase: the shop's new level and the balance left, in one flush, so a save cut short
  // holds both or neither.
  static void storePurchase(platform::Store& store, const Member& member, int newLevel, int balance);

  // A panel of one member; registers its frames.
  explicit ShopPanel(const Member& member);

  const Member& member() const { return member_; }
  int coin = 0;   // the balance as stored when the panel was last set up
  int level = 0;  // the level shown
  int price = 0;  // the purchase on offer; 0: none
  int car = 0;    // the shop in use, as stored

  // The upgrade button: the next level, when the live balance pays for it.
  void levupBtnClick();
  // The buy button of a panel not yet owned: the truck, when the live balance pays for it.
  void buyBtnClick();
  // The use button (hooked only while this shop is not in use): this shop in use, via "init".
  void setBtnClick();
  // A close button: the panel's buttons unhooked, the window closed.
  void closeClick();
  // True while the too-few-coins animation plays.
  bool refusing() const { return refusing_; }

 protected:
  // Registers the return from the too-few-coins animation on the symbol's last frame.
  void onCreated() override;

 private:
  // Frame 1 of a panel not yet owned: the truck's price, or "buy" once it is owned.
  void offerShop();
  // Frame "buy": the set-up and the working buttons.
  void working();
  // Reads the balance, the shop in use and the level, and shows them.
  void setup();
  // Frame 1 of the placeholder: its close button.
  void placeholder();
  // The last frame: back to the state the store holds, set up afresh.
  void refused();
  // Too few coins: `buSE` and the animation.
  void refuse();
  // Hooks a button's tap to a handler (nothing when the button is absent).
  void hook(Clip* button, void (ShopPanel::*handler)());
  // Unhooks every button of the panel.
  void unhookAll();
  // Plays an event sound.
  void sound(const char* name);
  // The window the panel is shown in, and the floor under it.
  ShopWindow* window() const;
  ShopFloor* floor() const;

  const Member& member_;
  bool refusing_ = false;
};

}  // namespace game
