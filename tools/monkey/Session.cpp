// The session: launches, lines through the script player, defects.
#include "monkey/Session.h"

#include <exception>
#include <sstream>

#include "app/KitchenCarGame.h"
#include "frontend/headless/ScriptPlayer.h"

namespace monkey {

Session::Session(const Device& device, std::string folder)
    : device_(device), folder_(std::move(folder)), savePath_(folder_ + "/save.sqlite") {
  // The handler captures this and only queues messages; takeDefect later turns the queue into a
  // failure.
  previous_ = platform::setDefectHandler([this](const std::string& m) { defects_.push_back(m); });
}

Session::~Session() {
  // The game goes first, so a defect reported during its teardown still finds this session's
  // handler and a live defects_.
  app_.reset();
  platform::setDefectHandler(std::move(previous_));
}

std::optional<Failure> Session::start() {
  return launch();
}

std::optional<Failure> Session::launch() {
  // The clock goes away with the app, so its time is banked first: after launches of 5000 and 3000
  // ms, playedMs gives 8000.
  if (app_) earlierMs_ += app_->clock().runMs();
  app_.reset();
  frontend::DeviceOptions options = device_.options(savePath_);
  options.shotsDir = folder_ + "/shots";
  try {
    // If this throws, app_ stays empty and the launch isn't counted.
    app_ = std::make_unique<frontend::HeadlessApp>(program::gameModule(), options);
  } catch (const std::exception& e) {
    return Failure{"exception", "launch: " + maskNumbers(e.what()), std::string("launch: ") + e.what()};
  }
  ++launches_;
  invariants_.relaunched();
  return takeDefect();
}

// Reports the oldest queued defect and drops the rest, so one step's defects are not blamed on the
// next.
std::optional<Failure> Session::takeDefect() {
  if (defects_.empty()) return std::nullopt;
  Failure f{"defect", maskNumbers(defects_.front()), "defect: " + defects_.front()};
  defects_.clear();
  return f;
}

std::optional<Failure> Session::playLine(const std::string& line) {
  frontend::ScriptPlayer player;
  std::istringstream in(line);
  std::ostringstream out, err;
  if (!player.parse(in, "monkey", err)) return Failure{"refused", "parse", err.str()};
  // The player installs its own defect handler while it plays and puts this session's back after.
  const int code = player.play(*app_, out, err);
  if (code == frontend::ScriptPlayer::kOk) return takeDefect();
  std::string message = err.str();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  // "monkey:1: " starts every message of a one-line script.
  const std::string where = "monkey:1: ";
  // For example, "monkey:1: defect: bad 3" becomes "defect: bad 3", and substr(8) below leaves
  // "bad 3".
  if (message.rfind(where, 0) == 0) message.erase(0, where.size());
  defects_.clear();
  // A reported defect and a failed expectation share this exit code; only the message prefix tells
  // them apart.
  if (code == frontend::ScriptPlayer::kExpectFailed && message.rfind("defect: ", 0) == 0) {
    return Failure{"defect", maskNumbers(message.substr(8)), message};
  }
  if (code == frontend::ScriptPlayer::kExpectFailed) return Failure{"refused", maskNumbers(message), message};
  return Failure{"exception", maskNumbers(message), message};
}

std::optional<Failure> Session::step(const Entry& entry) {
  if (entry.isRelaunch()) {
    if (auto f = launch()) return f;
  } else if (auto f = playLine(entry.line)) {
    return f;
  }
  return check();
}

std::optional<Failure> Session::check() {
  // Queued defects come first, so a defect outranks a broken invariant in the same step.
  if (auto f = takeDefect()) return f;
  return invariants_.check(*app_);
}

int64_t Session::playedMs() const {
  return earlierMs_ + (app_ ? app_->clock().runMs() : 0);
}

}  // namespace monkey
