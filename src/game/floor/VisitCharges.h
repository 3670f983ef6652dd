// Visit charges: the arithmetic of the recharge clock, kept apart from the floor so it reads (and is
// tested) as the plain rules it is.
#pragma once

#include <cstdint>

#include "game/shell/SavedLimits.h"

namespace game {

// What a recomputation of the charges from the clock gives: the charges, and the stored clock, which
// moves on by the whole periods it used (one or two) and stays put when the stock fills outright.
struct ChargeRecount {
  int charges = 0;          // the charges (`kpkp`)
  int64_t coldt = 0;        // the clock to store
  bool clockMoved = false;  // the clock moved and is to be stored
};

// The rules of the visit charges. At most three are held; one comes back per period (`kpc`, 300 s)
// measured from the recharge clock `coldt`, on entry for the whole time away and on the floor as each
// period runs out.
class VisitCharges {
 public:
  static constexpr int kMax = SavedLimits::kCharges;  // charges held at most
  static constexpr int kPeriod = 300;  // seconds per charge (`kpc`)

  // The charges after the time since the clock (`cuSet`): three or more periods fill the stock, two
  // or one add that many (up to three) and move the clock by them, less than one changes nothing.
  static ChargeRecount recount(int charges, int64_t coldt, int64_t now, int kpc = kPeriod);

  // Seconds to the next charge when tt seconds have passed since the clock (the recharge's ctime).
  static int64_t secondsToNext(int64_t tt, int kpc = kPeriod);

  // True when the recharge adds a charge on this frame: a whole period (or several) has just run out
  // and no charge has been added in this second yet. An elapsed time of 0 is the start of a period,
  // not the end of one, so it never adds a charge.
  static bool chargeDue(int64_t tt, int chaflag, int kpc = kPeriod);

  // The charge a period's end brings on the floor (when chargeDue holds): one more, up to three, and
  // the clock one period on.
  static ChargeRecount periodEnded(int charges, int64_t coldt, int kpc = kPeriod);

  // The day skip's grant: the full stock, and the clock moved back as many periods, so that a
  // recount from it gives the full stock too.
  static ChargeRecount daySkip(int64_t coldt, int kpc = kPeriod);
};

}  // namespace game
