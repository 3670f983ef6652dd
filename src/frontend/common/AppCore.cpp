// Building a run of a game module: library, bindings, store, random source, services and stage.
#include "frontend/common/AppCore.h"

#include <stdexcept>

#include "frontend/common/PictureCheck.h"
#include "frontend/common/TextCheck.h"

namespace frontend {

GameModule AppCore::resolve(GameModule game, const DeviceOptions& device) {
  // A data folder given on the command line brings its own music/ along.
  if (!device.dataDir.empty()) {
    game.config.dataDir = device.dataDir;
    game.config.musicDir.clear();
  }
  auto require = [](bool present, const char* what) {
    if (!present) throw std::invalid_argument(std::string("the game module has no ") + what);
  };
  require(!game.rootSymbol.empty(), "root symbol");
  require(static_cast<bool>(game.bindClasses), "class bindings");
  require(!game.config.appId.empty(), "application identifier");
  require(!game.config.dataDir.empty(), "data folder");
  return game;
}

AppCore::AppCore(const GameModule& game, const DeviceOptions& device, platform::Clock& clock,
                 platform::Sound& sound, platform::WebViews* webViews, platform::VideoAds& video,
                 platform::Browser& browser)
    : game_(game),
      assets_([this] {
        // The game's own data files are read on worker threads while the library's files load.
        if (game_.readAhead) game_.readAhead(game_.config);
        return platform::AssetLibrary::loadDir(game_.config.dataDir + "/assets",
                                               [this](platform::AssetLibrary& library) {
                                                 if (game_.generateSymbols)
                                                   game_.generateSymbols(library, game_.config);
                                               });
      }()),
      random_(device.seed) {
  // A picture SDL_image cannot read stops the run here, not when it is first drawn. The shipped
  // pictures are all read by the tests, at every size they show at; those of a data folder given on
  // the command line are read here, once for each version of each file (the cache keeps the ones
  // read without a fault).
  if (!device.dataDir.empty()) checkPictures(assets_, pictureCheckCache(game_.config.storeFolder));
  game_.bindClasses(classes_, game_.config);
  // A binding that misses the library stops the run here, before anything is shown.
  classes_.verify(assets_);
  // A page or caption longer than its box can hold stops the run here, measured as it is drawn (the
  // cache keeps the texts found to fit, for as long as the program and its fonts stay the same).
  if (game_.shownTexts)
    checkShownTexts(game_.shownTexts(assets_, game_.config), textCheckCache(game_.config.storeFolder));
  stores_ =
      device.savePath.empty()
          ? std::make_unique<platform::StoreHub>(platform::StoreHub::defaultDir(game_.config.storeFolder))
          : (device.throwawaySave ? platform::StoreHub::forThrowawayFile(device.savePath)
                                  : platform::StoreHub::forFile(device.savePath));
  // A save that cannot be written would let the player play on and lose it all: stop here instead,
  // naming the file (throws platform::StoreError).
  stores_->openWritable(game_.config.appId);

  platform::ScreenInfo& screen = services_.screen;
  screen.visibleWidth = device.screenWidth;
  screen.visibleHeight = device.screenHeight;
  screen.resolutionX = device.screenWidth;
  screen.resolutionY = device.screenHeight;
  screen.maker = device.ios ? "iOS" : "Android";
  services_.appId = game_.config.appId;
  services_.stores = stores_.get();
  services_.sound = &sound;
  services_.webViews = webViews;  // null: the device has no web views
  services_.video = &video;
  services_.browser = &browser;
  services_.random = &random_;
  stage_ = std::make_unique<platform::Stage>(assets_, classes_, clock, services_);
}

AppCore::~AppCore() = default;

platform::Clip* AppCore::start() {
  return stage_->start(game_.rootSymbol);
}

platform::Store& AppCore::store() {
  return stores_->open(services_.appId);
}

}  // namespace frontend
