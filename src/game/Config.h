// Configured values: identifiers, hosts and URLs, the save folder and the data folder, kept together in
// one place. The values are placeholders under reserved example domains; the game's module hands them
// to the front ends, which may override them (the desktop by flag) before the game is bound with them.
#pragma once

#include <string>
#include <vector>

#include "platform/AppConfig.h"

// Where data/ lies when the build does not say (the build passes the source tree's data folder).
#ifndef KC_DATA_DIR
#define KC_DATA_DIR "data"
#endif
// Where the music lies when the build does not say: the data folder's music/ (the build passes the
// folder it renders the scores into).
#ifndef KC_MUSIC_DIR
#define KC_MUSIC_DIR ""
#endif

namespace game {

// Every value the game takes from configuration rather than from its store or its data files: the
// front ends' part (identifier, save folder, data and music folders, which they may override: --data), then
// the game's own.
struct Config : platform::AppConfig {
  Config() {
    appId = "jp.example.kitchencar";
    storeFolder = "kitchencar";
    dataDir = KC_DATA_DIR;
    musicDir = KC_MUSIC_DIR;
  }
  // The video-advert service's two application identifiers (24 hexadecimal digits each), in order.
  std::vector<std::string> videoAppIds = {"0123456789abcdef01234567", "89abcdef0123456789abcdef"};
  std::string adHost = "https://ads.example.com";
  std::string makerHost = "https://maker.example.com";
  std::string socialUrl = "https://social.example.com/kitchencar";
  std::string reviewUrl = "https://store.example.com/review/kitchencar";
  // The names shown in the name fields until the player has stored her own (4 characters at most).
  std::string defaultFamilyName = "山田";
  std::string defaultGivenName = "花子";
};

}  // namespace game
