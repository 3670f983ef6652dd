// Placeholder web panels: drawing, loading on the next frame and links on click.
#include "frontend/desktop/DesktopWebViews.h"

#include "frontend/common/WebPanel.h"
#include "platform/Stage.h"

namespace frontend {

namespace {

// The address a link on a page leads to: a page beside it on the same host.
std::string linkFrom(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  size_t slash = path.rfind('/');
  // When the last slash belongs to the double slash before the host, there is no path to cut;
  // cutting there would lose the host, so the page is appended to it.
  if (slash == std::string::npos || slash < path.find("//") + 2) return path + "/link.html";
  return path.substr(0, slash) + "/link.html";
}

}  // namespace

// A view handed to the game: calls update its panel.
class DesktopWebViews::View : public platform::WebView {
 public:
  // The panel is shared with the owner's list, but the owner is a plain reference: load and reload
  // on a live view need it to exist, while dispose touches the panel alone.
  View(DesktopWebViews& owner, std::shared_ptr<Panel> panel) : owner_(owner), panel_(std::move(panel)) {}
  ~View() override { dispose(); }
  void setEvents(Events events) override {
    if (!panel_->disposed) panel_->events = std::move(events);
  }
  void setViewport(platform::Rect r) override {
    if (!panel_->disposed) panel_->viewport = r;
  }
  void load(const std::string& url) override {
    if (panel_->disposed) return;
    panel_->url = url;
    owner_.settle(panel_);
  }
  void reload() override {
    if (!panel_->disposed) owner_.settle(panel_);
  }
  void dispose() override {
    // Only marks the panel, which stays in the owner's list until the next create; clearing the
    // events also frees what the handlers captured.
    panel_->disposed = true;
    panel_->events = {};
  }
  bool disposed() const override { return panel_->disposed; }

 private:
  DesktopWebViews& owner_;
  std::shared_ptr<Panel> panel_;
};

DesktopWebViews::~DesktopWebViews() {
  for (auto& p : panels_) p->events = {};
}

std::unique_ptr<platform::WebView> DesktopWebViews::create() {
  std::erase_if(panels_, [](const auto& p) { return p->disposed; });
  auto panel = std::make_shared<Panel>();
  panels_.push_back(panel);
  return std::make_unique<View>(*this, panel);
}

void DesktopWebViews::settle(const std::shared_ptr<Panel>& panel) {
  panel->loaded = false;
  panel->failed = false;
  // Makes earlier loads stale: if a second load raises this from 1 to 2 before the first has
  // settled, the first callback still holds 1 and returns without reporting.
  const int generation = ++panel->generation;
  if (!stage_) return;
  std::weak_ptr<Panel> weak = panel;
  stage_->post([weak, generation, offline = offline_] {
    std::shared_ptr<Panel> p = weak.lock();
    if (!p || p->disposed || p->generation != generation) return;
    if (offline) {
      p->failed = true;
      // Called through a copy, because the handler may dispose its view, which clears the events
      // and would destroy the function while it runs.
      std::function<void()> handler = p->events.error;
      if (handler) handler();
    } else {
      p->loaded = true;
      std::function<void()> handler = p->events.loadComplete;
      if (handler) handler();
    }
  });
}

void DesktopWebViews::draw(std::vector<platform::DrawOp>& out) const {
  for (const auto& p : panels_) {
    if (p->disposed || !p->viewport) continue;
    WebPanel::draw(*p->viewport, p->url,
                   p->failed   ? WebPanel::State::Failed
                   : p->loaded ? WebPanel::State::Loaded
                               : WebPanel::State::Loading,
                   out);
  }
}

bool DesktopWebViews::click(platform::Point point) {
  // Newest first, the reverse of the drawing order, so where panels overlap the one on top takes
  // the click.
  for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
    // An own reference keeps the panel alive if the handler disposes this view and creates
    // another, which removes the panel from the list.
    std::shared_ptr<Panel> p = *it;
    if (p->disposed || !p->viewport || !p->viewport->contains(point)) continue;
    if (!p->loaded) return true;  // nothing to tap on yet
    const std::string link = linkFrom(p->url);
    std::function<bool(const std::string&)> handler = p->events.locationChanging;
    const bool allowed = handler ? handler(link) : true;
    if (allowed && !p->disposed) {
      p->url = link;
      settle(p);
    }
    // A refused navigation still uses up the click.
    return true;
  }
  return false;
}

}  // namespace frontend
