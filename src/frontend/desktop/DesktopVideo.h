// The desktop's video-advert stand-in: a few seconds of full-screen placeholder with a countdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Render.h"
#include "platform/Services.h"

namespace platform {
class Stage;
}

namespace frontend {

// Owns the simulated service: started (or failing to start with --video fail), one play at a time,
// reporting started at once and finished when the countdown ends.
class DesktopVideo : public platform::VideoAds {
 public:
  static constexpr int64_t kLengthMs = 5000;

  // A service on the app clock; failToStart makes start() throw (--video fail).
  DesktopVideo(const platform::Clock& clock, bool failToStart) : clock_(clock), failToStart_(failToStart) {}
  // Reports go to this stage.
  void attach(platform::Stage& stage) { stage_ = &stage; }

  // Starts the service, or throws when it is to fail.
  void start(const std::vector<std::string>& appIds) override;
  // A video is available once started, while none is showing.
  bool isAvailable() override { return started_ && !showing_; }
  // Starts the placeholder and reports "ad started".
  void showIncentivised() override;

  // Ends the play once its time is up (called every frame).
  void update();
  // True while the placeholder covers the screen.
  bool showing() const { return showing_; }
  // The full-screen placeholder over the visible area (a stage rectangle), while a play shows.
  void draw(const platform::Rect& visible, std::vector<platform::DrawOp>& out) const;

 private:
  const platform::Clock& clock_;
  bool failToStart_;
  platform::Stage* stage_ = nullptr;
  bool started_ = false;
  bool showing_ = false;
  int64_t startedMs_ = 0;
};

}  // namespace frontend
