// The command line of the app, shared by the desktop and headless front ends.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/common/DeviceOptions.h"

namespace frontend {

// The last second a wall clock may show, in seconds since 1970: 9999-12-31 23:59:59 UTC. The clock at
// launch (--clock) and every move of the headless clock stay within 0 to this, so that its
// milliseconds and any sum of jumps and waits keep far from the ends of 64 bits.
inline constexpr int64_t kLatestClockSeconds = 253'402'300'799;

// Every flag, parsed. See README.md "Flags".
struct AppOptions {
  bool headless = false;
  std::string scriptPath;  // headless: the script; empty or "-" reads standard input
  DeviceOptions device;    // the device flags both front ends take
  std::string adHost;      // --ad-host URL: the advert pages' host instead of the configured one
  bool help = false;
  bool textLayout = false;  // print every page and caption as its box sets it, and exit

  // Parses the arguments after the program name; throws std::invalid_argument naming the flag.
  static AppOptions parse(int argc, const char* const* argv);
  // The usage text.
  static std::string usage();
};

}  // namespace frontend
