// Album pages: the table of the six pages, the set-up of the top view and its three buttons.
#include "game/album/AlbumPage.h"

#include "game/shell/AppRoot.h"
#include "game/shell/PressButton.h"
#include "game/shell/ScreenMetrics.h"
#include "game/shell/ShellData.h"
#include "game/shell/TapHook.h"
#include "platform/Defect.h"
#include "platform/Render.h"
#include "platform/Stage.h"

namespace game {

namespace {
// The tag of every tap handler the page attaches.
constexpr const char* kTapTag = "AlbumPage";
// The album page's folder on the ad host.
constexpr const char* kAdFolder = "quarn";
}  // namespace

const std::vector<AlbumPage::Member>& AlbumPage::members() {
  // A page keeps a reference to the row it is given, not a copy, so the table is a static built on
  // the first call and left unchanged after that; a row that moved or died would leave member_
  // dangling.
  static const std::vector<Member> table = {
      {1, "シンボル1108_134_c1", true}, {2, "シンボル1108_134_c2", true},  {3, "シンボル1108_134_c3", true},
      {4, "シンボル1108_134_c4", true}, {5, "シンボル1108_134_c5", false}, {6, "シンボル1108_134_c6", false},
  };
  return table;
}

AlbumPage* AlbumPage::host(const platform::Clip& inside) {
  // The walk starts at the parent, so a page passed in is not its own host, and the nearest page
  // above wins. Only running out of parents reports the defect.
  for (platform::Clip* up = inside.parent(); up != nullptr; up = up->parent()) {
    if (auto* page = dynamic_cast<AlbumPage*>(up)) return page;
  }
  platform::reportDefect("symbol " + inside.symbol().name + " (instance \"" + inside.name() +
                         "\") sits on no album page");
  return nullptr;
}

AlbumPage::AlbumPage(const Member& member) : member_(member) {
  frameScript("top", [this] { SetUP(); });
  if (member_.menus) {
    frameScript("story", [this] { stop(); });
    frameScript("present", [this] { stop(); });
  }
}

void AlbumPage::SetUP() {
  swv.create(WebAdvert::banner(ScreenMetrics::read(SaveStore(*this)), kAdFolder));
  stop();
  if (platform::TextField* name = textField("boyName"))
    name->text = ShellData::of(*this).boys.of(member_.boy);
  hookButtons(true);
  // The story and present menus its buttons open are made ready while the page shows.
  if (member_.menus) {
    const platform::StagePlace at = platform::stagePlace(*this);
    stage().prepareNext(*this, {{symbol().name, symbol().frameOf("story"), at},
                                {symbol().name, symbol().frameOf("present"), at}});
  }
}

void AlbumPage::hookButtons(bool on) {
  hookTap(on ? instance("backBtn") : child("backBtn"), kTapTag, this, &AlbumPage::backBtnClick, on);
  // Pages 5 and 6 stop here, on attach and on release alike, so the two menu buttons are not
  // looked up on pages that have no such views.
  if (!member_.menus) return;
  hookTap(on ? instance("stoBtn") : child("stoBtn"), kTapTag, this, &AlbumPage::stoBtnClick, on);
  hookTap(on ? instance("preBtn") : child("preBtn"), kTapTag, this, &AlbumPage::preBtnClick, on);
}

void AlbumPage::off() {
  adOff();
  hookButtons(false);
}

void AlbumPage::backBtnClick() {
  if (Clip* back = instance("backBtn")) back->gotoAndPlay(PressButton::kPressLabel);
  // The banner and the handlers are released while the page is still in place; moveTo comes last
  // because it leaves this screen.
  off();
  AppRoot::of(*this).moveTo("album");
}

void AlbumPage::stoBtnClick() {
  if (Clip* button = instance("stoBtn")) button->gotoAndPlay(PressButton::kPressLabel);
  // Unlike back, this tap does not call off(), as the page itself stays. The banner runs on until
  // the menu calls adOff() before sending the page back to "top", where SetUP() creates the next
  // one.
  gotoAndStop("story");
}

void AlbumPage::preBtnClick() {
  if (Clip* button = instance("preBtn")) button->gotoAndPlay(PressButton::kPressLabel);
  gotoAndStop("present");
}

}  // namespace game
