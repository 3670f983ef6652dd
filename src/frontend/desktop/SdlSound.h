// The desktop sound service: SDL_mixer, several music streams at once, synthesised event sounds.
#pragma once

#include <SDL_mixer.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Services.h"

namespace platform {
class Stage;
}

namespace frontend {

// A music file of the music folder `folder` opened for reading after the checks every data file goes
// through: a regular file (no device, FIFO or link to one) of at most kMusicFileLimit bytes that lies
// inside the folder once links are resolved. The stream owns the file; null with the reason in
// `fault` when the file fails a check or cannot be opened.
constexpr int64_t kMusicFileLimit = 8 << 20;
SDL_RWops* openMusicFile(const std::string& folder, const std::string& file, std::string& fault);

// Owns the audio device, the event-sound tones and the playing streams. Nothing is decoded on the
// main loop: SDL_mixer's one music stream plays the first track that asks for it straight from its
// file (opened in a millisecond or two, decoded as it plays), and a track that starts while another
// holds that stream (rain over the main music) is decoded on a worker thread and plays on a channel
// of its own once ready. Decoded audio lives as long as its playback, plus the frame after it ends
// (so a repeat picks it up again without a gap). Completions are found on the main loop (update) and
// delivered through Stage::post. A file that fails the checks or cannot be decoded is named once on
// standard error and plays silence, and so does every track on a machine without an audio device.
class SdlSound : public platform::Sound {
 public:
  // Plays the music of musicDir. The audio device opens with openDevice() or the first sound asked
  // for, not here: the window opens it once its first frame is on screen, so that frame does not wait
  // for the audio driver (which looks for a sound server and reads its configuration first).
  explicit SdlSound(std::string musicDir);
  // Halts every channel and closes the device.
  ~SdlSound() override;
  // Not copied: it owns the audio device.
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Completions go to this stage.
  void attach(platform::Stage& stage) { stage_ = &stage; }

  // Plays a file of the music folder on a free music channel (silence when it cannot).
  std::unique_ptr<platform::MusicStream> playMusic(const std::string& file, int repeatCount,
                                                   std::function<void()> onComplete) override;
  // Plays the tone of an event sound (nothing while muted).
  void playEffect(std::string_view name) override;
  // Sets the master volume of every channel.
  void setVolume(double volume) override;
  // The volume last set.
  double volume() const override { return volume_; }
  void setAmbientMode() override {}  // a desktop mixes with other programs anyway

  // Starts the tracks whose decoding has finished and posts the completion of every stream that
  // has fallen silent by itself.
  void update();

  // What the music holds now: decoded tracks (playing, being decoded or kept for a repeat) and
  // whether SDL_mixer's music stream is taken.
  struct Held {
    int decoded = 0;
    int64_t decodedBytes = 0;
    bool streaming = false;
  };
  Held held() const;
  // Opens the audio device and builds the event tones, once; true when it is open. A machine without
  // a device, or whose device cannot be opened, runs silently (named once on standard error).
  bool openDevice();
  // True when the audio device is open (tracks are heard).
  bool open() const { return open_; }

 private:
  class Stream;
  friend class Stream;
  // How a playback plays: from the file through SDL_mixer's one music stream, or decoded on the
  // worker and played on a channel.
  enum class Way { Streamed, Decoded };
  struct Playing {
    std::string file;
    int repeatCount = 1;
    Way way = Way::Streamed;
    bool started = false;
    bool silent = false;         // the file could not be played: no sound, no completion
    Mix_Music* music = nullptr;  // Streamed
    Mix_Chunk* chunk = nullptr;  // Decoded, once ready
    int channel = -1;            // Decoded, once playing
    std::function<void()> onComplete;
  };
  // A decoding finished on the worker: the chunk, or the fault.
  struct Decoding {
    int id = 0;
    std::string file;
    Mix_Chunk* chunk = nullptr;
    std::string fault;
  };
  // A music channel that is free now, or -1.
  int freeChannel() const;
  // Builds the short tones that stand in for the event sounds.
  void synthesiseEffects();
  // Halts a stream and cancels its completion.
  void stopStream(int id);
  // Halts and frees what a playback holds.
  void release(Playing& p);
  // Reports a file that cannot be played, once per file.
  void skip(const std::string& file, const std::string& fault);
  // The worker: decodes the queued files one after another.
  void decodeLoop();

  static constexpr int kMusicChannels = 8;
  std::string musicDir_;
  bool tried_ = false;  // openDevice() has run
  bool open_ = false;
  platform::Stage* stage_ = nullptr;
  double volume_ = 1;
  struct Tone {
    std::vector<int16_t> samples;
    Mix_Chunk* chunk = nullptr;
  };
  std::map<std::string, Tone, std::less<>> effects_;
  std::map<int, Playing> streams_;                // by stream id
  std::map<int, std::function<void()>> pending_;  // completions posted, not yet delivered
  int nextId_ = 1;
  int streamer_ = 0;  // the stream id that holds SDL_mixer's music stream, 0 when none
  // Decoded tracks whose playback ended in the last update: a repeat of the file takes one at once.
  struct Spare {
    std::string file;
    Mix_Chunk* chunk = nullptr;
    int updates = 0;  // updates it has been spare
  };
  std::vector<Spare> spares_;
  std::set<std::string> skipped_;  // files already reported as unplayable

  // The decoding worker and what it shares with the main loop (under mutex_).
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<int, std::string>> queue_;  // stream id, file
  std::vector<Decoding> decoded_;
  int decoding_ = 0;  // jobs queued or being decoded
  bool quit_ = false;
  std::thread worker_;
  // Read by streams that outlive the service.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace frontend
