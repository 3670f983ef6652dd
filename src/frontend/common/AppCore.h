// What both front ends build the same way: the asset library, the class bindings, the store, the one
// random source, the services record and the stage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace frontend {

// The parts of a run that do not depend on the front end.
struct CoreOptions {
  std::string dataDir;     // holds assets/ (the library) and music/
  std::string rootSymbol;  // the outermost clip
  // Binds classes to symbols; null binds the game's own (and points the game's config at dataDir).
  std::function<void(platform::ClassRegistry&)> registerClasses;
  int screenWidth = 640;  // the device's visible area, in pixels
  int screenHeight = 960;
  bool ios = false;      // the device maker string: "iOS" or "Android"
  std::string savePath;  // the store file; empty: one file per identifier under storeDir
  std::string storeDir;  // used when savePath is empty
  uint64_t seed = 1;
};

// Owns the library, bindings, store hub, random source, services record and stage of one run. The
// front end owns the clock and the services and hands them in; it starts the root once it has
// attached its services to the stage.
class AppCore {
 public:
  // Loads data/assets (throws platform::AssetError) and binds the classes (the game's throw
  // std::runtime_error for a broken data file).
  AppCore(const CoreOptions& options, platform::Clock& clock, platform::Sound& sound,
          platform::WebViews& webViews, platform::VideoAds& video, platform::Browser& browser);
  // Ends the stage (and the game) before the store and the services it uses.
  ~AppCore();

  // Creates the root clip and enters its frame 1.
  platform::Clip* start();
  // The stage of the run.
  platform::Stage& stage() { return *stage_; }
  // The root clip, once started.
  platform::Clip* root() const { return stage_->root(); }
  // The store of the running app (opened by its identifier).
  platform::Store& store();
  // What the stage was given.
  const platform::Services& services() const { return services_; }
  // The loaded library.
  const platform::AssetLibrary& assets() const { return assets_; }

 private:
  std::string rootSymbol_;
  platform::AssetLibrary assets_;
  platform::ClassRegistry classes_;
  std::unique_ptr<platform::StoreHub> stores_;
  platform::Random random_;
  platform::Services services_;
  std::unique_ptr<platform::Stage> stage_;
};

}  // namespace frontend
