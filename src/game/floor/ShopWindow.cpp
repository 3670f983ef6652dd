// The shop window: opening on the shop in use, paging, closing.
#include "game/floor/ShopWindow.h"

#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "game/shell/TapHook.h"
#include "platform/Store.h"

namespace game {

namespace {
// Frame scripts drive the window: frame 2 reads the stored shop, hooks the paging buttons and
// jumps to a page frame, whose script records its number in `flag`. The tap handlers work out the
// neighbouring page from `flag` and only move the playhead, leaving the update to the page script.
// Reset undoes the hooks and returns to frame 1, which zeroes `flag`.
constexpr const char* kTapTag = "ShopWindow";
}  // namespace

ShopWindow::ShopWindow() {
  frameScript(1, [this] {
    stop();
    flag = 0;
  });
  frameScript(2, [this] { open(); });
  for (int page = 1; page <= kPages; ++page) frameScript(pageLabel(page), [this, page] { showPage(page); });
}

std::string ShopWindow::pageLabel(int page) {
  return "shop" + std::to_string(page);
}

int ShopWindow::openingPage(int64_t car) {
  // The range is tested in 64 bits before the cast, so 4294967298 opens page 1 instead of being
  // narrowed to 2.
  return car >= 1 && car <= kPages ? static_cast<int>(car) : 1;
}

ShopFloor* ShopWindow::floor() const {
  return AppRoot::of(*this).instanceAs<ShopFloor>("game");
}

void ShopWindow::open() {
  stop();
  platform::Store& store = SaveStore(*this);
  // The floor hid its coin display with its buttons; the window shows it again.
  if (Clip* display = AppRoot::of(*this).instance("bar1")) display->visible = true;
  const int64_t car = readSavedInt(store, "car");
  hookPaging(true);
  gotoAndStop(pageLabel(openingPage(car)));
}

void ShopWindow::showPage(int page) {
  stop();
  if (Clip* indicator = instance("ss")) indicator->gotoAndStop(page);
  flag = page;
}

void ShopWindow::leftBtnClick() {
  if (flag < 1) return;
  // From page 1 this wraps to 3; from 3 it goes to 2. `flag` still holds the old page here.
  turn("leftBtn", flag == 1 ? kPages : flag - 1);
}

void ShopWindow::rightBtnClick() {
  if (flag < 1) return;
  turn("rightBtn", flag == kPages ? 1 : flag + 1);
}

void ShopWindow::turn(const char* button, int page) {
  if (Clip* pressed = instance(button)) pressed->gotoAndPlay("off");
  gotoAndStop(pageLabel(page));
}

void ShopWindow::hookPaging(bool on) {
  struct Hook {
    const char* button;
    void (ShopWindow::*handler)();
  };
  static constexpr Hook kHooks[] = {{"leftBtn", &ShopWindow::leftBtnClick},
                                    {"rightBtn", &ShopWindow::rightBtnClick}};
  for (const Hook& hook : kHooks) hookTap(instance(hook.button), kTapTag, this, hook.handler, on);
}

void ShopWindow::Reset() {
  // Without a floor the restore is skipped, yet the window still unhooks its buttons and closes.
  if (ShopFloor* shopFloor = floor()) {
    shopFloor->bton();
    shopFloor->carset();
  }
  hookPaging(false);
  gotoAndStop(1);
}

}  // namespace game
