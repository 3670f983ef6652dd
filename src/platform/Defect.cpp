// Defect reporting: one replaceable handler, by default a line on standard error.
#include "platform/Defect.h"

#include <cstdio>

namespace platform {

namespace {

// The handler in force; empty means the default.
DefectHandler& handler() {
  static DefectHandler installed;
  return installed;
}

}  // namespace

void reportDefect(const std::string& message) {
  if (handler()) {
    handler()(message);
    return;
  }
  std::fprintf(stderr, "defect: %s\n", message.c_str());
}

DefectHandler setDefectHandler(DefectHandler next) {
  DefectHandler previous = std::move(handler());
  handler() = std::move(next);
  return previous;
}

}  // namespace platform
