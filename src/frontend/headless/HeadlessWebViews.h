// The headless web-view service: views that load nothing, record every call and let a test raise
// each of their events.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Render.h"
#include "platform/Services.h"

namespace platform {
class Stage;
}

namespace frontend {

// What one view has been asked and told, kept after the view is gone.
struct WebViewRecord {
  int id = 0;       // 1 for the first view of the run
  std::string url;  // the page shown (last load, or the last navigation allowed)
  std::optional<platform::Rect> viewport;
  int loads = 0;
  int reloads = 0;
  bool disposed = false;                 // dispose() called (or the view destroyed)
  bool loaded = false;                   // a load-complete has been delivered
  bool failed = false;                   // an error has been delivered (until a later load completes)
  std::vector<std::string> navigations;  // page-started navigations the program allowed
  std::vector<std::string> cancelled;    // page-started navigations the program cancelled
  platform::WebView::Events events;      // as last set; cleared when disposed
  int generation = 0;                    // bumped by every load, reload and navigation
};

// Owns every view's record and one ordered log of all calls and events of all views. What a load
// does by itself is a policy: complete (the default), fail (the --offline flag), or nothing (the test
// raises the events). Automatic results arrive on the main loop (Stage::post), never inside the
// call that started the load. The program's own load and reload never raise location-changing; only
// linkTapped() does, as a link tapped inside the page.
class HeadlessWebViews : public platform::WebViews {
 public:
  enum class LoadPolicy { Complete, Fail, Manual };

  // A service with no views yet.
  explicit HeadlessWebViews(LoadPolicy policy = LoadPolicy::Complete);
  // Views still held by the game go inert.
  ~HeadlessWebViews() override;
  // Automatic load results go to this stage.
  void attach(platform::Stage& stage) { stage_ = &stage; }
  // What later loads do by themselves.
  void setPolicy(LoadPolicy policy) { policy_ = policy; }

  // A new view, recorded.
  std::unique_ptr<platform::WebView> create() override;

  // --- the ledger ---
  int count() const { return static_cast<int>(views_.size()); }
  // The record of view id (1-based); nullptr when there is none.
  WebViewRecord* view(int id);
  // The same, read only.
  const WebViewRecord* view(int id) const;
  // The newest view not disposed, or nullptr.
  WebViewRecord* lastLive();
  // Views not disposed.
  int liveCount() const;
  // Every call and event in order: "1 create", "1 events", "1 viewport 0,860,640,100", "1 load URL",
  // "1 reload", "1 dispose", "1 error", "1 complete", "1 link URL" then "1 navigate URL" or "1 cancel URL".
  const std::vector<std::string>& log() const { return log_; }
  // Every view's record as JSON.
  nlohmann::json ledger() const;
  // Appends the placeholder panels of the live views, oldest first, for screenshots.
  void draw(std::vector<platform::DrawOp>& out) const;

  // --- events a test raises; each does nothing (and returns false) once the view is disposed ---
  bool raiseError(int id);
  // Delivers a load completion.
  bool raiseLoadComplete(int id);
  // A link tapped inside the page: asks the program (location-changing); when it allows the
  // navigation, the view shows that page, which then loads by the policy. Returns true when allowed.
  bool linkTapped(int id, const std::string& url);

 private:
  class View;
  friend class View;
  // Logs an entry for view id.
  void note(int id, const std::string& what);
  // Applies the load policy to the view's current load.
  void settle(int id);

  LoadPolicy policy_;
  platform::Stage* stage_ = nullptr;
  std::vector<std::unique_ptr<WebViewRecord>> views_;
  std::vector<std::string> log_;
  // Read by views and posted work that outlive the service.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace frontend
