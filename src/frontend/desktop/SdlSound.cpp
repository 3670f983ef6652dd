// SDL_mixer music channels, completion polling and synthesised event tones.
#include "frontend/desktop/SdlSound.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <numbers>
#include <type_traits>

#include "platform/DataFile.h"
#include "platform/Stage.h"

namespace frontend {

namespace {

// SDL_mixer, opened by the first sound service that starts (dlopen): a process that plays no
// sound (the headless player, most tests) never loads it nor the codec libraries it brings along
// (FluidSynth, libmodplug and theirs), whose linking and start-up were a tenth of a headless start.
struct Mixer {
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_MasterVolume) MasterVolume = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_ReserveChannels) ReserveChannels = nullptr;
};

// The library's functions, or null when it cannot be opened (the game then runs silently).
const Mixer* mixer() {
  static const Mixer* const loaded = []() -> const Mixer* {
    void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Mixer m;
    bool all = true;
    const auto get = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      all = all && function != nullptr;
    };
    get(m.AllocateChannels, "Mix_AllocateChannels");
    get(m.CloseAudio, "Mix_CloseAudio");
    get(m.FreeChunk, "Mix_FreeChunk");
    get(m.FreeMusic, "Mix_FreeMusic");
    get(m.HaltChannel, "Mix_HaltChannel");
    get(m.HaltMusic, "Mix_HaltMusic");
    get(m.Init, "Mix_Init");
    get(m.LoadMUS_RW, "Mix_LoadMUS_RW");
    get(m.LoadWAV_RW, "Mix_LoadWAV_RW");
    get(m.MasterVolume, "Mix_MasterVolume");
    get(m.OpenAudio, "Mix_OpenAudio");
    get(m.PlayChannel, "Mix_PlayChannel");
    get(m.PlayMusic, "Mix_PlayMusic");
    get(m.Playing, "Mix_Playing");
    get(m.PlayingMusic, "Mix_PlayingMusic");
    get(m.QuerySpec, "Mix_QuerySpec");
    get(m.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    get(m.Quit, "Mix_Quit");
    get(m.ReserveChannels, "Mix_ReserveChannels");
    return all ? &m : nullptr;
  }();
  return loaded;
}

}  // namespace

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

SDL_RWops* openMusicFile(const std::string& folder, const std::string& file, std::string& fault) {
  const std::string path = folder + "/" + file;
  // The data files' own check first (inside the folder, a regular file, its size); it opens nothing.
  fault = platform::dataFileFault(path, folder, kMusicFileLimit);
  if (!fault.empty()) return nullptr;
  // Opened without waiting (a FIFO would block the open) and checked on the open file itself, so
  // what is read is what was checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fault = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    fault = "not a regular file";
  } else if (st.st_size > kMusicFileLimit) {
    fault = "larger than " + std::to_string(kMusicFileLimit >> 20) + " MiB";
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    fault = std::strerror(errno);
  } else if (FILE* file = ::fdopen(fd, "rb")) {
    if (SDL_RWops* in = SDL_RWFromFP(file, SDL_TRUE)) return in;
    fault = SDL_GetError();
    std::fclose(file);
    return nullptr;
  } else {
    fault = std::strerror(errno);
  }
  ::close(fd);
  return nullptr;
}

SdlSound::SdlSound(std::string musicDir) : musicDir_(std::move(musicDir)) {}

bool SdlSound::openDevice() {
  if (tried_) return open_;
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "sound: no audio device (" << SDL_GetError() << "): the game runs silently\n";
    return false;
  }
  // A game that plays silently keeps no audio subsystem: its driver's own threads (ALSA's looks for
  // new devices every few seconds) would wake for nothing all run long.
  const auto silent = [](const std::string& why) {
    std::cerr << "sound: " << why << ": the game runs silently\n";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  };
  // The driver lists the devices quietly; opening one that is not there would have the audio library
  // print its own errors first. -1 means the driver cannot tell, so opening is tried then.
  if (SDL_GetNumAudioDevices(0) == 0) {
    silent("no audio device");
    return false;
  }
  if (mixer() == nullptr) {
    const char* why = dlerror();
    silent(std::string("SDL_mixer cannot be loaded (") + (why ? why : "a function is missing") + ")");
    return false;
  }
  if (mixer()->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    silent(std::string("the audio device cannot be opened (") + Mix_GetError() + ")");
    return false;
  }
  open_ = true;
  mixer()->Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  mixer()->AllocateChannels(kMusicChannels + 16);
  mixer()->ReserveChannels(kMusicChannels);  // effects never take a music channel
  mixer()->MasterVolume(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
  synthesiseEffects();
  worker_ = std::thread([this] { decodeLoop(); });
  return true;
}

SdlSound::~SdlSound() {
  *alive_ = false;
  if (!open_) return;  // a silent service ended SDL's audio when it found it could not play
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  worker_.join();
  mixer()->HaltChannel(-1);
  mixer()->HaltMusic();
  for (auto& [id, p] : streams_) release(p);
  for (Decoding& d : decoded_) {
    if (d.chunk) mixer()->FreeChunk(d.chunk);
  }
  for (Spare& spare : spares_) mixer()->FreeChunk(spare.chunk);
  for (auto& [name, tone] : effects_) mixer()->FreeChunk(tone.chunk);
  mixer()->CloseAudio();
  mixer()->Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSound::decodeLoop() {
  for (;;) {
    std::pair<int, std::string> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) break;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    Decoding d;
    d.id = job.first;
    d.file = job.second;
    if (SDL_RWops* in = openMusicFile(musicDir_, d.file, d.fault)) {
      d.chunk = mixer()->LoadWAV_RW(in, 1);
      if (!d.chunk) d.fault = Mix_GetError();
    }
    const std::lock_guard lock(mutex_);
    decoded_.push_back(std::move(d));
    --decoding_;
  }
  SDL_TLSCleanup();  // what SDL keeps for the thread (its error text) goes with it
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
  mixer()->QuerySpec(&freq, &format, &channels);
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
    tone.chunk = mixer()->QuickLoad_RAW(reinterpret_cast<Uint8*>(tone.samples.data()),
                                        static_cast<Uint32>(tone.samples.size() * sizeof(int16_t)));
    if (tone.chunk) effects_.emplace(s.name, std::move(tone));
  }
}

int SdlSound::freeChannel() const {
  for (int ch = 0; ch < kMusicChannels; ++ch) {
    bool taken = mixer()->Playing(ch) != 0;
    for (const auto& [id, p] : streams_) taken = taken || p.channel == ch;
    if (!taken) return ch;
  }
  return -1;
}

void SdlSound::skip(const std::string& file, const std::string& fault) {
  // A track missing from the folder is silence, as a data folder without music is; any other fault
  // is named once.
  if (fault == std::strerror(ENOENT)) return;
  if (skipped_.insert(file).second)
    std::cerr << "sound: " << musicDir_ << "/" << file << ": " << fault << ": the track is skipped\n";
}

std::unique_ptr<platform::MusicStream> SdlSound::playMusic(const std::string& file, int repeatCount,
                                                           std::function<void()> onComplete) {
  openDevice();
  const int id = nextId_++;
  Playing& p = streams_[id];
  p.file = file;
  p.repeatCount = std::max(1, repeatCount);
  p.onComplete = std::move(onComplete);
  p.silent = !open_ || file.empty() || file.find("..") != std::string::npos;
  if (p.silent) return std::make_unique<Stream>(*this, id);
  // A track that has just ended is still decoded: its repeat starts at once, without a gap.
  for (auto it = spares_.begin(); it != spares_.end(); ++it) {
    if (it->file != file) continue;
    p.way = Way::Decoded;
    p.chunk = it->chunk;
    spares_.erase(it);
    const int ch = freeChannel();
    p.channel = ch >= 0 ? mixer()->PlayChannel(ch, p.chunk, p.repeatCount - 1) : -1;
    p.started = true;
    p.silent = p.channel < 0;
    return std::make_unique<Stream>(*this, id);
  }
  if (streamer_ == 0) {
    // SDL_mixer's music stream is free: the track plays from its file, decoded as it plays.
    std::string fault;
    if (SDL_RWops* in = openMusicFile(musicDir_, file, fault)) {
      p.music = mixer()->LoadMUS_RW(in, 1);
      if (!p.music) fault = Mix_GetError();
    }
    if (p.music && mixer()->PlayMusic(p.music, p.repeatCount) == 0) {
      streamer_ = id;
      p.started = true;
    } else {
      if (p.music) fault = Mix_GetError();
      skip(file, fault);
      release(p);
      p.silent = true;
    }
    return std::make_unique<Stream>(*this, id);
  }
  // Another track holds the music stream: this one is decoded on the worker and starts once ready.
  p.way = Way::Decoded;
  {
    const std::lock_guard lock(mutex_);
    queue_.emplace_back(id, file);
    ++decoding_;
  }
  wake_.notify_one();
  return std::make_unique<Stream>(*this, id);
}

void SdlSound::release(Playing& p) {
  if (p.music) {
    mixer()->HaltMusic();
    mixer()->FreeMusic(p.music);
    p.music = nullptr;
  }
  if (p.channel >= 0) mixer()->HaltChannel(p.channel);
  p.channel = -1;
  if (p.chunk) mixer()->FreeChunk(p.chunk);
  p.chunk = nullptr;
}

void SdlSound::stopStream(int id) {
  pending_.erase(id);
  auto it = streams_.find(id);
  if (it == streams_.end()) return;
  Playing p = std::move(it->second);
  streams_.erase(it);  // gone before the halt, so the halt is never taken for a completion
  if (streamer_ == id) streamer_ = 0;
  // A decoded track is kept for the frame after, so a stop and start of the same file in one
  // frame (a restart) decodes nothing.
  if (p.chunk) {
    if (p.channel >= 0) mixer()->HaltChannel(p.channel);
    spares_.push_back({p.file, p.chunk, 0});
    p.chunk = nullptr;
    p.channel = -1;
  }
  release(p);
}

void SdlSound::update() {
  // Tracks decoded on the worker start now, unless stopped meanwhile.
  std::vector<Decoding> ready;
  {
    const std::lock_guard lock(mutex_);
    ready.swap(decoded_);
  }
  for (Decoding& d : ready) {
    auto it = streams_.find(d.id);
    if (it == streams_.end()) {
      if (d.chunk) spares_.push_back({d.file, d.chunk, 0});
      continue;
    }
    Playing& p = it->second;
    if (!d.chunk) {
      skip(d.file, d.fault);
      p.silent = true;
      continue;
    }
    p.chunk = d.chunk;
    const int ch = freeChannel();
    p.channel = ch >= 0 ? mixer()->PlayChannel(ch, p.chunk, p.repeatCount - 1) : -1;
    p.started = true;
    p.silent = p.channel < 0;
  }
  // A spare not taken by the next frame's start is freed.
  for (auto it = spares_.begin(); it != spares_.end();) {
    if (it->updates++ < 1) {
      ++it;
      continue;
    }
    mixer()->FreeChunk(it->chunk);
    it = spares_.erase(it);
  }
  std::vector<int> done;
  for (const auto& [id, p] : streams_) {
    if (!p.started || p.silent) continue;
    const bool playing =
        p.way == Way::Streamed ? mixer()->PlayingMusic() != 0 : mixer()->Playing(p.channel) != 0;
    if (!playing) done.push_back(id);
  }
  for (int id : done) {
    Playing& p = streams_[id];
    pending_[id] = std::move(p.onComplete);
    if (streamer_ == id) streamer_ = 0;
    if (p.chunk) {
      spares_.push_back({p.file, p.chunk, 0});
      p.chunk = nullptr;
      p.channel = -1;
    }
    release(p);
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

SdlSound::Held SdlSound::held() const {
  Held h;
  h.streaming = streamer_ != 0;
  const auto count = [&h](const Mix_Chunk* chunk) {
    if (!chunk) return;
    ++h.decoded;
    h.decodedBytes += chunk->alen;
  };
  for (const auto& [id, p] : streams_) count(p.chunk);
  for (const Spare& spare : spares_) count(spare.chunk);
  const std::lock_guard lock(mutex_);
  for (const Decoding& d : decoded_) count(d.chunk);
  h.decoded += decoding_;
  return h;
}

void SdlSound::playEffect(std::string_view name) {
  if (volume_ <= 0 || !openDevice()) return;
  auto it = effects_.find(name);
  if (it != effects_.end()) mixer()->PlayChannel(-1, it->second.chunk, 0);
}

void SdlSound::setVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (open_) mixer()->MasterVolume(static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
}

}  // namespace frontend
