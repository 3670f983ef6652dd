// AppRoot: the outermost clip, for the whole run of the app.
//
// Every top-level screen sits on one of its labelled frames; a screen changes when some handler moves
// AppRoot to another label (always by label, never by number), and AppRoot halts there: it halts on
// every labelled frame of its symbol, as the library gives them, and plays through the others. Moving AppRoot
// from inside any handler is safe: the screen being left is discarded at once and freed after the
// tick. AppRoot also carries the flags screens leave for one another and the one remembered value of
// the shared random draw.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clip.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

struct ShellData;

// The symbol of the outermost clip.
inline constexpr const char* kRootSymbol = "AppRoot";

// The root of the game. It owns the start-up step (run each time it enters "title"), the flags that
// screens leave for one another during a run (never stored), and the shared random draw. The screens
// themselves are placed on its labelled frames by the asset library.
class AppRoot : public platform::Clip {
 public:
  // Holds the game's data for every screen; the halts and the start-up step follow the symbol's
  // labels once it is attached.
  explicit AppRoot(std::shared_ptr<const ShellData> data);

  // The configuration and texts of this game.
  const ShellData& data() const { return *data_; }

  // The label of the first screen, whose frame holds the start-up step.
  static constexpr const char* kTitleLabel = "title";

  // The AppRoot of the stage any clip sits on.
  static AppRoot& of(const platform::Clip& clip);

  // Moves to a label and halts there.
  void moveTo(std::string_view label) { gotoAndStop(label); }
  // The screen of a label as it would be entered, for its pictures to be made ready before it shows;
  // with an instance of that frame and a frame of the instance's (a label or a number), that instance
  // on that frame as well (a router's choice, a screen's menu). A missing one is a defect.
  std::vector<platform::Stage::NextFrame> nextScreen(std::string_view label, std::string_view instance = {},
                                                     std::string_view frame = {}) const;
  // Shows or hides, together, its floor buttons on "game" (albumBtn, setupBtn, cusBtn, dayBtn,
  // movead) and the coin display bar1; the floor asks for it as panels open and close over it.
  void showFloorButtons(bool shown);

  // One shared draw in 1..range (range >= 2), never the same number twice in a row app-wide.
  int RandGetInt(int range);

  // The running application's identifier and its store, opened by the start-up step.
  std::string appid;
  platform::Store* so = nullptr;

  // --- The route record ---
  // Flags screens leave for one another on the roads between screens; none is stored. They stay
  // plain fields under the names the screens' design gives them (dumps and tests read them by those
  // names), and every road sets them through one of the named calls below, which says what it carries.
  //
  // opf      the launch interstitial is still due in this run.
  //          set: start-up. cleared: launchInterstitialDone(). read: the launch interstitial.
  // aflag    the story playing was opened from the album.
  //          set: albumReplayChosen(). cleared: firstMeetingSwiped(), visitStarted(), presentBought(),
  //          talkLevelledUp(). read: the interstitial screen (back to "plf"), a first meeting's end.
  // bflag    a first meeting has just ended live: the floor opens the review request.
  //          set: storyEnded() of a live first meeting. cleared: requestOpened(). read: the floor.
  // mflag    a talk ended with no visit charge left: the floor offers the boy's video request.
  //          set: talkEndedWithoutCharge(). cleared: requestOpened(), videoRequestDropped().
  //          read: the floor.
  // m1flag   a day-skip video was asked for: the next video finish restores the charges.
  //          set: daySkipVideoAsked(). cleared: daySkipGranted(). read: the floor's video finish.
  // m2flag   a rush video was asked for: the next video finish starts the rush.
  //          set: rushVideoAsked(). cleared: rushEnded(). read: the floor's video finish.
  // pflag    two meanings, one after the other. On the way into a present episode, the present (1-5):
  //          set by presentBought() and albumPresentChosen(), read as presentToPlay() by the
  //          present-episode router. On the way out of any story and from the album top, the boy
  //          (1-4; 5 and 6 for the album's emblems): set by storyEnded() and albumBoyChosen(), read as
  //          boyToReturnTo() by the album page router and the review request.
  // kflag    the level story the level-story router plays.
  //          set: firstMeetingSwiped() (1), talkEnded() (his level), albumLevelStoryChosen().
  // rand_old the last number RandGetInt drew; RandGetInt alone writes and reads it.
  // visitBoy the boy whose visit screen opened last, for the video request panel; set: visitStarted().
  bool opf = false;
  bool m1flag = false;
  bool m2flag = false;
  bool aflag = false;
  bool bflag = false;
  bool mflag = false;
  int pflag = 0;
  int kflag = 0;
  int rand_old = 0;
  int visitBoy = 0;  // 1 to 4; 0 before any visit

  // A never-met boy was swiped: his first meeting (level story 1) plays live.
  void firstMeetingSwiped() {
    kflag = 1;
    aflag = false;
  }
  // A boy's visit screen opened (live, never a replay).
  void visitStarted(int boy) {
    aflag = false;
    visitBoy = boy;
  }
  // Present `present` was bought live: its episode plays next.
  void presentBought(int present) {
    pflag = present;
    aflag = false;
  }
  // A talk ended at the boy's `level`, as stored.
  void talkEnded(int level) { kflag = level; }
  // The talk filled the bar: his next level story plays live.
  void talkLevelledUp() { aflag = false; }
  // The talk spent the last visit charge: the floor offers the boy's video request.
  void talkEndedWithoutCharge() { mflag = true; }
  // A story of `boy` ended; a first meeting played live leaves the review request due.
  void storyEnded(int boy, bool liveFirstMeeting) {
    pflag = boy;
    if (liveFirstMeeting) bflag = true;
  }
  // The album's menus: a replay is chosen, and which one.
  void albumReplayChosen() { aflag = true; }
  void albumLevelStoryChosen(int story) { kflag = story; }
  void albumPresentChosen(int present) { pflag = present; }
  // The album top opened a boy's page (1 to 4, or an emblem's 5 and 6).
  void albumBoyChosen(int boy) { pflag = boy; }
  // A request panel opened: whatever raised it is answered.
  void requestOpened() {
    bflag = false;
    mflag = false;
  }
  // The floor could not offer the video request it was asked for.
  void videoRequestDropped() { mflag = false; }
  // The video offers and the request: which reward the next video finish grants.
  void daySkipVideoAsked() { m1flag = true; }
  void rushVideoAsked() { m2flag = true; }
  void daySkipGranted() { m1flag = false; }
  void rushEnded() { m2flag = false; }
  // The launch interstitial was shown, or the opening made it unnecessary.
  void launchInterstitialDone() { opf = false; }

  // pflag's two readings, named apart.
  int presentToPlay() const { return pflag; }
  int boyToReturnTo() const { return pflag; }

 private:
  std::shared_ptr<const ShellData> data_;

  // Registers a halt on every labelled frame and the start-up step on "title".
  void onCreated() override;
  // The "title" frame: ambient audio, the store, the launch interstitial due, the video-advert service.
  void startUp();
  // Asks for the pictures of the screens a label can lead to (the table in AppRoot.cpp).
  void prepareScreensAfter(std::string_view label);
};

// Opens the app's shared store (every screen opens it itself, by the application identifier).
platform::Store& SaveStore(const platform::Clip& clip);

}  // namespace game
