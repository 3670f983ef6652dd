// The album's page router: the choice by `pflag`.
#include "game/album/AlbumPageRouter.h"

#include "game/shell/AppRoot.h"

namespace game {

std::string AlbumPageRouter::pageLabel(int boy) {
  return "c" + std::to_string(boy);
}

AlbumPageRouter::AlbumPageRouter() {
  frameScript(1, [this] { choose(); });
  for (int boy = 1; boy <= kPages; ++boy) frameScript(pageLabel(boy), [this] { stop(); });
}

void AlbumPageRouter::choose() {
  stop();
  AppRoot& root = AppRoot::of(*this);
  const int boy = root.boyToReturnTo();
  if (boy < 1 || boy > kPages) {
    // No page of that number: the album top, where every way on starts again.
    root.moveTo("album");
    return;
  }
  gotoAndStop(pageLabel(boy));
}

}  // namespace game
