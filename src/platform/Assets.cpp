// The asset library's symbols: their looks and labels by frame, and the library's look-ups. Reading
// the files is in AssetReader.cpp, the cross checks in AssetChecks.cpp, frame sets in FrameSet.cpp.
#include "platform/Assets.h"

#include "platform/AssetFormat.h"

namespace platform {

// The first look whose frames hold the frame, else the default.
const Look& Symbol::lookAt(int frame) const {
  for (const auto& [frames, look] : frameLooks) {
    if (frames.contains(frame)) return look;
  }
  return look;
}

// The label on the frame or the nearest labelled frame before it.
std::string Symbol::labelAt(int frame) const {
  const std::string* best = nullptr;
  int bestFrame = 0;
  for (const auto& [name, at] : labels) {
    if (at <= frame && at > bestFrame) {
      best = &name;
      bestFrame = at;
    }
  }
  return best ? *best : std::string();
}

// Adds the symbol, replacing one of the same name.
void AssetLibrary::add(Symbol symbol) {
  std::string name = symbol.name;
  symbols_[std::move(name)] = std::move(symbol);
}

// The symbol of that name; throws AssetError naming the library when it has none.
const Symbol& AssetLibrary::get(std::string_view name) const {
  const Symbol* symbol = find(name);
  if (!symbol) throw AssetError(source_ + ": no symbol " + assets::quote(name));
  return *symbol;
}

}  // namespace platform
