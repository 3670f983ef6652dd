// The talk scene player: one conversation of a boy's visit, played from its record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/shell/PageHost.h"
#include "game/talk/TalkBook.h"
#include "platform/Clip.h"

namespace game {

class AffectionBar;
class TypingTextBox;

// One TalkScene class runs all 32 talks; each is a script of the talk book. The scene halts on every
// frame and moves only when its text box hands over, an answer is tapped, or a jump sends it to "end":
//  - frame 1 reads the heroine's name, the screen metrics and the visit charges left, places the text
//    box by the bottom rule with the two busts standing on it and types the first opening line;
//  - a line frame shows the box again when it opens a reply block, stops the rain where the record
//    says so (and brings the main music back), types its page with its speaker's bust on the page's
//    mood and, on the second closing line, sets the bar's tint back to plain;
//  - choice frame K hides the box, shows the boy's bust on the mood of the line before it (his own
//    line's, neutral after hers) and arms the three answer buttons of question K (placed there only);
//  - every other frame hides both busts;
//  - an answer makes the award, the sound and the tint of its label's kind, replays the bar when it
//    awards, and moves to its reply block;
//  - a jump frame hides the box and moves to "end";
//  - the end frame stops the rain, makes sure the bar has applied the award, sets `kflag` to the
//    boy's level and leaves for his level story (after a level-up: main music off, `aflag` false), the
//    floor with `mflag` (no charge left) or the interstitial screen.
class TalkScene : public platform::Clip, public PageHost {
 public:
  // The text box sits this far above the bottom (layout rule).
  static constexpr double kBoxLift = 125;

  // A scene of the book; it keeps the book alive while it plays.
  TalkScene(std::shared_ptr<const TalkBook> book, const TalkScript& script);

  const TalkScript& script() const { return script_; }

  // What frame 1 reads.
  std::string mname;
  double ssh = 0, bottomEdgeY = 0, pad = 0;  // bottomEdgeY is the stored hhhhh
  double kpkp = 0;  // the visit charges left after this visit (NaN when the save has none)
  // The bar's tints.
  platform::ColorTransform color_p, color_n, color_b;

  // The answer handler of button 1..9.
  void serectBtnClick(int button);
  // The three answer sounds.
  void playClickSound();
  void loveClick();
  void dameClick();

 protected:
  // The speakers' moods are made ready as the talk is placed.
  void onCreated() override;

 private:
  // Frame 1: reads the store, places the box, builds the tints, types the first line.
  void start();
  // Entering a frame of the record.
  void enter(const TalkFrame& frame);
  // A line frame: the box shown again after a choice or a jump, the rain's early stop, the page, the
  // tint reset.
  void lineFrame(const TalkFrame& frame);
  // A choice frame: the box hidden, the boy's bust shown, the question's three buttons captioned and
  // armed.
  void choiceFrame(const TalkFrame& frame);
  // The boy's look while a question waits: his mood on the line before it, neutral when it was not his.
  Mood askingMood(const TalkFrame& choice) const;
  // A jump frame: the box hidden, on to "end".
  void jumpFrame();
  // The end frame: the rain stopped, the award applied, `kflag` set, AppRoot moved on.
  void endFrame();
  // The one event sound of an answer.
  void playSound(const char* sound);
  // The placed text box and bar (a defect when the frame lacks them).
  TypingTextBox* box() const;
  AffectionBar* bar() const;

  std::shared_ptr<const TalkBook> book_;
  const TalkScript& script_;
};

}  // namespace game
