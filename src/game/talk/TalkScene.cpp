// The talk scene player: frame 1, line, choice, jump and end frames, and the answer handlers.
#include "game/talk/TalkScene.h"

#include "game/boys/AffectionBar.h"
#include "game/boys/VisitScreen.h"
#include "game/shell/AppRoot.h"
#include "game/shell/Bust.h"
#include "game/shell/PressButton.h"
#include "game/shell/SavedValues.h"
#include "game/shell/ScreenMetrics.h"
#include "game/shell/ShellData.h"
#include "game/shell/TypingTextBox.h"
#include "platform/Stage.h"

namespace game {

namespace {
constexpr const char* kAnswerTag = "serectBtnClick";
// The text field of an answer button that shows its caption.
constexpr const char* kCaptionField = "answerText";

// The instance name of answer button 1..9.
std::string buttonName(int button) {
  return "serect" + std::to_string(button) + "Btn";
}
}  // namespace

TalkScene::TalkScene(std::shared_ptr<const TalkBook> book, const TalkScript& script)
    : book_(std::move(book)), script_(script) {
  for (const TalkFrame& frame : script_.record.frames) {
    frameScript(frame.number, [this, &frame] { enter(frame); });
  }
}

void TalkScene::onCreated() {
  Bust::prepareMoods(*this, script_.record.boy);
}

TypingTextBox* TalkScene::box() const {
  return instanceAs<TypingTextBox>("textBox");
}

AffectionBar* TalkScene::bar() const {
  return instanceAs<AffectionBar>("bar1");
}

void TalkScene::enter(const TalkFrame& frame) {
  stop();
  if (frame.number == 1) start();
  // A line frame shows its page's bust; a choice frame shows the boy's own (below); the rest neither.
  if (frame.kind != TalkFrame::Kind::Line) Bust::showFor(*this, nullptr);
  switch (frame.kind) {
    case TalkFrame::Kind::Line:
      lineFrame(frame);
      break;
    case TalkFrame::Kind::Choice:
      choiceFrame(frame);
      break;
    case TalkFrame::Kind::Jump:
      jumpFrame();
      break;
    case TalkFrame::Kind::End:
      endFrame();
      break;
  }
}

void TalkScene::start() {
  platform::Store& store = SaveStore(*this);
  mname = readSavedName(store, "mname").value_or("");
  const ScreenMetrics metrics = ScreenMetrics::read(store);
  ssh = metrics.ssh;
  bottomEdgeY = metrics.bottomEdgeY;
  pad = metrics.pad;
  // The visit screen stored the spent charge before its talk button could be tapped: 0 means this
  // visit used the last one. An absent key reads as not-a-number, which is not 0.
  kpkp = static_cast<double>(readSavedInt(store, "kpkp"));
  if (TypingTextBox* textBox = box()) {
    textBox->y = metrics.bottomY(kBoxLift);
    Bust::standOn(*this, *textBox);
  }
  color_p = {1, 0.7, 0.9, 1, 0, 0, 0};
  color_n = {1, 1, 1, 1, 0, 0, 0};
  color_b = {0.7, 0.9, 1, 1, 0, 0, 0};
}

void TalkScene::lineFrame(const TalkFrame& frame) {
  TypingTextBox* textBox = box();
  // A reply block follows a choice or a jump frame, both of which hid the box.
  if (!frame.label.empty() && textBox) textBox->visible = true;
  if (frame.stopsRain) {
    if (Clip* rain = instance("ame")) rain->gotoAndStop(2);
    if (Clip* bgmc = AppRoot::of(*this).instance("bgmc")) bgmc->gotoAndStop(1);
  }
  const PageNames names{mname, {}, ShellData::of(*this).boys.of(script_.record.boy)};
  const PageRecord& page = script_.page(frame.number);
  myData = page.compose(names);
  Bust::showFor(*this, &page);
  // On frame 1 the box is new and already on its frame 1: the move starts nothing and the box starts
  // after this script on the page just set. Elsewhere it rests on its frame 2 and starts here.
  if (textBox) textBox->gotoAndStop(1);
  if (frame.tintReset) {
    if (AffectionBar* b = bar()) b->colorTransform = color_n;
  }
}

Mood TalkScene::askingMood(const TalkFrame& choice) const {
  // A question is reached from the line just before it in the record: the opening's last line or the
  // last line of the good reply that leads on.
  for (int n = choice.number - 1; n >= 1; --n) {
    const TalkFrame& before = script_.record.frame(n);
    if (before.kind != TalkFrame::Kind::Line) continue;
    const PageRecord& page = script_.page(n);
    const bool his = page.speaker == Speaker::Boy || page.speaker == Speaker::PlainBoy;
    return his ? page.mood : Mood::Neutral;
  }
  return Mood::Neutral;
}

void TalkScene::choiceFrame(const TalkFrame& frame) {
  TypingTextBox* textBox = box();
  if (textBox) textBox->visible = false;
  // The buttons ride with the box, which the bottom rule lowers on tall screens: the lowest keeps
  // covering the bust's foot where the hidden box stood.
  const double lift = textBox ? textBox->y - TalkLayout::kBoxY : 0;
  // The boy waits for the answer in sight, though the box is away: on the look of his last line, or
  // plainly when she spoke last.
  if (Bust* boyBust = instanceAs<Bust>(Bust::kBoy)) {
    boyBust->visible = true;
    boyBust->showMood(askingMood(frame));
  }
  for (int i = 1; i <= 3; ++i) {
    const int button = 3 * (frame.question - 1) + i;
    Clip* clip = instance(buttonName(button));
    if (clip == nullptr) continue;
    clip->y = TalkLayout::kButtonY[static_cast<size_t>(i - 1)] + lift;
    if (platform::TextField* caption = clip->textField(kCaptionField))
      caption->text = script_.caption(button);
    clip->addTouch(platform::TouchType::Tap, kAnswerTag,
                   [this, button](const platform::TouchEvent&) { serectBtnClick(button); });
  }
}

void TalkScene::serectBtnClick(int button) {
  const std::string& label = script_.record.buttonLabel(button);
  const std::optional<Answer> answer = Answer::of(label);
  const int choice = script_.record.choiceFrame((button - 1) / 3 + 1);
  // A tap that reaches a button of a question no longer asked does nothing.
  if (!answer || currentFrame() != choice) return;
  AffectionBar* b = bar();
  Clip* pressed = instance(buttonName(button));
  if (b && answer->award) b->exp = *answer->award;
  // The answer buttons press silently: the answer's own sound is the one sound of the tap.
  if (pressed) pressed->gotoAndPlay(PressButton::kPressLabel);
  playSound(answer->sound);
  if (b && answer->tint == Answer::Tint::Pink) b->colorTransform = color_p;
  if (b && answer->tint == Answer::Tint::Blue) b->colorTransform = color_b;
  if (pressed) pressed->removeTouch(platform::TouchType::Tap, kAnswerTag);
  if (b && answer->replaysBar()) b->gotoAndPlay(1);
  gotoAndStop(label);
}

void TalkScene::playSound(const char* sound) {
  const std::string name = sound;
  if (name == "loveSE") {
    loveClick();
  } else if (name == "dameSE") {
    dameClick();
  } else {
    playClickSound();
  }
}

void TalkScene::playClickSound() {
  if (platform::Sound* out = stage().services().sound) out->playEffect("ClickSE");
}

void TalkScene::loveClick() {
  if (platform::Sound* out = stage().services().sound) out->playEffect("loveSE");
}

void TalkScene::dameClick() {
  if (platform::Sound* out = stage().services().sound) out->playEffect("dameSE");
}

void TalkScene::jumpFrame() {
  if (TypingTextBox* textBox = box()) textBox->visible = false;
  gotoAndStop("end");
}

void TalkScene::endFrame() {
  const int boy = script_.record.boy;
  if (script_.record.rain) {
    if (Clip* rain = instance("ame")) rain->gotoAndStop(2);
  }
  AffectionBar* b = bar();
  // Taps batched between two frames can reach the end before the replayed bar has reached its update
  // frame: the update runs now, once, so the level read below already holds this talk's award.
  if (b) b->settle();
  AppRoot& root = AppRoot::of(*this);
  root.talkEnded(static_cast<int>(readSavedInt(SaveStore(*this), AffectionBar::of(boy).levelKey)));
  if (b && b->flag) {
    if (Clip* bgmc = root.instance("bgmc")) bgmc->gotoAndStop(2);
    root.talkLevelledUp();
    root.moveTo(VisitScreen::members().at(static_cast<size_t>(boy - 1)).storyLabel);
  } else if (kpkp == 0) {
    root.talkEndedWithoutCharge();
    root.moveTo("game");
  } else {
    root.moveTo("cm");
  }
}

}  // namespace game
