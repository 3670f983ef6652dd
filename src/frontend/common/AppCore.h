// What both front ends build the same way: the asset library, the class bindings, the store, the one
// random source, the services record and the stage.
#pragma once

#include <memory>
#include <string>

#include "frontend/common/DeviceOptions.h"
#include "frontend/common/GameModule.h"
#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace frontend {

// Owns the library, bindings, store hub, random source, services record and stage of one run of the
// game a module describes. The front end owns the clock and the services and hands them in; it starts
// the root once it has attached its services to the stage.
class AppCore {
 public:
  // The module with the device's flags laid over its configuration (today the data folder, whose
  // music/ then replaces the configured music folder), checked: throws std::invalid_argument naming
  // what a module lacks (root symbol, bindings, identifier or data folder). A front end resolves
  // first, so its own services use the same folders.
  static GameModule resolve(GameModule game, const DeviceOptions& device);

  // Loads config.dataDir/assets, adds the symbols the game generates from its records, reads every
  // picture it names once with SDL_image (each throws platform::AssetError), and binds the classes with the
  // module's configuration (the game's bindings throw std::runtime_error for a broken data file), checked
  // against the library. game must be resolved. The store is device.savePath, or else one file per identifier
  // under the user's data directory in the configured store folder; one that cannot be written throws
  // platform::StoreError naming the file. webViews null: the device has no web views.
  AppCore(const GameModule& game, const DeviceOptions& device, platform::Clock& clock, platform::Sound& sound,
          platform::WebViews* webViews, platform::VideoAds& video, platform::Browser& browser);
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
  // Tells the game the device has no web views after all (its browser engine did not start); called
  // before start(), while no game code has asked for one.
  void noWebViews() { services_.webViews = nullptr; }
  // What the stage was given.
  const platform::Services& services() const { return services_; }
  // The loaded library.
  const platform::AssetLibrary& assets() const { return assets_; }
  // The game being run, as resolved.
  const GameModule& game() const { return game_; }

 private:
  GameModule game_;
  platform::AssetLibrary assets_;
  platform::ClassRegistry classes_;
  std::unique_ptr<platform::StoreHub> stores_;
  platform::Random random_;
  platform::Services services_;
  std::unique_ptr<platform::Stage> stage_;
};

}  // namespace frontend
