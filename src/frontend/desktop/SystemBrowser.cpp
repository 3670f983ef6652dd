// Opening addresses with xdg-open through posix_spawnp: no shell ever sees the address.
#include "frontend/desktop/SystemBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <thread>

extern char** environ;

namespace frontend {

bool SystemBrowser::open(const std::string& url) {
  if (!platform::isWebUrl(url)) {
    std::cerr << "browser: refused to open a non-web address\n";
    return false;
  }
  char program[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {program, arg.data(), nullptr};
  pid_t opener = 0;
  // The spawn reports an opener that cannot start (none on PATH) at once.
  const int fault = posix_spawnp(&opener, program, nullptr, nullptr, argv, environ);
  if (fault != 0) {
    std::cerr << "browser: cannot open " << url << ": xdg-open cannot start (" << std::strerror(fault)
              << ")\n";
    return false;
  }
  // The opener ends on its own time; a thread of its own waits for it (so it never lingers as a
  // zombie) and says so when it failed. It touches nothing of the game.
  std::thread([opener, url] {
    int status = 0;
    while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::cerr << "browser: cannot open " << url << ": xdg-open failed ("
                << (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : std::string("killed"))
                << ")\n";
    }
  }).detach();
  return true;
}

}  // namespace frontend
