// The name entry: the heroine's two name fields, their send button and the warning, as the opening
// and the settings panel's rename page both show them.
#pragma once

#include <string>

#include "platform/Clip.h"

namespace game {

// What a host places on its name-entry frame: fnameText and mnameText (each holding an input field
// named like itself), the send button sendBtn (a press button) and the warning clip arat (its frame 2
// shows the warning, whose text goes in its field "msg").
inline constexpr const char* kNameEntryInstances[] = {"fnameText", "mnameText", "sendBtn", "arat"};

// Fills the two fields: the stored names, or the configured default names while no family name is
// stored; both are held to the name rules, and typing into either stops at kMaxNameChars. fname and
// mname become the names shown.
void showNameFields(platform::Clip& host, std::string& fname, std::string& mname);

// The send tap: presses sendBtn, then takes both fields under the name rules. When both hold a name,
// writes store keys fname and mname with one flush, sets fname and mname and returns true. Otherwise
// shows the warning, stores nothing, leaves fname and mname as they were and returns false.
bool sendNames(platform::Clip& host, std::string& fname, std::string& mname);

}  // namespace game
