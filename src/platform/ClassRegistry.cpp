// The binding of asset symbols to the game classes that run them.
#include "platform/ClassRegistry.h"

namespace platform {

void ClassRegistry::bind(std::string symbol, Factory factory) {
  factories_[std::move(symbol)] = std::move(factory);
}

bool ClassRegistry::bound(std::string_view symbol) const {
  return factories_.find(symbol) != factories_.end();
}

std::unique_ptr<Clip> ClassRegistry::make(std::string_view symbol) const {
  auto it = factories_.find(symbol);
  if (it != factories_.end()) {
    if (std::unique_ptr<Clip> clip = it->second()) return clip;
  }
  return std::make_unique<Clip>();
}

}  // namespace platform
