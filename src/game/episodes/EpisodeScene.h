// The episode player: one class for every story episode, each run from its record.
#pragma once

#include <cstdint>
#include <string>

#include "game/episodes/EpisodeBook.h"
#include "game/shell/PageHost.h"
#include "platform/Clip.h"

namespace game {

class TypingTextBox;

// EpisodeScene plays one story episode from its record: frame 1 holds while the intro advance clip
// plays; frame 2 reads the heroine's name and the screen metrics, places the text box with the two
// busts standing on it and shows the first page; every page frame sets its page, shows its speaker's
// bust on the page's mood (none for narration and other characters) and restarts the box, whose
// hand-over steps the scene one frame on; a tap-still frame hides the box and the busts and waits for
// a fresh release anywhere; a transition frame hides them while the silent advance clip plays; the end frame
// stops the music, writes the boy to AppRoot `pflag` and goes to "cm" (the first meeting's end played live
// sets `bflag` and goes to "game" instead). It never moves by itself: each move is one step of nextFrame(),
// and the end is the only way out. It owns the page on show, the names it is composed with and the metrics.
class EpisodeScene : public platform::Clip, public PageHost {
 public:
  // The text box sits this far above the bottom (layout rule).
  static constexpr double kBoxLift = 125;

  // A scene of one record; registers the script of each of its frames.
  explicit EpisodeScene(const EpisodeRecord& record);

  // The release handler of a tap-still frame: stops listening, then one frame on.
  void MouseUp();

  const EpisodeRecord& record() const { return record_; }

  std::string mname;       // the heroine's given name, read on the set-up frame
  double ssh = 0;          // stage height
  double bottomEdgeY = 0;  // hhhhh: stage y of the visible bottom edge
  double pad = 0;          // screen height over width

 protected:
  // The speakers' moods are made ready as the episode is placed.
  void onCreated() override;

 private:
  // Frame 2: the store's values, the box's place and the first page.
  void setUp();
  // A page frame: its page into myData and the box restarted (shown again after a still).
  void pageFrame(int frame);
  // A tap-still frame: the box hidden, MouseUp listening.
  void tapStill();
  // A transition frame: the box hidden until the silent advance clip moves on.
  void transition();
  // The end frame: the music stopped, pflag, and the road back.
  void end();
  // Composes the page of a frame and restarts the box on it.
  void showPage(int frame);
  // The placed text box (a defect when the frame lacks it).
  TypingTextBox* box() const;
  // Sends a music player to its stopped frame 2.
  void stopMusic(const std::string& name);

  const EpisodeRecord& record_;
  std::string boyLabel_;
};

}  // namespace game
