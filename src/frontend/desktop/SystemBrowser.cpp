// Opening addresses with xdg-open through fork and execvp: no shell ever sees the address.
#include "frontend/desktop/SystemBrowser.h"

#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

namespace frontend {

bool SystemBrowser::open(const std::string& url) {
  if (!platform::isWebUrl(url)) {
    std::cerr << "browser: refused to open a non-web address\n";
    return false;
  }
  // The arguments are ready before the fork: the child only calls what is safe after one.
  char program[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {program, arg.data(), nullptr};
  // Fork twice so the opener is adopted by init and never becomes a zombie of the game.
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t opener = fork();
    if (opener == 0) {
      execvp(program, argv);
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace frontend
