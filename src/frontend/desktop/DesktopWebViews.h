// The desktop's web-view stand-in: a placeholder panel over the game at each view's view-port.
#pragma once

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

// Owns the panels of every live view. A load completes on the next frame (or fails with --offline).
// A click on a panel is a link tapped inside the page: the game hears location-changing with a link
// address, and when it allows the navigation the panel shows that page.
class DesktopWebViews : public platform::WebViews {
 public:
  // offline: every load fails (--offline).
  explicit DesktopWebViews(bool offline) : offline_(offline) {}
  // Drops the game's handlers of panels still alive.
  ~DesktopWebViews() override;
  // Load results go to this stage.
  void attach(platform::Stage& stage) { stage_ = &stage; }

  // A new view with its panel.
  std::unique_ptr<platform::WebView> create() override;

  // Appends the panels, oldest first, in stage units.
  void draw(std::vector<platform::DrawOp>& out) const;
  // A click at a stage point: true when a panel took it (the game never sees it).
  bool click(platform::Point p);

  // One view's state, shared by the view and the panel list.
  struct Panel {
    std::string url;
    std::optional<platform::Rect> viewport;
    platform::WebView::Events events;
    bool disposed = false;
    bool loaded = false;
    bool failed = false;
    int generation = 0;
  };

 private:
  class View;
  // Settles the panel's current load on the next frame.
  void settle(const std::shared_ptr<Panel>& panel);

  bool offline_;
  platform::Stage* stage_ = nullptr;
  std::vector<std::shared_ptr<Panel>> panels_;
};

}  // namespace frontend
