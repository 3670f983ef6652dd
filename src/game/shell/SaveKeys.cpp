// The save store's key schema.
#include "game/shell/SaveKeys.h"

namespace game {

const std::vector<SaveKey>& saveKeys() {
  static const std::vector<SaveKey> keys = [] {
    using T = SaveType;
    std::vector<SaveKey> k = {
        // set-up and settings
        {"ft", T::Bool},
        {"fname", T::Text},
        {"mname", T::Text},
        {"soundd", T::Bool},
        // screen metrics (stage sizes are whole numbers stored as reals)
        {"sw", T::Int},
        {"sh", T::Int},
        {"ssw", T::Real},
        {"ssh", T::Real},
        {"hhhh", T::Real},
        {"hhhhh", T::Real},
        {"pad", T::Real},
        {"ps", T::Real},
        // economy and shops
        {"coin", T::Int},
        {"car", T::Int},
        {"car1lev", T::Int},
        {"car2lev", T::Int},
        {"car3lev", T::Int},
        // shop floor, visit charges and video cool-downs (times in whole seconds since 1970)
        {"kpkp", T::Int},
        {"coldt", T::Int},
        {"oldtime", T::Int},
        {"num", T::Int},
        {"count", T::Int},
        {"cp", T::Int},
        {"cmc", T::Int},
        {"ct", T::Real},
        {"ct2", T::Real},
        {"dayold", T::Real},
    };
    // boys: levels (k5lev and k6lev are read by the album and never written), points, presents
    for (const char* key : {"k1lev", "k2lev", "k3lev", "k4lev", "k5lev", "k6lev"}) k.push_back({key, T::Int});
    for (const char* key : {"k1exp", "k2exp", "k3exp", "k4exp"}) k.push_back({key, T::Int});
    for (const char* key : {"k1p1", "k1p2", "k1p3", "k1p4", "k1p5", "k2p1", "k2p2", "k2p3", "k2p4", "k2p5",
                            "k3p1", "k3p2", "k3p3", "k3p4", "k3p5", "k4p1", "k4p2", "k4p3", "k4p4", "k4p5"}) {
      k.push_back({key, T::Bool});
    }
    return k;
  }();
  return keys;
}

const SaveKey* findSaveKey(std::string_view name) {
  for (const SaveKey& key : saveKeys()) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

void writeNewGame(platform::Store& store) {
  store.setBool("ft", true);
  store.setReal("ct", 1800);
  store.setReal("ct2", 1800);
  store.setInt("car", 1);
  store.setInt("kpkp", 3);
  store.setInt("car1lev", 1);
  store.setInt("cmc", 3);
}

}  // namespace game
