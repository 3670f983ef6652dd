// The food trucks and their levels: what each shop shows on the floor and what its level pays.
#pragma once

#include <string_view>

namespace game {

// One food truck as the floor sees it: the background page that shows it and the store key of its
// level. Shop 3 exists only as a page; it can't be made active in play.
struct ShopRow {
  int car;                    // 1 to 3, the value of store key `car`
  std::string_view page;      // the floor background's frame label
  std::string_view levelKey;  // the store key holding the shop's level
};

// The shops and their levels. A shop's level sets the floor's customer cap and the coins each served
// customer pays: 10 at level 1 (or lower), 15 at level 2, 20 at level 3 (or higher).
class ShopLevel {
 public:
  // The shop of a `car` value, or nullptr for any value outside 1 to 3.
  static const ShopRow* shop(int car);
  // The customer cap (`maxFruitCount`) of a shop level.
  static int cap(int carlev);
  // The coins per served customer (`eee`) of a shop level.
  static int pay(int carlev);
};

}  // namespace game
