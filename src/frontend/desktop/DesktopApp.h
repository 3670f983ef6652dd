// The desktop front end: an SDL2 window showing the stage, with mouse, keyboard, sound and the
// service stand-ins.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/common/AppCore.h"
#include "frontend/common/DeviceOptions.h"
#include "frontend/common/GameModule.h"
#include "frontend/desktop/DesktopVideo.h"
#include "frontend/desktop/DesktopWebViews.h"
#include "frontend/desktop/OffsetClock.h"
#include "frontend/desktop/SdlSound.h"
#include "frontend/desktop/SystemBrowser.h"
#include "platform/Render.h"

union SDL_Event;

namespace platform {
class TextField;
}

namespace frontend {

// A point of the window (window coordinates, windowW x windowH) in stage units, for a window whose
// renderer is pixelW x pixelH pixels (more on high-density screens) showing a device screen of
// screenW x screenH: the inverse of where the painter draws (platform::fitScreen).
platform::Point windowToStage(platform::Point window, int windowW, int windowH, int pixelW, int pixelH,
                              int screenW, int screenH);

// Owns the window, the real-time clock, the services and the game, and runs the loop: 30 frames a
// second, sleeping in the event wait between frames. The mouse is the one touch point; minimising
// deactivates and restoring activates; closing the window deactivates (so the game saves) and quits.
// The window shows the emulated device screen whole at any size and shape, and text being composed
// with an input method shows at the focused field's caret until it is committed. A frame whose picture
// did not change draws nothing; one that did redraws and shows only the rectangles that changed.
class DesktopApp {
 public:
  // Boots the game of the module on the device (throws platform::AssetError or std::runtime_error on
  // bad data or no display, std::invalid_argument for a module that lacks a part). Without a save
  // path the store lives in the configured store folder of the user's data directory.
  DesktopApp(GameModule game, const DeviceOptions& options);
  // Ends the game, then the window.
  ~DesktopApp();
  // Not copied: it owns the window.
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Runs until the window closes; returns the exit code.
  int run();

 private:
  struct Window;
  // Handles one SDL event; false when the app should quit.
  bool handle(const SDL_Event& event);
  // Draws the game, the web pages and the video placeholder where they changed since the last frame.
  void draw();
  // A window point (in window coordinates) in stage units.
  platform::Point toStage(int x, int y) const;
  // Sets the input method's composition shown at the caret (empty: none, or no field focused).
  void compose(std::string text);

  DeviceOptions options_;
  GameModule game_;  // resolved: the device's flags over the module's configuration
  OffsetClock clock_;
  SdlSound sound_;
  DesktopWebViews web_;
  DesktopVideo video_;
  SystemBrowser browser_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<AppCore> core_;
  bool panelPressed_ = false;  // the current press went to a web page, not to the game
  bool mouseDown_ = false;
  std::vector<platform::DrawOp> shown_;  // what the window shows now
  bool dirty_ = true;                    // the window needs drawing whatever the list says
  // The painter last handed what may show next (counted as the window makes them), and the stage's
  // count of changes it was handed at.
  uint64_t aheadPainter_ = 0;
  uint64_t aheadChanges_ = 0;
  std::string composition_;                           // input-method text not yet committed
  const platform::TextField* composingIn_ = nullptr;  // the field focused when composing began
  SDL_Rect imeRect_{-1, -1, 0, 0};                    // where the input method was told the caret is
};

}  // namespace frontend
