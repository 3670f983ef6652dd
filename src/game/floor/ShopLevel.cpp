// The shop table and the cap and pay of each shop level.
#include "game/floor/ShopLevel.h"

#include <array>

namespace game {

namespace {

// Shops 1 to 3 in order.
constexpr std::array<ShopRow, 3> kShops{{
    {1, "shop1", "car1lev"},
    {2, "shop2", "car2lev"},
    {3, "shop3", "car3lev"},
}};

// Cap and pay by level, from level 1 (or lower) to level 3 (or higher).
constexpr std::array<int, 3> kCapAndPay{10, 15, 20};

// The row of kCapAndPay for a level.
int row(int carlev) {
  if (carlev <= 1) return 0;
  if (carlev == 2) return 1;
  return 2;
}

}  // namespace

const ShopRow* ShopLevel::shop(int car) {
  if (car < 1 || car > static_cast<int>(kShops.size())) return nullptr;
  return &kShops[static_cast<size_t>(car - 1)];
}

int ShopLevel::cap(int carlev) {
  return kCapAndPay[static_cast<size_t>(row(carlev))];
}

int ShopLevel::pay(int carlev) {
  return kCapAndPay[static_cast<size_t>(row(carlev))];
}

}  // namespace game
