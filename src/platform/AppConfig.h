// What a front end needs to know of the app it runs: who it is, where its saves live and where its
// data lies.
#pragma once

#include <string>

namespace platform {

// The configured values a front end uses itself; an app's own configuration extends it with what only
// the app reads (hosts, addresses, identifiers of its services).
struct AppConfig {
  std::string appId;        // the application identifier; names the store file
  std::string storeFolder;  // the folder under the user's data directory that holds the stores
  std::string dataDir;      // the asset library (assets/), the texts and, by default, the music
  std::string musicDir;     // the music files; empty: the data folder's music/

  // The folder the music files are streamed from.
  std::string musicFolder() const { return musicDir.empty() ? dataDir + "/music" : musicDir; }
};

}  // namespace platform
