// What a typing text box needs of the clip that holds it.
#pragma once

#include <string>

namespace game {

// A host of a text box (talk scenes, story episodes, the tutorial, the opening, the request panels)
// derives from platform::Clip and from PageHost. It owns the page on show: it sets myData before it
// starts its box, and the box copies it when it starts.
struct PageHost {
  virtual ~PageHost() = default;
  // The page to type, UTF-8: a speaker label, a line feed and the line, or a narration alone, as
  // PageRecord::compose makes it (game/text/PageRecord.h).
  std::string myData;
};

}  // namespace game
