// The desktop's system browser: xdg-open, started without a shell.
#pragma once

#include <string>

#include "platform/Services.h"

namespace frontend {

// Hands http and https addresses to xdg-open as one argument; refuses everything else. When the
// opener cannot start, or ends in failure, one line on standard error names the address; the game
// plays on.
class SystemBrowser : public platform::Browser {
 public:
  // Starts xdg-open with the address; false when refused or it cannot start.
  bool open(const std::string& url) override;
};

}  // namespace frontend
