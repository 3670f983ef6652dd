// Test fixtures for the runtime: libraries, stages on virtual time, probe clips.
#include "support/TestLibrary.h"

namespace testing_support {

platform::Symbol makeSymbol(std::string name, int frames, std::map<std::string, int, std::less<>> labels) {
  platform::Symbol s;
  s.name = std::move(name);
  s.frames = frames;
  s.labels = std::move(labels);
  return s;
}

platform::Symbol withBox(platform::Symbol symbol, double x, double y, double w, double h) {
  symbol.look.hasBox = true;
  symbol.look.x = x;
  symbol.look.y = y;
  symbol.look.w = w;
  symbol.look.h = h;
  symbol.look.fill = 0xFF808080;
  return symbol;
}

platform::Placement place(std::string name, std::string symbol, const std::string& frames, int depth) {
  platform::Placement p;
  p.name = std::move(name);
  p.symbol = std::move(symbol);
  p.frames = platform::FrameSet::parse(frames);
  p.depth = depth;
  return p;
}

std::vector<std::string> ProbeLog::take() {
  // Moving alone leaves the vector in an unspecified state, so the clear below is what guarantees
  // the next take() starts from empty.
  std::vector<std::string> out = std::move(entries);
  entries.clear();
  return out;
}

std::string ProbeClip::label() const {
  return name().empty() ? symbol().name : name();
}

// Registers one script per frame, numbered from 1. The silent and stop sets are read here, once,
// so a test must fill them before the clip is created; actions are looked up when a script runs
// and may be added later.
void ProbeClip::onCreated() {
  log_.entries.push_back("+" + label());
  const auto& silent = log_.silentFrames[symbol().name];
  const auto& stops = log_.stopFrames[symbol().name];
  for (int f = 1; f <= totalFrames(); ++f) {
    if (silent.count(f)) continue;
    const bool halts = stops.count(f) != 0;
    frameScript(f, [this, f, halts] {
      ++scriptsRun;
      log_.entries.push_back(label() + ":" + std::to_string(f));
      // Halts before the action runs, so the action sees the clip already stopped.
      if (halts) stop();
      auto it = log_.actions.find({label(), f});
      if (it != log_.actions.end()) it->second(*this);
    });
  }
}

void ProbeClip::onDiscarded() {
  log_.entries.push_back("-" + label());
}

// The handler captures this, so the catcher must stay at its address while installed. Nested
// catchers must end in reverse order to restore the right handler.
DefectCatcher::DefectCatcher()
    : previous_(platform::setDefectHandler([this](const std::string& m) { messages.push_back(m); })) {}

DefectCatcher::~DefectCatcher() {
  platform::setDefectHandler(std::move(previous_));
}

void TestStage::add(platform::Symbol symbol) {
  assets.add(std::move(symbol));
}

void TestStage::probe(const std::string& symbol) {
  classes.bind(symbol, [this] { return std::make_unique<ProbeClip>(log); });
}

platform::Clip* TestStage::start(const std::string& rootSymbol) {
  assets.check();
  stage = std::make_unique<platform::Stage>(assets, classes, clock, services);
  return stage->start(rootSymbol);
}

void TestStage::tick(int n) {
  for (int i = 0; i < n; ++i) {
    // Differences of absolute start times telescope: three ticks from frame 0 advance the clock by
    // frameStartMs(3) - frameStartMs(0), so rounding never accumulates. start() must have run
    // first, since stage is null until then.
    clock.advance(platform::frameStartMs(frames + 1) - platform::frameStartMs(frames));
    ++frames;
    stage->tick();
  }
}

}  // namespace testing_support
