// The emulated device and the run's set-up that every front end takes from the same flags: the screen,
// the maker, the save, the seed, the clock, the network, the video service and the folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace frontend {

// How the video-advert service behaves: videos available, none available, or the service fails to
// start (and so never has a video).
enum class VideoMode { Available, None, FailToStart };

// One device's flags (see README.md "Flags"). The defaults are a 640 x 960 Android screen on the
// front end's own save, clock and data.
struct DeviceOptions {
  int screenWidth = 640;  // --screen WxH: the visible area in pixels
  int screenHeight = 960;
  bool ios = false;      // --device ios|android: the maker string "iOS" (true) or "Android"
  std::string savePath;  // --save PATH; empty: the front end's default store (see each front end)
  uint64_t seed = 1;     // --seed N: the one random source
  // --clock START: the wall clock at launch, seconds since 1970; none: the front end's default.
  std::optional<int64_t> clockStartSeconds;
  bool offline = false;                    // --offline: every web-view load fails
  VideoMode video = VideoMode::Available;  // --video ok|fail
  std::string dataDir;                     // --data DIR; empty: the game's configured data folder
  std::string shotsDir;                    // --shots DIR: where relative screenshot paths go
  // Not a flag: the headless player sets it for the fresh save it removes at the end of the run.
  bool throwawaySave = false;
};

}  // namespace frontend
