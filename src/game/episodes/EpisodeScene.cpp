// The episode player: the script of each kind of frame, and the end's road back.
#include "game/episodes/EpisodeScene.h"

#include "game/shell/AppRoot.h"
#include "game/shell/Bust.h"
#include "game/shell/SavedValues.h"
#include "game/shell/ScreenMetrics.h"
#include "game/shell/ShellData.h"
#include "game/shell/TypingTextBox.h"

namespace game {

namespace {
constexpr const char* kMouseUpTag = "MouseUp";
}  // namespace

EpisodeScene::EpisodeScene(const EpisodeRecord& record) : record_(record) {
  for (int k = 1; k <= record_.frameCount(); ++k) {
    switch (record_.frame(k)) {
      case EpisodeFrame::Intro:
        frameScript(k, [this] { stop(); });
        break;
      case EpisodeFrame::SetUp:
        frameScript(k, [this] { setUp(); });
        break;
      case EpisodeFrame::Page:
        frameScript(k, [this, k] { pageFrame(k); });
        break;
      case EpisodeFrame::TapStill:
        frameScript(k, [this] { tapStill(); });
        break;
      case EpisodeFrame::Transition:
        frameScript(k, [this] { transition(); });
        break;
      case EpisodeFrame::End:
        frameScript(k, [this] { end(); });
        break;
    }
  }
}

void EpisodeScene::onCreated() {
  Bust::prepareMoods(*this, record_.boy);
}

TypingTextBox* EpisodeScene::box() const {
  return instanceAs<TypingTextBox>("textBox");
}

void EpisodeScene::stopMusic(const std::string& name) {
  if (platform::Clip* player = instance(name)) player->gotoAndStop(2);
}

void EpisodeScene::showPage(int frame) {
  const PageRecord& page = record_.page(frame);
  myData = page.compose(PageNames{mname, {}, boyLabel_});
  Bust::showFor(*this, &page);
  // On the set-up frame the box has just been created on its frame 1, so this starts nothing and
  // the box starts after this script, on the page just set; later it restarts from its frame 2.
  if (TypingTextBox* textBox = box()) textBox->gotoAndStop(1);
}

void EpisodeScene::setUp() {
  stop();
  platform::Store& store = SaveStore(*this);
  mname = readSavedName(store, "mname").value_or("");
  const ScreenMetrics metrics = ScreenMetrics::read(store);
  ssh = metrics.ssh;
  bottomEdgeY = metrics.bottomEdgeY;
  pad = metrics.pad;
  boyLabel_ = ShellData::of(*this).boys.of(record_.boy);
  if (TypingTextBox* textBox = box()) {
    textBox->y = metrics.bottomY(kBoxLift);
    Bust::standOn(*this, *textBox);
  }
  showPage(2);
}

void EpisodeScene::pageFrame(int frame) {
  stop();
  if (frame == record_.switchFrame) stopMusic(record_.music);
  const EpisodeFrame before = record_.frame(frame - 1);
  if (before == EpisodeFrame::TapStill || before == EpisodeFrame::Transition) {
    if (TypingTextBox* textBox = box()) textBox->visible = true;
  }
  showPage(frame);
}

void EpisodeScene::tapStill() {
  stop();
  if (TypingTextBox* textBox = box()) textBox->visible = false;
  Bust::showFor(*this, nullptr);
  // Added while the release that ended the last page is delivered, so it hears the next one only.
  addStageRelease(kMouseUpTag, [this](const platform::TouchEvent&) { MouseUp(); });
}

void EpisodeScene::MouseUp() {
  removeStageRelease(kMouseUpTag);
  nextFrame();
}

void EpisodeScene::transition() {
  stop();
  if (TypingTextBox* textBox = box()) textBox->visible = false;
  Bust::showFor(*this, nullptr);
}

void EpisodeScene::end() {
  stop();
  stopMusic(record_.endMusic());
  // The move below discards this scene with its router: nothing of it is touched afterwards.
  AppRoot& root = AppRoot::of(*this);
  const bool liveFirstMeeting = record_.firstMeeting && !root.aflag;
  root.storyEnded(record_.boy, liveFirstMeeting);
  if (liveFirstMeeting) {
    root.moveTo("game");
  } else {
    root.moveTo("cm");
  }
}

}  // namespace game
