// The headless video-advert service: a script or test chooses whether videos are available and when
// one finishes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "frontend/common/DeviceOptions.h"
#include "platform/Services.h"

namespace platform {
class Stage;
}

namespace frontend {

// Owns the service's state and its ledger (starts, queries, plays, finishes). A play reports "ad
// started" on the main loop; "ad finished" comes only from finish().
class HeadlessVideo : public platform::VideoAds {
 public:
  // A service in a mode, not started.
  explicit HeadlessVideo(VideoMode mode = VideoMode::Available) : mode_(mode) {}
  // Reports go to this stage.
  void attach(platform::Stage& stage) { stage_ = &stage; }
  // Available or None; FailToStart only before the service has started (one that failed stays
  // without videos).
  void setMode(VideoMode mode);
  // The mode now.
  VideoMode mode() const { return mode_; }

  // Records the start; throws in FailToStart.
  void start(const std::vector<std::string>& appIds) override;
  // Counts the query; true when started and Available.
  bool isAvailable() override;
  // Counts the play; when a video is available it shows and "ad started" follows.
  void showIncentivised() override;

  // Reports "ad finished" to the game now, whether a play is running or not.
  void finish();

  // --- the ledger ---
  bool started() const { return started_; }
  // The identifiers of the last start call.
  const std::vector<std::string>& appIds() const { return appIds_; }
  // Start calls, failed ones included.
  int startCalls() const { return startCalls_; }
  // Availability queries.
  int queries() const { return queries_; }
  int plays() const { return plays_; }  // incentivised plays asked for
  int finishes() const { return finishes_; }
  bool showing() const { return showing_; }  // a play is running (started, not finished)
  nlohmann::json ledger() const;

 private:
  VideoMode mode_;
  platform::Stage* stage_ = nullptr;
  bool started_ = false;
  bool showing_ = false;
  std::vector<std::string> appIds_;
  int startCalls_ = 0, queries_ = 0, plays_ = 0, finishes_ = 0;
};

}  // namespace frontend
