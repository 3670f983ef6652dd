// The web view's placeholder panel.
#include "frontend/common/WebPanel.h"

#include <algorithm>

namespace frontend {

// The query and fragment are cut first, so a slash inside them is never taken for a path
// separator: "a/ad7.html?u=/b" gives "ad7.html". A path ending in a slash leaves no name, so the
// whole path is returned instead.
std::string WebPanel::pageName(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? path : name;
}

void WebPanel::draw(const platform::Rect& viewport, const std::string& url, State state,
                    std::vector<platform::DrawOp>& out) {
  platform::DrawOp box;
  box.rect = viewport;
  box.fill = 0xFFDDE6F0;
  box.stroke = 0xFF5A6E8C;
  out.push_back(box);
  platform::DrawOp text;
  text.kind = platform::DrawOp::Kind::Text;
  text.rect = viewport;
  text.fill = 0xFF23324A;
  text.align = "center";
  text.middle = true;
  // A quarter of the panel's height, held between 10 and 28: a height of 80 gives 20.
  text.size = std::clamp(viewport.h / 4, 10.0, 28.0);
  const char* note = state == State::Failed    ? "（読み込み失敗）"
                     : state == State::Loading ? "（読み込み中）"
                                               : "";
  text.text = "Web: " + pageName(url) + note;
  out.push_back(std::move(text));
}

}  // namespace frontend
