// Binds asset symbols to the C++ classes that run them.
//
// A symbol with no binding is created as a plain Clip (it still plays, places children and shows its
// look). A family of like symbols binds one class, each member with its own row of constants.
//
// A binding also says what its class relies on in the library (its wiring): the labels its code
// moves to, and the instances it reaches on given frames, of its own symbol or of another (a screen
// using AppRoot's buttons). check() holds every binding against the loaded library at start-up, so a
// misspelt symbol, a missing label or an instance placed on the wrong frames stops the game before
// anything runs, with a message naming them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"
#include "platform/Clip.h"

namespace platform {

// What a class's code relies on in the asset library.
struct Wiring {
  // An instance the code reaches by name on a frame of a container.
  struct Instance {
    std::string frame;  // a label of the container, or a frame number written as text ("2")
    std::string name;   // the instance name
    std::string in;     // the container's symbol; empty: the bound symbol itself
  };
  // A label the code moves a clip to.
  struct Label {
    std::string label;
    std::string in;  // the symbol that must have it; empty: the bound symbol itself
  };
  std::vector<Label> labels;
  std::vector<Instance> instances;
  // What labels and instances cannot say: a rule of the bound symbol's timeline that the code takes
  // from data (a page list that must fill the frames between two labels). Returns one message per
  // fault, none when the symbol keeps it. Runs only when the library holds the bound symbol.
  std::function<std::vector<std::string>(const Symbol& symbol)> rule = nullptr;
};

class ClassRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Clip>()>;

  void bind(std::string symbol, Factory factory, Wiring wiring = {});
  template <class T>
  void bind(std::string symbol, Wiring wiring = {}) {
    bind(
        std::move(symbol), [] { return std::make_unique<T>(); }, std::move(wiring));
  }
  bool bound(std::string_view symbol) const;
  // A symbol whose timeline the game builds from its own records (a family of scenes written as data),
  // handed to the asset library when it loads, so the library's files need not repeat it.
  void generate(Symbol symbol);
  // The generated symbols, in the order given.
  const std::vector<Symbol>& generated() const { return generated_; }
  // A new instance for the symbol: its bound class, or a plain Clip.
  std::unique_ptr<Clip> make(std::string_view symbol) const;

  // Every fault of the bindings against a library, one message each: a bound symbol the library
  // lacks, a label missing from its symbol, an instance not placed on the frame named.
  std::vector<std::string> check(const AssetLibrary& assets) const;
  // Throws AssetError listing every fault of check(), naming the library's source.
  void verify(const AssetLibrary& assets) const;

 private:
  struct Binding {
    Factory factory;
    Wiring wiring;
  };
  std::map<std::string, Binding, std::less<>> bindings_;
  std::vector<Symbol> generated_;
};

}  // namespace platform
