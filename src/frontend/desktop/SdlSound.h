// The desktop sound service: SDL_mixer, several music streams at once, synthesised event sounds.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace platform {
class Stage;
}

namespace frontend {

// Owns the audio device, the decoded music files, the event-sound tones and the playing streams.
// Each music stream plays on a channel of its own, so several play at once (rain over the main
// music). Completions are found on the main loop (update) and delivered through Stage::post. A file
// that is missing or cannot be decoded, or a machine without an audio device, plays silence.
class SdlSound : public platform::Sound {
 public:
  // Opens the audio device (or runs silently) and builds the event tones.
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

  // Posts the completion of every stream whose channel has fallen silent by itself.
  void update();

 private:
  class Stream;
  friend class Stream;
  // The decoded file, or nullptr when it cannot be played.
  Mix_Chunk* music(const std::string& file);
  // A music channel that is free now, or -1.
  int freeChannel() const;
  // Builds the short tones that stand in for the event sounds.
  void synthesiseEffects();
  // Halts a stream and cancels its completion.
  void stopStream(int id);

  static constexpr int kMusicChannels = 8;
  std::string musicDir_;
  bool open_ = false;
  bool audioInit_ = false;  // SDL's audio subsystem was started (and is ended with the service)
  platform::Stage* stage_ = nullptr;
  double volume_ = 1;
  std::map<std::string, Mix_Chunk*> music_;  // nullptr: not playable
  struct Tone {
    std::vector<int16_t> samples;
    Mix_Chunk* chunk = nullptr;
  };
  std::map<std::string, Tone, std::less<>> effects_;
  struct Playing {
    int channel = -1;  // -1: silent
    std::function<void()> onComplete;
  };
  std::map<int, Playing> streams_;                // by stream id
  std::map<int, std::function<void()>> pending_;  // completions posted, not yet delivered
  int nextId_ = 1;
  // Read by streams that outlive the service.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace frontend
