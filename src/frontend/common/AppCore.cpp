// Building a run: library, bindings, store, random source, services and stage.
#include "frontend/common/AppCore.h"

#include "game/Config.h"
#include "game/Game.h"

namespace frontend {

AppCore::AppCore(const CoreOptions& options, platform::Clock& clock, platform::Sound& sound,
                 platform::WebViews& webViews, platform::VideoAds& video, platform::Browser& browser)
    : rootSymbol_(options.rootSymbol.empty() ? std::string(game::kRootSymbol) : options.rootSymbol),
      assets_(platform::AssetLibrary::loadDir(options.dataDir + "/assets")),
      random_(options.seed) {
  if (options.registerClasses) {
    options.registerClasses(classes_);
  } else {
    game::Config config;
    config.dataDir = options.dataDir;
    game::registerGameClasses(classes_, config);
  }
  // A binding that misses the library stops the run here, before anything is shown.
  classes_.verify(assets_);
  stores_ = options.savePath.empty() ? std::make_unique<platform::StoreHub>(options.storeDir)
                                     : platform::StoreHub::forFile(options.savePath);

  platform::ScreenInfo& screen = services_.screen;
  screen.visibleWidth = options.screenWidth;
  screen.visibleHeight = options.screenHeight;
  screen.resolutionX = options.screenWidth;
  screen.resolutionY = options.screenHeight;
  screen.maker = options.ios ? "iOS" : "Android";
  services_.appId = game::Config{}.appId;
  services_.stores = stores_.get();
  services_.sound = &sound;
  services_.webViews = &webViews;
  services_.video = &video;
  services_.browser = &browser;
  services_.random = &random_;
  stage_ = std::make_unique<platform::Stage>(assets_, classes_, clock, services_);
}

AppCore::~AppCore() = default;

platform::Clip* AppCore::start() {
  return stage_->start(rootSymbol_);
}

platform::Store& AppCore::store() {
  return stores_->open(services_.appId);
}

}  // namespace frontend
