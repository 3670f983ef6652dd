// The simulated video advert: start, play, countdown, finish.
#include "frontend/desktop/DesktopVideo.h"

#include <stdexcept>

#include "platform/Stage.h"

namespace frontend {

void DesktopVideo::start(const std::vector<std::string>&) {
  if (failToStart_) throw std::runtime_error("video service failed to start (--video fail)");
  started_ = true;
  // Posted rather than raised here, so the game's handler does not run inside its own call to
  // start.
  if (stage_) stage_->post([stage = stage_] { stage->raise(platform::AppEvent::VideoPlayable); });
}

void DesktopVideo::showIncentivised() {
  // A request before start or during a play is dropped without a report, so a running countdown is
  // not restarted.
  if (!isAvailable()) return;
  showing_ = true;
  startedMs_ = clock_.runMs();
  if (stage_) stage_->post([stage = stage_] { stage->raise(platform::AppEvent::VideoStarted); });
}

void DesktopVideo::update() {
  if (!showing_ || clock_.runMs() - startedMs_ < kLengthMs) return;
  // Cleared before the report, so a handler of it already finds a video available and may show the
  // next one.
  showing_ = false;
  if (stage_) stage_->raise(platform::AppEvent::VideoFinished);
}

void DesktopVideo::draw(const platform::Rect& visible, std::vector<platform::DrawOp>& out) const {
  if (!showing_) return;
  platform::DrawOp back;
  back.rect = visible;
  back.fill = 0xFF101018;
  out.push_back(back);
  // Rounds up to whole seconds: 4001 ms left reads 5, 4000 reads 4, and 0 appears only once the
  // time is up.
  const int64_t left = (kLengthMs - (clock_.runMs() - startedMs_) + 999) / 1000;
  platform::DrawOp text;
  text.kind = platform::DrawOp::Kind::Text;
  text.rect = visible;
  text.fill = 0xFFF0F0F0;
  text.align = "center";
  text.middle = true;
  text.size = 40;
  text.text = "動画広告（見本）\nあと " + std::to_string(left < 0 ? 0 : left) + " 秒";
  out.push_back(std::move(text));
}

}  // namespace frontend
