// The scriptable video-advert service.
#include "frontend/headless/HeadlessVideo.h"

#include <stdexcept>

#include "platform/Stage.h"

namespace frontend {

namespace {

// The mode as the dump writes it.
const char* modeName(VideoMode mode) {
  switch (mode) {
    case VideoMode::Available:
      return "available";
    case VideoMode::None:
      return "none";
    case VideoMode::FailToStart:
      return "fail";
  }
  return "?";
}

}  // namespace

void HeadlessVideo::setMode(VideoMode mode) {
  if (mode == VideoMode::FailToStart) {
    if (!started_) mode_ = mode;  // a service already running cannot fail to start any more
    return;
  }
  if (mode_ == VideoMode::FailToStart) return;  // a service that failed stays without videos
  mode_ = mode;
}

void HeadlessVideo::start(const std::vector<std::string>& appIds) {
  ++startCalls_;
  appIds_ = appIds;
  if (mode_ == VideoMode::FailToStart) throw std::runtime_error("video service: start failed");
  started_ = true;
  if (stage_) stage_->post([stage = stage_] { stage->raise(platform::AppEvent::VideoPlayable); });
}

bool HeadlessVideo::isAvailable() {
  ++queries_;
  return started_ && mode_ == VideoMode::Available;
}

void HeadlessVideo::showIncentivised() {
  ++plays_;
  if (!started_ || mode_ != VideoMode::Available) return;  // nothing plays, nothing is reported
  showing_ = true;
  if (stage_) stage_->post([stage = stage_] { stage->raise(platform::AppEvent::VideoStarted); });
}

void HeadlessVideo::finish() {
  ++finishes_;
  showing_ = false;
  if (stage_) stage_->raise(platform::AppEvent::VideoFinished);
}

nlohmann::json HeadlessVideo::ledger() const {
  return {{"mode", modeName(mode_)}, {"started", started_}, {"startCalls", startCalls_},
          {"queries", queries_},     {"plays", plays_},     {"finishes", finishes_},
          {"showing", showing_}};
}

}  // namespace frontend
