// Music players: clips that stream one music file while they stand on their playing frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Clip.h"
#include "platform/Services.h"

namespace game {

// One MusicPlayer class runs all seven players; each member is a row of the table (its symbol, its
// file, and whether it is the rush player). A looping player plays on frame 1, stops on frame 2,
// stops on the app's deactivate and starts its file again from the beginning on activate. The rush
// player idles on frame 1, plays on frame 2, is stopped by Reset and ignores the app's events. A player
// owns its current playback: when the player leaves the display the playback ends with it.
class MusicPlayer : public platform::Clip {
 public:
  struct Member {
    std::string symbol;
    std::string file;      // under the shipped music folder
    std::string instance;  // the name its hosts give it
    bool rush = false;     // idles on frame 1, plays on frame 2, stopped by Reset
  };
  // The seven players.
  static const std::vector<Member>& members();

  // A player of one member of the table; registers its two frames.
  explicit MusicPlayer(const Member& member);
  ~MusicPlayer() override;

  // Applies store key soundd to the global volume: 0.4, or 0 when muted.
  void SoundSwich();
  // The rush player's stop: ends the playback and returns to the idle frame 1.
  void Reset();
  // Deactivate: ends the playback; the player stays on its playing frame.
  void Pause();
  // Activate: starts the file again from its beginning (a playback already running is kept).
  void unPause();
  // A playback completed: starts the next one, so the music never ends by itself.
  void rePlayBGM();

  // soundd as last read by SoundSwich.
  bool sound = false;

  // True while a playback of the file is running.
  bool playingNow() const;
  // The music file this player streams.
  const std::string& file() const { return member_.file; }

 protected:
  // Drops the playback the runtime has just ended with the clip.
  void onDiscarded() override;

 private:
  // Frame 1 of a looping player, frame 2 of the rush player.
  void startPlaying();
  // Frame 2 of a looping player.
  void stopPlaying();
  // Starts one playback of ten repeats from position 0, replacing any earlier one.
  void startPlayback();
  // Ends and drops the current playback, if any.
  void endPlayback();

  Member member_;
  std::unique_ptr<platform::MusicStream> bgm_channel;
  std::unique_ptr<platform::MusicStream> retired_;  // a finished playback, freed at the next change
  bool subscribed_ = false;
};

}  // namespace game
