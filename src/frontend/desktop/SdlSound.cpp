// SDL_mixer music channels, completion polling and synthesised event tones.
#include "frontend/desktop/SdlSound.h"

#include <SDL.h>

#include <cmath>
#include <iostream>
#include <numbers>

#include "platform/Stage.h"

namespace frontend {

// A stream handed to the game; stopping or destroying it halts its channel.
class SdlSound::Stream : public platform::MusicStream {
 public:
  Stream(SdlSound& owner, int id) : owner_(&owner), alive_(owner.alive_), id_(id) {}
  ~Stream() override { stop(); }
  void stop() override {
    if (*alive_) owner_->stopStream(id_);
  }
  bool playing() const override { return *alive_ && owner_->streams_.contains(id_); }

 private:
  SdlSound* owner_;
  std::shared_ptr<bool> alive_;
  int id_;
};

SdlSound::SdlSound(std::string musicDir) : musicDir_(std::move(musicDir)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "sound: no audio device (" << SDL_GetError() << "): the game runs silently\n";
    return;
  }
  audioInit_ = true;
  // The driver lists the devices quietly; opening one that is not there would have the audio library
  // print its own errors first. -1 means the driver cannot tell, so opening is tried then.
  if (SDL_GetNumAudioDevices(0) == 0) {
    std::cerr << "sound: no audio device: the game runs silently\n";
    return;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    std::cerr << "sound: the audio device cannot be opened (" << Mix_GetError()
              << "): the game runs silently\n";
    return;
  }
  open_ = true;
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  Mix_AllocateChannels(kMusicChannels + 16);
  Mix_ReserveChannels(kMusicChannels);  // effects never take a music channel
  synthesiseEffects();
}

SdlSound::~SdlSound() {
  *alive_ = false;
  if (!open_) {
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_HaltChannel(-1);
  for (auto& [file, chunk] : music_) {
    if (chunk) Mix_FreeChunk(chunk);
  }
  for (auto& [name, tone] : effects_) Mix_FreeChunk(tone.chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::synthesiseEffects() {
  // name, first and last pitch (Hz), length (ms): a rising or falling chirp with a soft envelope.
  struct Spec {
    const char* name;
    double from, to;
    int ms;
  };
  const Spec specs[] = {{"ClickSE", 1200, 1200, 60}, {"loveSE", 660, 1320, 260}, {"dameSE", 300, 150, 280},
                        {"tyaSE", 1560, 2090, 120},  {"buSE", 180, 180, 200},    {"henSE", 440, 880, 400},
                        {"setSE", 880, 660, 90}};
  int freq = 44100, channels = 2;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  for (const Spec& s : specs) {
    Tone tone;
    const int frames = freq * s.ms / 1000;
    tone.samples.resize(static_cast<size_t>(frames) * channels);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
      double t = static_cast<double>(i) / frames;
      double hz = s.from + (s.to - s.from) * t;
      phase += 2 * std::numbers::pi * hz / freq;
      double envelope = std::min(1.0, t * 20) * (1 - t);
      auto v = static_cast<int16_t>(std::sin(phase) * envelope * 9000);
      for (int c = 0; c < channels; ++c) tone.samples[static_cast<size_t>(i) * channels + c] = v;
    }
    tone.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(tone.samples.data()),
                                   static_cast<Uint32>(tone.samples.size() * sizeof(int16_t)));
    if (tone.chunk) effects_.emplace(s.name, std::move(tone));
  }
}

Mix_Chunk* SdlSound::music(const std::string& file) {
  auto it = music_.find(file);
  if (it != music_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  if (open_ && !file.empty() && file.find("..") == std::string::npos) {
    chunk = Mix_LoadWAV((musicDir_ + "/" + file).c_str());
  }
  music_[file] = chunk;
  return chunk;
}

int SdlSound::freeChannel() const {
  for (int ch = 0; ch < kMusicChannels; ++ch) {
    bool taken = Mix_Playing(ch) != 0;
    for (const auto& [id, p] : streams_) taken = taken || p.channel == ch;
    if (!taken) return ch;
  }
  return -1;
}

std::unique_ptr<platform::MusicStream> SdlSound::playMusic(const std::string& file, int repeatCount,
                                                           std::function<void()> onComplete) {
  const int id = nextId_++;
  Playing p;
  p.onComplete = std::move(onComplete);
  if (Mix_Chunk* chunk = music(file)) {
    int ch = freeChannel();
    if (ch >= 0) p.channel = Mix_PlayChannel(ch, chunk, std::max(1, repeatCount) - 1);
  }
  streams_[id] = std::move(p);
  return std::make_unique<Stream>(*this, id);
}

void SdlSound::stopStream(int id) {
  pending_.erase(id);
  auto it = streams_.find(id);
  if (it == streams_.end()) return;
  int ch = it->second.channel;
  streams_.erase(it);  // gone before the halt, so the halt is never taken for a completion
  if (ch >= 0) Mix_HaltChannel(ch);
}

void SdlSound::update() {
  std::vector<int> done;
  for (const auto& [id, p] : streams_) {
    if (p.channel >= 0 && Mix_Playing(p.channel) == 0) done.push_back(id);
  }
  for (int id : done) {
    pending_[id] = std::move(streams_[id].onComplete);
    streams_.erase(id);
    if (!stage_) continue;
    // A stop between now and the next frame cancels the completion: a stopped stream never calls back.
    stage_->post([this, alive = alive_, id] {
      if (!*alive) return;
      auto it = pending_.find(id);
      if (it == pending_.end()) return;
      std::function<void()> callback = std::move(it->second);
      pending_.erase(it);
      if (callback) callback();
    });
  }
}

void SdlSound::playEffect(std::string_view name) {
  if (!open_ || volume_ <= 0) return;
  auto it = effects_.find(name);
  if (it != effects_.end()) Mix_PlayChannel(-1, it->second.chunk, 0);
}

void SdlSound::setVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (open_) Mix_MasterVolume(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
}

}  // namespace frontend
