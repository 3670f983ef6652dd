// The opening scene on AppRoot "opening": prologue, name entry, naming page, tutorial, new game.
#pragma once

#include <string>

#include "game/shell/PageHost.h"
#include "game/shell/ScreenMetrics.h"
#include "game/text/PageRecord.h"
#include "platform/Clip.h"

namespace game {

class TypingTextBox;

// OpeningScene (シンボル187_8), the first-run scene. It owns the screen metrics it measures on its
// frame 1 (stored only with the new game), the names the player sends, and the page its text box
// types. Every move of the scene is a one-frame step that halts: the box's hand-over, or the send.
//
// Its frames are found by the labels of its timeline: one page frame for each of the prologue and
// the naming page, one for each tutorial page from "tutorial" on, and "newgame" right after the
// last (the start-up check of its binding holds the timeline to the tutorial's page list).
class OpeningScene : public platform::Clip, public PageHost {
 public:
  static constexpr const char* kSymbol = "シンボル187_8";
  static constexpr const char* kPrologueLabel = "prologue";
  static constexpr const char* kNameEntryLabel = "names";
  static constexpr const char* kNamingLabel = "naming";
  static constexpr const char* kTutorialLabel = "tutorial";
  static constexpr const char* kNewGameLabel = "newgame";
  // The text box sits this far above the bottom (layout rule).
  static constexpr double kBoxLift = 125;

  // Registers the scripts of the labelled frames (the tutorial's follow once on the stage).
  OpeningScene();

  // Tap handler of sendBtn: store both names and go on, or show the warning.
  void sendBtnClick();

  ScreenMetrics metrics;  // sh, sw, ssh, ssw, hhhh, hhhhh, pad, ps as measured on frame 1
  std::string fname;
  std::string mname;
  bool ft = false;

 private:
  // Registers one script per tutorial page, from the frame labelled "tutorial" on.
  void onCreated() override;
  // "prologue" (frame 1): measure the screen, place the box, type the prologue.
  void prologue();
  // "names": hide the box, fill the name fields, listen to the send button.
  void nameEntry();
  // "naming": the heroine's full name in the naming page.
  void namingPage();
  // From "tutorial" on: one tutorial page each (page from 0).
  void tutorialPage(size_t page);
  // "newgame": the new game with one flush, then the shop floor.
  void newGame();
  // Composes the page with the heroine's names and (re)starts the text box on it.
  void showPage(const PageRecord& page);
  // The placed textBox (a defect when the frame lacks it).
  TypingTextBox* box() const;
};

}  // namespace game
