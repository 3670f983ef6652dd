// Binds asset symbols to the C++ classes that run them.
//
// A symbol with no binding is created as a plain Clip (it still plays, places children and shows its
// look). A family of like symbols binds one class, each member with its own row of constants.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Clip.h"

namespace platform {

class ClassRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Clip>()>;

  void bind(std::string symbol, Factory factory);
  template <class T>
  void bind(std::string symbol) {
    bind(std::move(symbol), [] { return std::make_unique<T>(); });
  }
  bool bound(std::string_view symbol) const;
  // A new instance for the symbol: its bound class, or a plain Clip.
  std::unique_ptr<Clip> make(std::string_view symbol) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace platform
