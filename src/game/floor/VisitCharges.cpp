// The recharge clock's arithmetic.
#include "game/floor/VisitCharges.h"

#include <algorithm>

namespace game {

// Stateless arithmetic on elapsed seconds, where the clock advances by whole periods so a
// remainder still counts: 650 s at 300 per charge adds two and moves it 600.
ChargeRecount VisitCharges::recount(int charges, int64_t coldt, int64_t now, int kpc) {
  const int64_t e = now - coldt;
  if (e >= 3 * static_cast<int64_t>(kpc)) return {kMax, coldt, false};
  if (e >= 2 * static_cast<int64_t>(kpc)) return {std::min(kMax, charges + 2), coldt + 2 * kpc, true};
  if (e >= kpc) return {std::min(kMax, charges + 1), coldt + kpc, true};
  return {charges, coldt, false};
}

int64_t VisitCharges::secondsToNext(int64_t tt, int kpc) {
  const int64_t periods = tt / kpc;  // truncated toward zero
  if (periods >= 1) return static_cast<int64_t>(kpc) * (periods + 1) - tt;
  return kpc - tt;
}

bool VisitCharges::chargeDue(int64_t tt, int chaflag, int kpc) {
  // The countdown equals kpc only on exact multiples: 600 gives 300 * 3 - 600 = 300, but 601 gives
  // 299.
  return tt >= kpc && secondsToNext(tt, kpc) == kpc && chaflag == 0;
}

ChargeRecount VisitCharges::periodEnded(int charges, int64_t coldt, int kpc) {
  return {std::min(kMax, charges + 1), coldt + kpc, true};
}

ChargeRecount VisitCharges::daySkip(int64_t coldt, int kpc) {
  // With kpc 300 the clock goes back 900 s, exactly the recount's threshold for a full stock.
  return {kMax, coldt - static_cast<int64_t>(kMax) * kpc, true};
}

}  // namespace game
