// The tutorial replay on AppRoot "tyut": the opening's tutorial pages typed again over pictures of
// the game's screens, then back to the shop floor.
#pragma once

#include <vector>

#include "game/shell/PageHost.h"
#include "game/text/PageRecord.h"
#include "platform/Clip.h"

namespace game {

class TypingTextBox;

// TutorialScene (シンボル520_148) pages through the tutorial's one page list, the same pages the
// opening shows after the name entry. Frame 1 reads the screen metrics, places the text box and
// shows the first page; frame K shows page K; the frame after the last page moves AppRoot to "game",
// where the floor rebuilds itself from the store. Like a story episode it moves only when the text
// box hands over, one frame at a time, and the end is the only way out. Unlike one it has no intro,
// no music of its own (AppRoot's main music plays on), sets no AppRoot flag and writes nothing to
// the store. Its timeline is one frame per page and one end frame; the start-up check of its binding
// holds the timeline to the page list.
class TutorialScene : public platform::Clip, public PageHost {
 public:
  static constexpr const char* kSymbol = "シンボル520_148";
  // The text box sits this far above the bottom (layout rule).
  static constexpr double kBoxLift = 125;

  // A scene of the tutorial's pages (page K on frame K); registers the script of every frame.
  explicit TutorialScene(const std::vector<PageRecord>& pages);

  double ssh = 0;          // stage height, read on frame 1
  double bottomEdgeY = 0;  // hhhhh: stage y of the visible bottom edge, read on frame 1
  double pad = 0;          // screen height over width, read on frame 1

 private:
  // Frame 1: the metrics read, the box placed, the first page shown.
  void setUp();
  // Frame K: page K shown.
  void pageFrame(int frame);
  // The frame after the last page: back to the shop floor.
  void end();
  // Composes page K and restarts the box on it.
  void showPage(int frame);
  // The placed text box (a defect when the frame lacks it).
  TypingTextBox* box() const;

  const std::vector<PageRecord>& pages_;
};

}  // namespace game
