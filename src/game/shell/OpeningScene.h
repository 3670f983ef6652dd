// The opening scene on AppRoot "opening": prologue, name entry, naming page, tutorial, new game.
#pragma once

#include <string>

#include "game/shell/PageHost.h"
#include "game/shell/ScreenMetrics.h"
#include "platform/Clip.h"

namespace game {

class TypingTextBox;

// OpeningScene (シンボル187_8), the first-run scene. It owns the screen metrics it measures on its
// frame 1 (stored only with the new game), the names the player sends, and the page its text box
// types. Every move of the scene is a one-frame step that halts: the box's hand-over, or the send.
class OpeningScene : public platform::Clip, public PageHost {
 public:
  static constexpr const char* kSymbol = "シンボル187_8";
  static constexpr int kNameEntryFrame = 2;
  static constexpr int kNamingFrame = 3;
  static constexpr int kFirstTutorialFrame = 4;
  static constexpr int kNewGameFrame = 18;
  // The text box sits this far above the bottom (layout rule).
  static constexpr double kBoxLift = 125;

  // Registers the scene's eighteen frame scripts.
  OpeningScene();

  // Tap handler of sendBtn: store both names and go on, or show the warning.
  void sendBtnClick();

  ScreenMetrics metrics;  // sh, sw, ssh, ssw, hhhh, hhhhh, pad, ps as measured on frame 1
  std::string fname;
  std::string mname;
  bool ft = false;

 private:
  // Frame 1: measure the screen, place the box, type the prologue.
  void prologue();
  // Frame 2: hide the box, fill the name fields, listen to the send button.
  void nameEntry();
  // Frame 3: the heroine's full name in the naming page.
  void namingPage();
  // Frames 4 to 17: one tutorial page each.
  void tutorialPage(int page);
  // Frame 18: the new game with one flush, then the shop floor.
  void newGame();
  // Sets the page and (re)starts the text box on it.
  void showPage(std::string page);
  // The placed textBox (a defect when the frame lacks it).
  TypingTextBox* box() const;
  // The input field of the name-entry instance (fnameText or mnameText).
  platform::TextField* nameField(const char* instance) const;
};

}  // namespace game
