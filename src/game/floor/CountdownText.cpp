// Formats a countdown.
#include "game/floor/CountdownText.h"

namespace game {

std::string TimeGetTimeString(int64_t t) {
  const int64_t m = t / 60;
  const int64_t s = t - 60 * m;
  std::string text = " ";
  // The tens aren't wrapped at 10: t = 6005 gives m = 100, so "10" then "0", and the text " 100:05
  // ".
  text += std::to_string(m / 10);
  text += std::to_string(m % 10);
  text += ':';
  text += std::to_string(s / 10);
  text += std::to_string(s % 10);
  text += ' ';
  return text;
}

}  // namespace game
