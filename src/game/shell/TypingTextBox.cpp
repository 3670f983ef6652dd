// The typing text box: start on frame 1, timer ticks, the completing and the handing-over release.
#include "game/shell/TypingTextBox.h"

#include <algorithm>

#include "game/shell/PageHost.h"
#include "game/shell/Utf16.h"
#include "platform/Defect.h"

namespace game {

namespace {
constexpr const char* kReleaseTag = "TypingTextBox";
constexpr const char* kField = "myField";
constexpr const char* kMarker = "nexthbt";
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
  myData = toUtf16(pageHost ? pageHost->myData : std::string());
  cnt = 0;
  dataLen = static_cast<int>(myData.size());
  show();
  // The marker needs no reset: it is placed afresh with frame 1 and rests on its waiting frame.
  textTimer.reset();
  textTimer.start();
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
    size_t units = static_cast<size_t>(std::max(cnt, 0));
    field->text = toUtf8(wholePrefix(myData, units));
  }
}

void TypingTextBox::showMarker() {
  if (platform::Clip* marker = instance(kMarker)) marker->gotoAndStop(2);
}

}  // namespace game
