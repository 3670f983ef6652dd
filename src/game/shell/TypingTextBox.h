// The typing text box: types its host's page one UTF-16 unit per 50 ms and hands back on a tap. The
// page is laid out whole when it starts; typing shows it from its start, so nothing moves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Clip.h"
#include "platform/Timer.h"

namespace game {

// The dialogue box of every story screen (textBox) and its request-panel variant (text2Box). It owns
// one page at a time: it copies its host's myData on entering its frame 1, types it with its own
// 50 ms timer, completes the line on a release anywhere on the stage, and on the next release rests on
// its idle frame 2 and hands over: the box moves its host one frame on, the variant sends it to "end".
// Removed from the screen, its timer and listener end with it, so it never types or hands over again.
class TypingTextBox : public platform::Clip {
 public:
  struct Member {
    std::string symbol;
    bool toEnd = false;  // the variant: hand over by sending the host to "end"
  };
  static constexpr int kTypeMs = 50;
  // The box and its request-panel variant.
  static const std::vector<Member>& members();

  // A box (toEnd false) or the variant; registers its frames and its timer.
  explicit TypingTextBox(bool toEnd);

  // Its own copy of the page, the units shown, and the page's length in UTF-16 units.
  std::u16string myData;
  int cnt = 0;
  int dataLen = 0;
  // The host, taken when a page starts.
  platform::Handle<> parentObject;

  // A page is being typed (frame 1, before its last unit).
  bool typing() const;
  // A page is fully shown and waits for the hand-over tap (frame 1).
  bool complete() const;

 private:
  // Frame 1: take the host and its page, listen for releases, start typing.
  void start();
  // One unit more; the marker shows when the page is all there.
  void tick();
  // A release anywhere: complete the line, or hand over when it is complete.
  void release();
  // Shows the first cnt units (never half of a surrogate pair).
  void show();
  // The continue marker to its frame 2: the line is complete.
  void showMarker();

  std::string page_;  // the host's page as given, no-break marks included: the field's text
  bool toEnd_;
  bool listening_ = false;
  platform::Timer textTimer;
};

}  // namespace game
