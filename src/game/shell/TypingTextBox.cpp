// The typing text box: start on frame 1, timer ticks, the completing and the handing-over release.
#include "game/shell/TypingTextBox.h"

#include <algorithm>

#include "game/shell/PageHost.h"
#include "game/shell/Utf16.h"
#include "platform/Defect.h"
#include "platform/Render.h"
#include "platform/Stage.h"

namespace game {

namespace {
constexpr const char* kReleaseTag = "TypingTextBox";
constexpr const char* kField = "myField";
constexpr const char* kMarker = "nexthbt";
constexpr std::string_view kJoiner = "\u2060";  // WORD JOINER: the text format's no-break mark

// A page without its no-break marks.
std::string withoutJoiners(std::string text) {
  for (size_t at; (at = text.find(kJoiner)) != std::string::npos;) text.erase(at, kJoiner.size());
  return text;
}
}  // namespace

const std::vector<TypingTextBox::Member>& TypingTextBox::members() {
  static const std::vector<Member> table = {
      {"シンボル526_9", false},
      {"シンボル1258_77", true},
  };
  return table;
}

TypingTextBox::TypingTextBox(bool toEnd) : toEnd_(toEnd), textTimer(*this, kTypeMs) {
  textTimer.onTick([this] { tick(); });
  frameScript(1, [this] { start(); });
  frameScript(2, [this] { stop(); });
}

bool TypingTextBox::typing() const {
  return currentFrame() == 1 && listening_ && cnt < dataLen;
}

bool TypingTextBox::complete() const {
  return currentFrame() == 1 && listening_ && cnt >= dataLen;
}

void TypingTextBox::start() {
  stop();
  platform::Clip* host = parent();
  parentObject = host;
  // A listener added during a release misses that release, so the tap that started this page
  // does not also complete it.
  addStageRelease(kReleaseTag, [this](const platform::TouchEvent&) { release(); });
  listening_ = true;
  auto* pageHost = dynamic_cast<PageHost*>(host);
  if (pageHost == nullptr) {
    platform::reportDefect("TypingTextBox: its container \"" + (host ? host->name() : std::string()) +
                           "\" is not a page host (derive the host from PageHost)");
  }
  // The field holds the whole page from the start, so the page is set in its lines once and typing
  // only shows more of it. The page's no-break marks (word joiners) hold characters together on a
  // line but are not typed: the copy the box types and counts leaves them out.
  page_ = pageHost ? pageHost->myData : std::string();
  myData = toUtf16(withoutJoiners(page_));
  cnt = 0;
  dataLen = static_cast<int>(myData.size());
  show();
  // The marker needs no reset: it is placed afresh with frame 1 and rests on its waiting frame.
  textTimer.reset();
  textTimer.start();
  // The page this one hands over to is made ready while it is read, and the one after it: a page
  // without a box (a form, a still) may hand over soon after it shows.
  if (host != nullptr) {
    const platform::Symbol& shown = host->symbol();
    const platform::StagePlace at = platform::stagePlace(*host);
    std::vector<platform::Stage::NextFrame> next;
    if (toEnd_) {
      if (const int end = shown.frameOf("end"); end > 0) next.push_back({shown.name, end, at});
    } else {
      for (int frame = host->currentFrame() + 1; frame <= std::min(host->currentFrame() + 2, shown.frames);
           ++frame)
        next.push_back({shown.name, frame, at});
    }
    stage().prepareNext(*this, std::move(next));
  }
}

void TypingTextBox::tick() {
  ++cnt;
  show();
  if (cnt >= dataLen) {
    showMarker();
    textTimer.stop();
  }
}

void TypingTextBox::release() {
  if (cnt < dataLen) {
    showMarker();
    textTimer.stop();
    cnt = dataLen + 1;
    show();
    return;
  }
  textTimer.stop();
  removeStageRelease(kReleaseTag);
  listening_ = false;
  gotoAndStop(2);
  platform::Clip* host = parentObject.get();
  if (host == nullptr) return;
  if (toEnd_) {
    host->gotoAndStop("end");
  } else {
    host->nextFrame();
  }
}

void TypingTextBox::show() {
  if (platform::TextField* field = textField(kField)) {
    const size_t units = static_cast<size_t>(std::max(cnt, 0));
    field->text = page_;
    // The bytes of the page that hold the first `units` typed units, joiners skipped.
    size_t typed = toUtf8(wholePrefix(myData, units)).size(), at = 0;
    while (at < page_.size() && typed > 0) {
      if (page_.compare(at, kJoiner.size(), kJoiner) == 0) {
        at += kJoiner.size();
        continue;
      }
      ++at;
      --typed;
    }
    field->shown = units >= myData.size() ? std::string::npos : at;
  }
}

void TypingTextBox::showMarker() {
  if (platform::Clip* marker = instance(kMarker)) marker->gotoAndStop(2);
}

}  // namespace game
