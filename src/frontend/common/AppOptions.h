// The command line of the app, shared by the desktop and headless front ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace frontend {

// Every flag, parsed. See README.md "Flags".
struct AppOptions {
  bool headless = false;
  std::string scriptPath;  // headless: the script; empty or "-" reads standard input
  int screenWidth = 640;   // --screen WxH: the emulated device's visible area in pixels
  int screenHeight = 960;
  bool ios = false;                          // --device ios|android
  std::string savePath;                      // --save PATH: the store file
  uint64_t seed = 1;                         // --seed N
  std::optional<int64_t> clockStartSeconds;  // --clock START, seconds since 1970
  bool offline = false;                      // --offline: every web-view load fails
  bool videoFail = false;                    // --video fail: the video-advert service fails to start
  std::string dataDir;                       // --data DIR
  std::string shotsDir;                      // --shots DIR: where relative screenshot paths go
  bool help = false;

  // Parses the arguments after the program name; throws std::invalid_argument naming the flag.
  static AppOptions parse(int argc, const char* const* argv);
  // The usage text.
  static std::string usage();
};

}  // namespace frontend
