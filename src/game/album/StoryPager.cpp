// The story pager: its pages, the arrows and its release.
#include "game/album/StoryPager.h"

#include "game/album/AlbumPage.h"
#include "game/shell/PressButton.h"
#include "game/shell/TapHook.h"
#include "platform/Defect.h"

namespace game {

namespace {
// The tag of the arrows' tap handlers.
constexpr const char* kTapTag = "StoryPager";
}  // namespace

// Switches between two menu pages with a pair of arrows, keeping the current page in `flag`. The
// page scripts set `flag` and `flip` reads it to choose the next label. The constructor takes no
// row, as both pagers behave alike and differ only by symbol.
const std::vector<StoryPager::Member>& StoryPager::members() {
  static const std::vector<Member> table = {{1, "シンボル902_91_c1"}, {2, "シンボル902_91_c2"}};
  return table;
}

StoryPager* StoryPager::host(const platform::Clip& inside) {
  for (platform::Clip* up = inside.parent(); up != nullptr; up = up->parent()) {
    if (auto* pager = dynamic_cast<StoryPager*>(up)) return pager;
  }
  platform::reportDefect("symbol " + inside.symbol().name + " (instance \"" + inside.name() +
                         "\") sits on no story pager");
  return nullptr;
}

StoryPager::StoryPager() {
  frameScript("sto1", [this] { page1(); });
  frameScript("sto2", [this] { page2(); });
}

void StoryPager::page1() {
  stop();
  if (Clip* ss = instance("ss")) ss->gotoAndStop(1);
  flag = 1;
  // The arrows are hooked on this page only; the pager opens here, so page 2 relies on the
  // handlers already attached.
  hookTap(instance("leftBtn"), kTapTag, this, &StoryPager::leftBtnClick, true);
  hookTap(instance("rightBtn"), kTapTag, this, &StoryPager::rightBtnClick, true);
}

void StoryPager::page2() {
  stop();
  if (Clip* ss = instance("ss")) ss->gotoAndStop(2);
  flag = 2;
}

void StoryPager::flip(const char* arrow) {
  if (Clip* button = instance(arrow)) button->gotoAndPlay(PressButton::kPressLabel);
  // Two pages make both arrows equivalent: `flag` 1 leads to "sto2", whose script sets 2, and the
  // next tap leads back to "sto1".
  gotoAndStop(flag == 1 ? "sto2" : "sto1");
}

void StoryPager::Reset() {
  // When no page is found the banner step is skipped, but the arrows are still released.
  if (AlbumPage* page = AlbumPage::host(*this)) page->adOff();
  hookTap(child("leftBtn"), kTapTag, this, &StoryPager::leftBtnClick, false);
  hookTap(child("rightBtn"), kTapTag, this, &StoryPager::rightBtnClick, false);
}

}  // namespace game
