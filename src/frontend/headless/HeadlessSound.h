// The headless sound service: plays nothing and keeps a ledger of every request, for tests and dumps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Services.h"

namespace platform {
class Stage;
}

namespace frontend {

// One music stream as the ledger saw it.
struct MusicRecord {
  int id = 0;              // 1 for the first stream of the run, then counting up
  std::string file;        // as asked for ("bgm1.mp3")
  int repeatCount = 1;     // passes asked for (below 1 counts as 1)
  bool missing = false;    // no such file in the music folder: plays silence, never completes
  int64_t startedMs = 0;   // run time of the start
  int64_t stoppedMs = -1;  // run time of the stop, -1 while not stopped
  bool completed = false;  // its completion has been delivered
  double volumeAtStart = 0;
  // Neither stopped nor completed.
  bool playing() const { return stoppedMs < 0 && !completed; }
};

// One event sound as the ledger saw it. A sound played at volume 0 is recorded as silent.
struct EffectRecord {
  std::string name;
  double volume = 0;
  bool audible = false;
  int64_t atMs = 0;
};

// Owns the ledger of music streams, event sounds and volume changes. Streams know no real length:
// one plays until stopped unless the test gives its file a length (setTrackLength), after which it
// completes by itself after repeatCount passes of virtual time; finish() ends one at once. A
// completion is delivered on the main loop (Stage::post), like the desktop's.
class HeadlessSound : public platform::Sound {
 public:
  // musicDir: the folder whose files exist (a file not found there is "missing").
  HeadlessSound(const platform::Clock& clock, std::string musicDir);
  // Streams still held go quiet.
  ~HeadlessSound() override;

  // Completions are posted to this stage (until then they wait).
  void attach(platform::Stage& stage);

  // Records a new stream.
  std::unique_ptr<platform::MusicStream> playMusic(const std::string& file, int repeatCount,
                                                   std::function<void()> onComplete) override;
  // Records an event sound at the current volume.
  void playEffect(std::string_view name) override;
  // Records a volume change.
  void setVolume(double volume) override;
  // The volume now.
  double volume() const override { return volume_; }
  // Records the audio mode.
  void setAmbientMode() override { ambient_ = true; }

  // Gives a music file a length of one pass, in ms of virtual time.
  void setTrackLength(const std::string& file, int64_t ms);
  // Ends a playing stream's last pass now: its completion is posted. False when not playing.
  bool finish(int id);
  // Posts the completion of every stream whose passes have run out by now (called before each frame).
  void update();

  // --- the ledger ---
  const std::vector<MusicRecord>& music() const { return music_; }
  // Files of the streams playing now, in start order (a file twice when two streams play it).
  std::vector<std::string> playing() const;
  // Streams started so far of one file.
  int starts(std::string_view file) const;
  // Event sounds, in order.
  const std::vector<EffectRecord>& effects() const { return effects_; }
  // Every setVolume, in order.
  const std::vector<double>& volumeChanges() const { return volumes_; }
  // True once the ambient mode was set.
  bool ambient() const { return ambient_; }
  // The ledger as JSON: {"playing": [...], "volume": v, "ambient": b, "streams": [...], "effects": [...]}.
  nlohmann::json ledger() const;

 private:
  class Stream;
  friend class Stream;
  // Marks a stream stopped (once).
  void stopStream(int id);
  // Queues a stream's completion for the main loop.
  void complete(int id);

  const platform::Clock& clock_;
  std::string musicDir_;
  platform::Stage* stage_ = nullptr;
  std::vector<std::function<void()>> waiting_;  // completions posted before attach
  std::vector<MusicRecord> music_;
  std::map<int, std::function<void()>> callbacks_;  // by stream id, while playing
  std::map<std::string, int64_t, std::less<>> lengths_;
  std::vector<EffectRecord> effects_;
  std::vector<double> volumes_;
  double volume_ = 1;
  bool ambient_ = false;
  // Read by streams and posted work that outlive the service.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace frontend
