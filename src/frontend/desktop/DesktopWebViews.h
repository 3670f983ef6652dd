// The desktop's web views: advert pages drawn by WebKitGTK off screen and copied into the window.
#pragma once

#include <SDL_surface.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Render.h"
#include "platform/Services.h"

namespace platform {
class Stage;
}

namespace frontend {

// Owns the browser engine and the pages of every live view. Each view is an off-screen web view of
// its view-port's size in window pixels, its page laid out in stage units (zoomed by the window's
// scale) so it fills the view-port at every window size. The engine is loaded at run time
// (dlopen), so a machine without it still plays, with no web views.
//
// Everything runs on the window's thread: update() iterates GLib's main context without blocking,
// and copies a page into its pixels only when it has painted since the last copy. Load results and
// the page's navigations reach the game through the stage's queue, between ticks: one outcome per
// load (complete or error; a load cut short by another load or cancelled by the game has none), and
// every navigation the page starts (a link, a link asking for a new window, a script) is followed
// or cancelled as the game's handler answers. The game's own loads and reloads are never reported.
class DesktopWebViews : public platform::WebViews {
 public:
  // offline: no network, every load fails (--offline); the engine is not started.
  explicit DesktopWebViews(bool offline);
  // Ends every page and lets the engine go.
  ~DesktopWebViews() override;
  DesktopWebViews(const DesktopWebViews&) = delete;
  DesktopWebViews& operator=(const DesktopWebViews&) = delete;

  // Loads and starts the engine on the display; false (with one line on standard error) when it
  // cannot: no display, or the library is missing. Offline it starts nothing and succeeds.
  bool start();
  // Load results and navigations go to this stage.
  void attach(platform::Stage& stage) { stage_ = &stage; }

  // A new view (the engine must have started).
  std::unique_ptr<platform::WebView> create() override;

  // Once a frame: runs the engine's pending work, sizes the pages for a stage shown at scale pixels
  // per stage unit, and copies the pages that painted.
  void update(double scale);
  // Appends, for each page that has pixels, a mark at its view-port that changes whenever the page
  // does, so the painter redraws what lies under a page that changed or went.
  void mark(std::vector<platform::DrawOp>& out) const;
  // Copies the pages over the window's surface where the painter redrew (regions), the page placed
  // by the stage's placement and cut to the device screen; adds the page's pixels to regions.
  void overlay(SDL_Surface* target, const platform::Viewport& stage, const SDL_Rect& screen,
               std::vector<SDL_Rect>& regions);

  // The pointer at a stage point: true when a page took it (the game never hears it). A press inside
  // a page holds the pointer for it until the release; a move with no button down goes to the page
  // under it; the wheel scrolls the page under the pointer.
  bool press(platform::Point p);
  bool move(platform::Point p);
  bool release(platform::Point p);
  bool wheel(platform::Point p, double dx, double dy);

  struct Page;    // one view's engine side and state
  struct Engine;  // the engine's functions, loaded at run time
  // The engine once started (null offline or before start()), and the stage reports go to.
  Engine* engine() const { return engine_.get(); }
  platform::Stage* stage() const { return stage_; }

 private:
  class View;
  // The topmost live page whose view-port holds the point.
  Page* pageAt(platform::Point p) const;

  bool offline_;
  std::unique_ptr<Engine> engine_;
  platform::Stage* stage_ = nullptr;
  std::vector<std::shared_ptr<Page>> pages_;
  std::weak_ptr<Page> held_;  // the page the pointer was pressed on
  double scale_ = 1;
};

}  // namespace frontend
