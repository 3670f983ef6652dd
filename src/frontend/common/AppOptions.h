// The command line of the app, shared by the desktop and headless front ends.
#pragma once

#include <string>

#include "frontend/common/DeviceOptions.h"

namespace frontend {

// Every flag, parsed. See README.md "Flags".
struct AppOptions {
  bool headless = false;
  std::string scriptPath;  // headless: the script; empty or "-" reads standard input
  DeviceOptions device;    // the device flags both front ends take
  bool help = false;

  // Parses the arguments after the program name; throws std::invalid_argument naming the flag.
  static AppOptions parse(int argc, const char* const* argv);
  // The usage text.
  static std::string usage();
};

}  // namespace frontend
