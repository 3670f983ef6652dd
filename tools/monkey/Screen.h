// What a player could touch on the screen now: the named instances shown, the input fields, the
// floor's walking actors and its counter, and where web views lie over the game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/headless/HeadlessApp.h"
#include "platform/Clip.h"

namespace monkey {

// A named instance a `tap NAME` line can reach: the name, the centre of its topmost visible clip
// (where the tap lands), and whether that point hits the clip itself (not something in front of it)
// with a touch listener on the way up, that is, whether the tap does something.
struct TapTarget {
  std::string name;
  platform::Point at;
  bool active = false;
};

// A walking actor of the floor: where it stands and its symbol (a customer's look or a boy).
struct Actor {
  platform::Point at;
  std::string symbol;
};

// The screen as the monkey sees it, in stage units.
struct Screen {
  platform::Rect visible;                // the part of the stage the device shows
  std::vector<platform::Rect> webViews;  // live web views: a touch there goes to the page
  std::vector<TapTarget> taps;           // named instances shown, centre outside any web view
  std::vector<std::string> fields;       // input fields shown, by name
  std::vector<std::string> emptyFields;  // those of them that hold no text
  std::vector<Actor> actors;             // the floor's actors that take a swipe
  std::optional<platform::Point> counter;

  // True when the point is shown and not under a web view.
  bool touchable(platform::Point p) const;
};

// Looks at the app's screen.
Screen look(frontend::HeadlessApp& app);

// True when the shop floor is usable: AppRoot on "game", no panel over it (its settings button shown
// and taking a tap at its centre), no rewarded video over it, and the app in the foreground.
bool floorUsable(frontend::HeadlessApp& app);

}  // namespace monkey
