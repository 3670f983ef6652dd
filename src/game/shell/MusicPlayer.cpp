// Music players: the table of the seven players and their playing, stopping and pausing.
#include "game/shell/MusicPlayer.h"

#include "game/shell/AppRoot.h"
#include "platform/Stage.h"

namespace game {

namespace {
// One playback is the file ten times over; its completion starts the next.
constexpr int kRepeatCount = 10;
constexpr double kVolumeOn = 0.4;
constexpr const char* kAppTag = "MusicPlayer";
}  // namespace

const std::vector<MusicPlayer::Member>& MusicPlayer::members() {
  static const std::vector<Member> table = {
      {"シンボル894_5", "op.mp3", "opbgm", false},     {"シンボル642_7", "bgm1.mp3", "bgmc", false},
      {"シンボル766_44", "bgm13.mp3", "bgmc3", true},  {"シンボル1217_219", "bgm10.mp3", "bgm", false},
      {"シンボル1218_233", "bgm8.mp3", "bgm8", false}, {"シンボル1219_247", "bgm12.mp3", "bgm12", false},
      {"シンボル1220_182", "ame.mp3", "ame", false},
  };
  return table;
}

MusicPlayer::MusicPlayer(const Member& member) : member_(member) {
  if (member_.rush) {
    frameScript(1, [this] { stop(); });
    frameScript(2, [this] {
      stop();
      startPlaying();
    });
  } else {
    frameScript(1, [this] {
      stop();
      startPlaying();
    });
    frameScript(2, [this] {
      stop();
      stopPlaying();
    });
  }
}

MusicPlayer::~MusicPlayer() {
  endPlayback();
}

void MusicPlayer::SoundSwich() {
  sound = SaveStore(*this).getBool("soundd");
  if (platform::Sound* out = stage().services().sound) out->setVolume(sound ? 0 : kVolumeOn);
}

void MusicPlayer::startPlaying() {
  SoundSwich();
  if (!member_.rush && !subscribed_) {
    addAppListener(platform::AppEvent::Deactivate, kAppTag, [this] { Pause(); });
    addAppListener(platform::AppEvent::Activate, kAppTag, [this] { unPause(); });
    subscribed_ = true;
  }
  startPlayback();
}

void MusicPlayer::stopPlaying() {
  if (subscribed_) {
    removeAppListener(platform::AppEvent::Deactivate, kAppTag);
    removeAppListener(platform::AppEvent::Activate, kAppTag);
    subscribed_ = false;
  }
  endPlayback();
  retired_.reset();
}

void MusicPlayer::Reset() {
  endPlayback();
  retired_.reset();
  gotoAndStop(1);
}

void MusicPlayer::Pause() {
  endPlayback();
}

void MusicPlayer::unPause() {
  if (playingNow()) return;
  startPlayback();
}

void MusicPlayer::rePlayBGM() {
  // This runs inside the finished playback's own completion call: keep that object alive until the
  // next start or stop instead of destroying it under its caller.
  if (bgm_channel) {
    if (!discarded()) disown(bgm_channel.get());
    retired_ = std::move(bgm_channel);
  }
  startPlayback();
}

bool MusicPlayer::playingNow() const {
  return bgm_channel != nullptr && bgm_channel->playing();
}

void MusicPlayer::startPlayback() {
  endPlayback();
  if (discarded()) return;
  platform::Sound* out = stage().services().sound;
  if (out == nullptr) return;
  platform::Handle<MusicPlayer> self(this);
  bgm_channel = out->playMusic(member_.file, kRepeatCount, [self] {
    if (MusicPlayer* player = self.get()) player->rePlayBGM();
  });
  if (bgm_channel) own(bgm_channel.get());
}

void MusicPlayer::endPlayback() {
  if (!bgm_channel) return;
  if (!discarded()) disown(bgm_channel.get());
  bgm_channel->stop();
  bgm_channel.reset();
}

void MusicPlayer::onDiscarded() {
  // The runtime has disposed the owned playback already; drop it so nothing refers to it.
  bgm_channel.reset();
  retired_.reset();
}

}  // namespace game
