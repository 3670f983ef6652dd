// Hooking a button's tap to a member of the screen that owns the button's listener.
#pragma once

#include "platform/Clip.h"

namespace game {

// Adds (on) or removes (off) the tap listener `tag` of a button, calling owner's member when it fires.
// The listener holds the owner by handle, so a tap arriving after the owner was discarded does
// nothing; the tag keeps one listener per button however often the hook is made again.
template <class Owner>
void hookTap(platform::Clip* button, const char* tag, Owner* owner, void (Owner::*handler)(), bool on) {
  if (button == nullptr) return;
  if (!on) {
    button->removeTouch(platform::TouchType::Tap, tag);
    return;
  }
  button->addTouch(platform::TouchType::Tap, tag,
                   [self = platform::Handle<Owner>(owner), handler](const platform::TouchEvent&) {
                     if (Owner* o = self.get()) (o->*handler)();
                   });
}

}  // namespace game
