// The tutorial replay: the set-up frame, the page frames and the road back to the floor.
#include "game/episodes/TutorialScene.h"

#include "game/shell/AppRoot.h"
#include "game/shell/ScreenMetrics.h"
#include "game/shell/TypingTextBox.h"

namespace game {

TutorialScene::TutorialScene(const std::vector<PageRecord>& pages) : pages_(pages) {
  const int endFrame = static_cast<int>(pages_.size()) + 1;
  frameScript(1, [this] { setUp(); });
  for (int k = 2; k < endFrame; ++k) frameScript(k, [this, k] { pageFrame(k); });
  frameScript(endFrame, [this] { end(); });
}

TypingTextBox* TutorialScene::box() const {
  return instanceAs<TypingTextBox>("textBox");
}

void TutorialScene::showPage(int frame) {
  // Every page is narration: no speaker label and no name to fill in.
  myData = pages_.at(static_cast<size_t>(frame - 1)).compose(PageNames{});
  // On frame 1 the box has just been created on its frame 1, so this starts nothing and the box
  // starts after this script, on the page just set; later it restarts from its frame 2.
  if (TypingTextBox* textBox = box()) textBox->gotoAndStop(1);
}

void TutorialScene::setUp() {
  stop();
  const ScreenMetrics metrics = ScreenMetrics::read(SaveStore(*this));
  ssh = metrics.ssh;
  bottomEdgeY = metrics.bottomEdgeY;
  pad = metrics.pad;
  if (TypingTextBox* textBox = box()) textBox->y = metrics.bottomY(kBoxLift);
  showPage(1);
}

void TutorialScene::pageFrame(int frame) {
  stop();
  showPage(frame);
}

void TutorialScene::end() {
  stop();
  // The move discards this scene: nothing of it is touched afterwards.
  AppRoot::of(*this).moveTo("game");
}

}  // namespace game
