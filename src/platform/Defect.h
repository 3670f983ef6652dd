// Defect reporting for the runtime.
//
// A defect is a programming mistake in game code that the runtime can detect (a move to a label the
// clip lacks, a tree edit refused mid-walk, ...). A release build carries on past it; tests install a
// handler that fails the test. Nothing here is shown to the player.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Reports a defect: calls the installed handler (default: one line on standard error).
void reportDefect(const std::string& message);

// Replaces the handler; returns the previous one. Tests install one that records.
using DefectHandler = std::function<void(const std::string&)>;
DefectHandler setDefectHandler(DefectHandler handler);

}  // namespace platform
