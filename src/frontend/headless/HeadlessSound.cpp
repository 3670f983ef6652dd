// The recording sound service of the headless front end.
#include "frontend/headless/HeadlessSound.h"

#include <filesystem>
#include <set>

#include "platform/Stage.h"

namespace frontend {

// A stream handed to the game: stopping or destroying it marks its record stopped.
class HeadlessSound::Stream : public platform::MusicStream {
 public:
  // Shares the service's flag as well as pointing at it, so a stream that outlives the service can
  // tell that owner_ must no longer be followed.
  Stream(HeadlessSound& owner, int id) : owner_(&owner), alive_(owner.alive_), id_(id) {}
  ~Stream() override { stop(); }
  void stop() override {
    if (*alive_) owner_->stopStream(id_);
  }
  // Ids count from 1 and records are never removed, so the record of id sits at index id - 1. The
  // flag is tested first because owner_ dangles once it is false.
  bool playing() const override { return *alive_ && owner_->music_[id_ - 1].playing(); }

 private:
  HeadlessSound* owner_;
  std::shared_ptr<bool> alive_;
  int id_;
};

HeadlessSound::HeadlessSound(const platform::Clock& clock, std::string musicDir)
    : clock_(clock), musicDir_(std::move(musicDir)) {}

// Clears the flag that streams and posted work share: from then on stop() does nothing, playing()
// is false and late completions are dropped.
HeadlessSound::~HeadlessSound() {
  *alive_ = false;
}

void HeadlessSound::attach(platform::Stage& stage) {
  stage_ = &stage;
  // Waiting completions go out in the order they were queued; the list is then cleared so a second
  // attach cannot post moved-from functions.
  for (auto& work : waiting_) stage_->post(std::move(work));
  waiting_.clear();
}

std::unique_ptr<platform::MusicStream> HeadlessSound::playMusic(const std::string& file, int repeatCount,
                                                                std::function<void()> onComplete) {
  MusicRecord r;
  r.id = static_cast<int>(music_.size()) + 1;
  r.file = file;
  r.repeatCount = repeatCount < 1 ? 1 : repeatCount;
  std::error_code ec;
  r.missing = file.empty() || !std::filesystem::is_regular_file(std::filesystem::path(musicDir_) / file, ec);
  r.startedMs = clock_.runMs();
  r.volumeAtStart = volume_;
  music_.push_back(r);
  // An entry is kept even when onComplete is empty: its presence means the stream has not begun to
  // end, which finish() and update() test.
  callbacks_[r.id] = std::move(onComplete);
  return std::make_unique<Stream>(*this, r.id);
}

void HeadlessSound::playEffect(std::string_view name) {
  effects_.push_back(EffectRecord{std::string(name), volume_, volume_ > 0, clock_.runMs()});
}

void HeadlessSound::setVolume(double volume) {
  // A negative volume counts as 0 and there is no upper limit; the clamped value is the one
  // logged.
  volume_ = volume < 0 ? 0 : volume;
  volumes_.push_back(volume_);
}

void HeadlessSound::setTrackLength(const std::string& file, int64_t ms) {
  lengths_[file] = ms;
}

void HeadlessSound::stopStream(int id) {
  MusicRecord& r = music_[id - 1];
  // The first ending stands, so destroying a stream that was already stopped or completed leaves
  // its record unchanged.
  if (r.stoppedMs >= 0 || r.completed) return;
  r.stoppedMs = clock_.runMs();
  callbacks_.erase(id);  // a stopped stream never calls back
}

bool HeadlessSound::finish(int id) {
  if (id < 1 || id > static_cast<int>(music_.size()) || !music_[id - 1].playing()) return false;
  if (!callbacks_.contains(id)) return false;  // already ending
  complete(id);
  return true;
}

void HeadlessSound::complete(int id) {
  auto it = callbacks_.find(id);
  if (it == callbacks_.end()) return;
  std::function<void()> callback = std::move(it->second);
  // Removing the entry marks the stream as ending. Its record still reads as playing until
  // delivery, and without this the next update() would queue it again.
  callbacks_.erase(it);
  std::shared_ptr<bool> alive = alive_;
  auto work = [this, alive, id, callback = std::move(callback)] {
    if (!*alive) return;
    MusicRecord& r = music_[id - 1];
    // The game may stop the stream between the post and its delivery; the stop then wins and the
    // callback is not run.
    if (r.stoppedMs >= 0 || r.completed) return;
    // Set before the callback, which may destroy this stream or start another; a new record can
    // move music_, so r is not used afterwards.
    r.completed = true;
    if (callback) callback();
  };
  if (stage_) {
    stage_->post(std::move(work));
  } else {
    waiting_.push_back(std::move(work));
  }
}

void HeadlessSound::update() {
  const int64_t now = clock_.runMs();
  std::vector<int> due;
  for (const MusicRecord& r : music_) {
    if (!r.playing() || r.missing || !callbacks_.contains(r.id)) continue;
    auto len = lengths_.find(r.file);
    if (len == lengths_.end() || len->second <= 0) continue;
    // A 2000 ms file asked for 3 passes and started at 500 is due once the run clock reaches 6500.
    if (now >= r.startedMs + len->second * r.repeatCount) due.push_back(r.id);
  }
  for (int id : due) complete(id);
}

std::vector<std::string> HeadlessSound::playing() const {
  std::vector<std::string> files;
  for (const MusicRecord& r : music_) {
    if (r.playing()) files.push_back(r.file);
  }
  return files;
}

int HeadlessSound::starts(std::string_view file) const {
  int n = 0;
  for (const MusicRecord& r : music_) n += r.file == file;
  return n;
}

nlohmann::json HeadlessSound::ledger() const {
  nlohmann::json streams = nlohmann::json::array();
  for (const MusicRecord& r : music_) {
    streams.push_back({{"id", r.id},
                       {"file", r.file},
                       {"repeat", r.repeatCount},
                       {"missing", r.missing},
                       {"startedMs", r.startedMs},
                       {"stoppedMs", r.stoppedMs},
                       {"completed", r.completed},
                       {"volume", r.volumeAtStart},
                       {"playing", r.playing()}});
  }
  nlohmann::json effects = nlohmann::json::array();
  for (const EffectRecord& e : effects_) {
    effects.push_back({{"name", e.name}, {"volume", e.volume}, {"audible", e.audible}, {"atMs", e.atMs}});
  }
  // "started" counts the records of all streams, missing files included. HeadlessApp::dump() moves
  // "effects" out to a key of its own.
  return {{"playing", playing()}, {"volume", volume_},  {"ambient", ambient_},
          {"streams", streams},   {"effects", effects}, {"started", music_.size()}};
}

}  // namespace frontend
