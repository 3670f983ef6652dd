// Test fixtures for the runtime: small in-memory asset libraries, a stage on virtual time, and a probe
// clip that writes down every frame script, creation and discard it goes through.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clip.h"
#include "platform/Clock.h"
#include "platform/Defect.h"
#include "platform/Services.h"
#include "platform/Stage.h"

namespace testing_support {

// A symbol of a number of frames, with labels and an optional hit box.
platform::Symbol makeSymbol(std::string name, int frames = 1,
                            std::map<std::string, int, std::less<>> labels = {});
// The same symbol with a look box (so it can be hit and has bounds).
platform::Symbol withBox(platform::Symbol symbol, double x, double y, double w, double h);
// A placement of a symbol on some container frames ("1-3,5").
platform::Placement place(std::string name, std::string symbol, const std::string& frames, int depth = 0);

// What the probes of one stage have seen, in order. Entries: "name:frame" for a frame script,
// "+name" when created (onCreated), "-name" when discarded (onDiscarded).
struct ProbeLog {
  std::vector<std::string> entries;
  // Extra work a probe does after logging a frame script: keyed by instance name (or symbol name for
  // unnamed clips) and frame.
  std::map<std::pair<std::string, int>, std::function<void(platform::Clip&)>> actions;
  // Frames that have no script at all, by symbol.
  std::map<std::string, std::set<int>> silentFrames;
  // Frames whose script halts the clip, by symbol.
  std::map<std::string, std::set<int>> stopFrames;

  // The entries so far, then clears them.
  std::vector<std::string> take();
};

// A clip that logs its frame scripts (one on every frame unless silent), creation and discard.
class ProbeClip : public platform::Clip {
 public:
  explicit ProbeClip(ProbeLog& log) : log_(log) {}
  // The name the log uses: the instance name, or the symbol's name for an unnamed clip.
  std::string label() const;
  int scriptsRun = 0;

 protected:
  void onCreated() override;
  void onDiscarded() override;

 private:
  ProbeLog& log_;
};

// Records defects instead of failing the test, for as long as it lives.
class DefectCatcher {
 public:
  DefectCatcher();
  ~DefectCatcher();
  std::vector<std::string> messages;

 private:
  platform::DefectHandler previous_;
};

// A stage on virtual time over a library built by the test.
struct TestStage {
  platform::AssetLibrary assets;
  platform::ClassRegistry classes;
  platform::VirtualClock clock;
  platform::Services services;
  ProbeLog log;
  std::unique_ptr<platform::Stage> stage;

  // Adds a symbol to the library.
  void add(platform::Symbol symbol);
  // Binds a symbol to the probe class.
  void probe(const std::string& symbol);
  // Creates the stage and its root clip.
  platform::Clip* start(const std::string& rootSymbol);
  // Runs n frames, moving virtual time on by one frame period before each.
  void tick(int n = 1);
  platform::Clip* root() const { return stage->root(); }
  int64_t frames = 0;
};

}  // namespace testing_support
