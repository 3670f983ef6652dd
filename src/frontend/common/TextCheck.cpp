// Measuring the shown texts at start.
#include "frontend/common/TextCheck.h"

#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "frontend/common/FontSet.h"
#include "frontend/common/TextLayout.h"

namespace frontend {
namespace {

// The longest text laid out to be measured.
constexpr size_t kMaxCheckedBytes = 4096;

}  // namespace

void checkShownTexts(const std::vector<platform::ShownText>& texts) {
  // The fonts are opened once, for the first check of the process; texts already found to fit (by
  // their text and box) are not laid out again, so a process that starts many games pays once.
  static FontSet* fonts = nullptr;
  static std::set<size_t> fitting;
  const Measure measure = [](std::string_view text, double size) { return fonts->measure(text, size); };
  for (const platform::ShownText& shown : texts) {
    std::ostringstream id;
    id << shown.box.size << ' ' << shown.box.w << ' ' << shown.box.h << ' ' << shown.text;
    const size_t key = std::hash<std::string>{}(id.str());
    if (fitting.contains(key)) continue;
    // Far more than any box holds (the painter lays out no more of a text): refused unmeasured.
    if (shown.text.size() > kMaxCheckedBytes) {
      throw platform::AssetError(shown.where +
                                 ": does not fit its box: " + std::to_string(shown.text.size()) +
                                 " bytes, where no box holds " + std::to_string(kMaxCheckedBytes));
    }
    if (fonts == nullptr) fonts = new FontSet();  // kept for the process, as the painter's fonts are
    const TextLayout layout =
        layoutText(shown.text, shown.box.size, shown.box.w, shown.box.h, false, measure);
    const double height = layout.top + static_cast<double>(layout.lines.size()) * layout.lineHeight;
    if (height > shown.box.h + 1e-9) {
      std::ostringstream what;
      what << shown.where << ": does not fit its box: " << layout.lines.size() << " lines take " << height
           << " of the box's " << shown.box.h << " stage units";
      throw platform::AssetError(what.str());
    }
    fitting.insert(key);
  }
}

}  // namespace frontend
