// The opening scene: its labelled frames, the name entry's send and the new game.
#include "game/shell/OpeningScene.h"

#include "game/shell/AppRoot.h"
#include "game/shell/NameEntry.h"
#include "game/shell/SaveKeys.h"
#include "game/shell/SavedValues.h"
#include "game/shell/ShellData.h"
#include "game/shell/TypingTextBox.h"
#include "platform/Render.h"
#include "platform/Stage.h"

namespace game {

namespace {
// Plays the first run as a chain of halted frames. The constructor and onCreated tie a script to
// each frame, and each script stops the timeline before it does its work. Page scripts go through
// showPage, which fills myData before it restarts the box. A successful send stores the names, the
// naming page reads them back into fname and mname, and the tutorial pages reuse those. The
// metrics measured by the prologue wait in memory until newGame stores them.
constexpr const char* kSendTag = "sendBtnClick";
}  // namespace

OpeningScene::OpeningScene() {
  frameScript(kPrologueLabel, [this] { prologue(); });
  frameScript(kNameEntryLabel, [this] { nameEntry(); });
  frameScript(kNamingLabel, [this] { namingPage(); });
  frameScript(kNewGameLabel, [this] { newGame(); });
}

void OpeningScene::onCreated() {
  const int first = symbol().frameOf(kTutorialLabel);
  const size_t pages = ShellData::of(*this).texts.tutorial.size();
  for (size_t page = 0; page < pages; ++page) {
    frameScript(first + static_cast<int>(page), [this, page] { tutorialPage(page); });
  }
}

TypingTextBox* OpeningScene::box() const {
  return instanceAs<TypingTextBox>("textBox");
}

void OpeningScene::showPage(const PageRecord& page) {
  myData = page.compose(PageNames{mname, fname, {}});
  // On the frame where the box is first shown it is already on its frame 1, so this starts nothing
  // and the box starts after this script, on the page just set.
  if (TypingTextBox* textBox = box()) {
    textBox->visible = true;
    textBox->gotoAndStop(1);
  }
}

void OpeningScene::prologue() {
  stop();
  metrics = ScreenMetrics::measure(stage().services().screen);
  if (TypingTextBox* textBox = box()) textBox->y = metrics.bottomY(kBoxLift);
  showPage(ShellData::of(*this).texts.prologue);
}

void OpeningScene::nameEntry() {
  stop();
  if (TypingTextBox* textBox = box()) textBox->visible = false;
  showNameFields(*this, fname, mname);
  // The page the names lead to is made ready while they are typed.
  stage().prepareNext(*this, {{symbol().name, currentFrame() + 1, platform::stagePlace(*this)}});
  if (platform::Clip* send = instance("sendBtn")) {
    send->addTouch(platform::TouchType::Tap, kSendTag,
                   [this](const platform::TouchEvent&) { sendBtnClick(); });
  }
}

void OpeningScene::sendBtnClick() {
  // After a refused send the listener stays, so the player can correct the names and tap again.
  if (!sendNames(*this, fname, mname)) return;
  if (platform::Clip* send = instance("sendBtn")) send->removeTouch(platform::TouchType::Tap, kSendTag);
  nextFrame();
}

void OpeningScene::namingPage() {
  stop();
  platform::Store& store = SaveStore(*this);
  fname = readSavedName(store, "fname").value_or("");
  mname = readSavedName(store, "mname").value_or("");
  showPage(ShellData::of(*this).texts.naming);
}

void OpeningScene::tutorialPage(size_t page) {
  stop();
  showPage(ShellData::of(*this).texts.tutorial.at(page));
}

void OpeningScene::newGame() {
  stop();
  AppRoot& root = AppRoot::of(*this);
  root.launchInterstitialDone();
  ft = true;
  platform::Store& store = SaveStore(*this);
  writeNewGame(store);
  metrics.store(store);
  store.flushOrRetryLater();
  root.moveTo("game");
}

}  // namespace game
