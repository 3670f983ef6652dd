// A text a game shows from its data files in a text field of its asset library, as the game hands it
// to a front end to measure at start with the fonts that draw it.
#pragma once

#include <string>

#include "platform/Assets.h"

namespace platform {

struct ShownText {
  std::string where;  // how a refusal names it: "FILE: ENTRY: FIELD"
  std::string text;   // as shown, every name slot filled with the widest name a field takes
  TextFieldDef box;   // the field that shows it
};

}  // namespace platform
