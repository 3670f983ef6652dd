// The recording web-view service of the headless front end.
#include "frontend/headless/HeadlessWebViews.h"

#include <sstream>

#include "frontend/common/WebPanel.h"
#include "platform/Stage.h"

namespace frontend {

namespace {

// A number as the log writes it: whole numbers without a decimal point.
std::string num(double v) {
  // Default stream formatting keeps six significant digits: 860 gives "860", 0.5 gives "0.5", and
  // 1234567 would give "1.23457e+06".
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

// A view handed to the game; every call lands in its record and in the shared log.
class HeadlessWebViews::View : public platform::WebView {
 public:
  // Takes a share of the owner's alive flag, so the view can still test it after the service is
  // destroyed and owner_ dangles.
  View(HeadlessWebViews& owner, int id) : owner_(&owner), alive_(owner.alive_), id_(id) {}
  // Does nothing after an explicit dispose(), so the log holds one "dispose" per view.
  ~View() override { dispose(); }

  void setEvents(Events events) override {
    if (!usable()) return;
    record().events = std::move(events);
    owner_->note(id_, "events");
  }
  void setViewport(platform::Rect r) override {
    if (!usable()) return;
    record().viewport = r;
    owner_->note(id_, "viewport " + num(r.x) + "," + num(r.y) + "," + num(r.w) + "," + num(r.h));
  }
  void load(const std::string& url) override {
    if (!usable()) return;
    WebViewRecord& rec = record();
    rec.url = url;
    ++rec.loads;
    // Must come before settle(), which captures the new number; results still pending from earlier
    // loads then no longer match.
    ++rec.generation;
    owner_->note(id_, "load " + url);
    owner_->settle(id_);
  }
  void reload() override {
    if (!usable()) return;
    WebViewRecord& rec = record();
    ++rec.reloads;
    ++rec.generation;
    owner_->note(id_, "reload");
    owner_->settle(id_);
  }
  void dispose() override {
    if (!usable()) return;
    WebViewRecord& rec = record();
    rec.disposed = true;
    rec.events = {};  // the game's handlers may point at clips that are going away
    owner_->note(id_, "dispose");
  }
  // The flag is tested first because owner_ may be followed only while the service lives.
  bool disposed() const override { return !*alive_ || owner_->view(id_)->disposed; }

 private:
  bool usable() const { return *alive_ && !owner_->view(id_)->disposed; }
  // Call only after usable() has returned true.
  WebViewRecord& record() { return *owner_->view(id_); }

  HeadlessWebViews* owner_;
  std::shared_ptr<bool> alive_;
  int id_;
};

HeadlessWebViews::HeadlessWebViews(LoadPolicy policy) : policy_(policy) {}

HeadlessWebViews::~HeadlessWebViews() {
  *alive_ = false;
}

std::unique_ptr<platform::WebView> HeadlessWebViews::create() {
  auto rec = std::make_unique<WebViewRecord>();
  // Records are never removed, so ids stay dense and id 3 is always at index 2.
  rec->id = static_cast<int>(views_.size()) + 1;
  views_.push_back(std::move(rec));
  int id = views_.back()->id;
  note(id, "create");
  return std::make_unique<View>(*this, id);
}

WebViewRecord* HeadlessWebViews::view(int id) {
  return id >= 1 && id <= count() ? views_[id - 1].get() : nullptr;
}

const WebViewRecord* HeadlessWebViews::view(int id) const {
  return id >= 1 && id <= count() ? views_[id - 1].get() : nullptr;
}

WebViewRecord* HeadlessWebViews::lastLive() {
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    if (!(*it)->disposed) return it->get();
  }
  return nullptr;
}

int HeadlessWebViews::liveCount() const {
  int n = 0;
  for (const auto& v : views_) n += !v->disposed;
  return n;
}

void HeadlessWebViews::note(int id, const std::string& what) {
  log_.push_back(std::to_string(id) + " " + what);
}

void HeadlessWebViews::settle(int id) {
  // The policy is read here, when the load starts, so a later setPolicy() does not change a result
  // already posted. Without a stage no automatic result comes under any policy.
  if (policy_ == LoadPolicy::Manual || !stage_) return;
  const bool fail = policy_ == LoadPolicy::Fail;
  // If a load makes this 1 and a reload makes it 2 before the main loop runs, the first posted
  // result finds 2 instead of 1 and is dropped; only the second is delivered.
  const int generation = view(id)->generation;
  std::shared_ptr<bool> alive = alive_;
  // The result arrives on the main loop; a later load, a navigation or a dispose makes it moot.
  stage_->post([this, alive, id, generation, fail] {
    // Must precede any use of this, since the posted work can outlive the service.
    if (!*alive) return;
    WebViewRecord* rec = view(id);
    if (!rec || rec->disposed || rec->generation != generation) return;
    if (fail) {
      raiseError(id);
    } else {
      raiseLoadComplete(id);
    }
  });
}

bool HeadlessWebViews::raiseError(int id) {
  WebViewRecord* rec = view(id);
  if (!rec || rec->disposed) return false;
  rec->failed = true;
  note(id, "error");
  std::function<void()> handler = rec->events.error;  // the handler may dispose the view
  if (handler) handler();
  return true;
}

bool HeadlessWebViews::raiseLoadComplete(int id) {
  WebViewRecord* rec = view(id);
  if (!rec || rec->disposed) return false;
  rec->loaded = true;
  rec->failed = false;
  note(id, "complete");
  // Called through a copy because dispose() clears the record's events, which would destroy the
  // function while it runs.
  std::function<void()> handler = rec->events.loadComplete;
  if (handler) handler();
  return true;
}

bool HeadlessWebViews::linkTapped(int id, const std::string& url) {
  WebViewRecord* rec = view(id);
  if (!rec || rec->disposed) return false;
  note(id, "link " + url);
  std::function<bool(const std::string&)> handler = rec->events.locationChanging;
  // With no handler set, the navigation is allowed.
  bool allowed = handler ? handler(url) : true;
  note(id, (allowed ? "navigate " : "cancel ") + url);
  if (!allowed) {
    // A cancelled link leaves url and generation alone, so a load still pending can complete.
    rec->cancelled.push_back(url);
    return false;
  }
  // The handler may have disposed the view; the answer still counts as allowed, but no navigation
  // is recorded. rec stays valid even if the handler creates views, because the vector holds
  // pointers to the records.
  if (rec->disposed) return true;
  rec->navigations.push_back(url);
  rec->url = url;
  ++rec->generation;
  settle(id);
  return true;
}

void HeadlessWebViews::draw(std::vector<platform::DrawOp>& out) const {
  for (const auto& v : views_) {
    if (v->disposed || !v->viewport) continue;
    // Failed is tested first, as an error after a completed load leaves loaded set.
    WebPanel::draw(*v->viewport, v->url,
                   v->failed   ? WebPanel::State::Failed
                   : v->loaded ? WebPanel::State::Loaded
                               : WebPanel::State::Loading,
                   out);
  }
}

nlohmann::json HeadlessWebViews::ledger() const {
  nlohmann::json views = nlohmann::json::array();
  for (const auto& v : views_) {
    // Stays null until setViewport() is called, then becomes the array x, y, w, h.
    nlohmann::json viewport = nullptr;
    if (v->viewport) viewport = {v->viewport->x, v->viewport->y, v->viewport->w, v->viewport->h};
    views.push_back({{"id", v->id},
                     {"url", v->url},
                     {"viewport", viewport},
                     {"loads", v->loads},
                     {"reloads", v->reloads},
                     {"loaded", v->loaded},
                     {"disposed", v->disposed},
                     {"navigations", v->navigations},
                     {"cancelled", v->cancelled}});
  }
  // Disposed views stay in "views", so "live" can be smaller than its length.
  return {{"views", views}, {"live", liveCount()}};
}

}  // namespace frontend
