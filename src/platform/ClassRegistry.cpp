// The binding of asset symbols to the game classes that run them, and the check of their wiring.
#include "platform/ClassRegistry.h"

#include <charconv>

namespace platform {

// Binding a symbol that is already bound replaces both its factory and its wiring.
void ClassRegistry::bind(std::string symbol, Factory factory, Wiring wiring) {
  bindings_[std::move(symbol)] = Binding{std::move(factory), std::move(wiring)};
}

bool ClassRegistry::bound(std::string_view symbol) const {
  return bindings_.find(symbol) != bindings_.end();
}

// Never returns null: an unbound symbol, or a factory that gives back null, falls through to a
// plain Clip.
std::unique_ptr<Clip> ClassRegistry::make(std::string_view symbol) const {
  auto it = bindings_.find(symbol);
  if (it != bindings_.end()) {
    if (std::unique_ptr<Clip> clip = it->second.factory()) return clip;
  }
  return std::make_unique<Clip>();
}

namespace {

// The frame a wiring entry names: a number, or a label of the symbol; 0 when neither.
int wiredFrame(const Symbol& symbol, const std::string& frame) {
  int number = 0;
  const char* end = frame.data() + frame.size();
  auto [ptr, ec] = std::from_chars(frame.data(), end, number);
  // Only text that is a number to its last character counts as one, so "12" in a symbol of 10
  // frames gives 0 without trying the labels, while "2nd" stops after the 2 and is looked up as a
  // label.
  if (ec == std::errc() && ptr == end) return number >= 1 && number <= symbol.frames ? number : 0;
  return symbol.frameOf(frame);
}

}  // namespace

// Gathers every fault instead of stopping at the first; an empty result means the wiring matches
// the library.
std::vector<std::string> ClassRegistry::check(const AssetLibrary& assets) const {
  std::vector<std::string> faults;
  for (const auto& [name, binding] : bindings_) {
    const std::string who = "class bound to " + name;
    if (assets.find(name) == nullptr) {
      // Without its symbol nothing else in the binding can be checked, so it yields this one
      // fault.
      faults.push_back(who + ": the library has no symbol " + name);
      continue;
    }
    // name is captured by an init-capture: clang 14 (the fuzz build) cannot capture a structured binding.
    auto container = [&, &name = name](const std::string& in) -> const Symbol* {
      // An empty container name means the bound symbol itself. For an unknown one the fault is
      // recorded here, so callers just skip on null.
      const Symbol* symbol = assets.find(in.empty() ? name : in);
      if (symbol == nullptr) faults.push_back(who + ": the library has no symbol " + in);
      return symbol;
    };
    for (const Wiring::Label& need : binding.wiring.labels) {
      const Symbol* symbol = container(need.in);
      if (symbol != nullptr && symbol->frameOf(need.label) == 0)
        faults.push_back(who + ": symbol " + symbol->name + " has no label \"" + need.label + "\"");
    }
    for (const Wiring::Instance& need : binding.wiring.instances) {
      const Symbol* symbol = container(need.in);
      if (symbol == nullptr) continue;
      const int frame = wiredFrame(*symbol, need.frame);
      if (frame == 0) {
        faults.push_back(who + ": symbol " + symbol->name + " has no frame \"" + need.frame + "\"");
        continue;
      }
      bool placed = false;
      for (const Placement& p : symbol->placements) {
        // One placement must match both name and frame: an instance placed on frames 1-4 does not
        // meet a need for frame 5.
        if (p.name == need.name && p.frames.contains(frame)) placed = true;
      }
      if (!placed)
        faults.push_back(who + ": symbol " + symbol->name + " places no instance \"" + need.name +
                         "\" on frame " + need.frame);
    }
    if (binding.wiring.rule) {
      // The dereference relies on the missing-symbol check at the top of the loop.
      for (const std::string& fault : binding.wiring.rule(*assets.find(name)))
        faults.push_back(who + ": " + fault);
    }
  }
  return faults;
}

// Joins all the faults into a single AssetError, one to a line, and returns quietly when there are
// none.
void ClassRegistry::verify(const AssetLibrary& assets) const {
  std::vector<std::string> faults = check(assets);
  if (faults.empty()) return;
  std::string message = assets.source() + ": the game's classes do not match the library:";
  for (const std::string& fault : faults) message += "\n  " + fault;
  throw AssetError(message);
}

}  // namespace platform
