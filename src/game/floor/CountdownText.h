// The countdown text shown by the day button and the video offers.
#pragma once

#include <cstdint>
#include <string>

namespace game {

// A blank, the minutes as two digits (three or more from 100 minutes on), a colon, the seconds as two
// digits and a blank: 300 gives " 05:00 ", 59 gives " 00:59 ". For t >= 0.
std::string TimeGetTimeString(int64_t t);

// What a countdown shows once its period has run out (no blanks).
inline constexpr const char* kCountdownDone = "00:00";

}  // namespace game
