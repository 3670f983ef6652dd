// How a web view looks where no browser engine runs: a captioned panel at its view-port.
#pragma once

#include <string>
#include <vector>

#include "platform/Render.h"

namespace frontend {

// Draws the placeholder of a web view, the same in the window and in screenshots.
class WebPanel {
 public:
  enum class State { Loading, Loaded, Failed };
  // Appends the panel for a page at a view-port (stage units).
  static void draw(const platform::Rect& viewport, const std::string& url, State state,
                   std::vector<platform::DrawOp>& out);
  // The page's file name without the query ("ad7.html").
  static std::string pageName(const std::string& url);
};

}  // namespace frontend
