// The program: reads the flags and runs the game's module in the desktop window or the headless
// script player.
#include <SDL.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "app/KitchenCarGame.h"
#include "app/TextLayoutReport.h"
#include "frontend/common/AppOptions.h"
#include "frontend/desktop/DesktopApp.h"
#include "frontend/headless/HeadlessApp.h"
#include "frontend/headless/ScriptPlayer.h"
#include "game/Config.h"
#include "platform/Assets.h"

namespace {

// Plays a headless script on the game; returns the exit code.
int runHeadless(frontend::GameModule game, const frontend::AppOptions& o) {
  frontend::ScriptPlayer player;
  const bool fromStdin = o.scriptPath.empty() || o.scriptPath == "-";
  bool parsed = false;
  if (fromStdin) {
    parsed = player.parse(std::cin, "stdin", std::cerr);
  } else {
    // A folder opens as a stream that reads nothing, which would play as an empty script.
    std::error_code ec;
    std::ifstream file;
    if (!std::filesystem::is_directory(o.scriptPath, ec)) file.open(o.scriptPath);
    if (!file.is_open()) {
      std::cerr << "cannot read script " << o.scriptPath << "\n";
      return frontend::ScriptPlayer::kBadScript;
    }
    parsed = player.parse(file, o.scriptPath, std::cerr);
    if (file.bad()) {
      std::cerr << "cannot read script " << o.scriptPath << "\n";
      return frontend::ScriptPlayer::kBadScript;
    }
  }
  if (!parsed) return frontend::ScriptPlayer::kBadScript;

  frontend::HeadlessApp app(std::move(game), o.device);
  return player.play(app, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // Blocks of 128 KB and more (pictures' pixels above all) are mapped on their own and given back to
  // the system when freed. The allocator's own rule raises that threshold to the largest block freed
  // so far, after which a freed raster stays resident in the arena of the worker thread that made it.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  frontend::AppOptions options;
  try {
    options = frontend::AppOptions::parse(argc - 1, argv + 1);
  } catch (const std::invalid_argument& e) {
    std::cerr << "kitchencar: " << e.what() << "\n" << frontend::AppOptions::usage();
    return 2;
  }
  if (options.help) {
    std::cout << frontend::AppOptions::usage();
    return 0;
  }
  try {
    if (options.textLayout) {
      const frontend::GameModule module = program::gameModule();
      program::printTextLayout(
          options.device.dataDir.empty() ? module.config.dataDir : options.device.dataDir, std::cout);
      return 0;
    }
    game::Config config;
    if (!options.adHost.empty()) config.adHost = options.adHost;
    if (options.headless) return runHeadless(program::gameModule(config), options);
    int rc = 0;
    {
      frontend::DesktopApp app(program::gameModule(config), options.device);
      rc = app.run();
    }
    SDL_Quit();  // after the window, the sound and the game are gone
    return rc;
  } catch (const platform::AssetError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "kitchencar: " << e.what() << "\n";
    return 2;
  }
}
