// Visiting boys: the table of the four, set-up, swipe, approach and the road to their screens.
#include "game/floor/VisitingBoy.h"

#include <array>
#include <string>

#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "platform/Store.h"

namespace game {

namespace {

constexpr std::array<BoyRow, VisitingBoy::kBoys> kBoyTable{{
    {1, "k1Mc", "k1Art", "k1lev", "k1c", "k1a"},
    {2, "k2Mc", "k2Art", "k2lev", "k2c", "k2a"},
    {3, "k3Mc", "k3Art", "k3lev", "k3c", "k3a"},
    {4, "k4Mc", "k4Art", "k4lev", "k4c", "k4a"},
}};

// Where a swiped boy walks to, and how near counts as there.
constexpr double kMeetX = 280, kMeetY = 480, kNear = 3;
// The x where his walk-in ends.
constexpr double kWalkInEnd = 320;

}  // namespace

const BoyRow& VisitingBoy::row(int number) {
  return kBoyTable.at(static_cast<size_t>(number - 1));
}

VisitingBoy::VisitingBoy(const BoyRow& boy) : boy_(boy) {}

void VisitingBoy::setUpKind() {
  level = readSavedInt(SaveStore(*this), boy_.levelKey);
  if (ShopFloor* f = floor()) f->setBoyOnFloor(true);
  // The screen his swipe leads to is made ready while he walks about: his first meeting (his level
  // story router on its first episode), or his visit screen on its menu.
  const AppRoot& root = AppRoot::of(*this);
  stage().prepareNext(*this, level < 1 ? root.nextScreen(boy_.storyLabel, "storyRouter", "ep1")
                                       : root.nextScreen(boy_.visitLabel, "visit", "2"));
  // The heart over his head marks him among the crowd; it is no part of him a swipe can catch.
  if (platform::Clip* mark = instance("mark")) {
    mark->mouseEnabled = false;
    mark->mouseChildren = false;
  }
}

double VisitingBoy::walkInEnd() const {
  return kWalkInEnd;
}

void VisitingBoy::runKindStep(Step step) {
  if (step == Step::moveStage3) moveStage3();  // the customers' pull and counter test never run here
}

void VisitingBoy::appClick() {
  ShopFloor* f = floor();
  if (f == nullptr || f->rushRunning()) return;  // he ignores swipes during a customer rush
  stopStep(Step::moveStage2);
  f->btoff();
  // Saves and pauses the floor, and with it every actor (this boy too: his walk-in stops and he
  // stops listening), before he walks off to his screen.
  f->Reset();
  startStep(Step::moveStage3);
}

void VisitingBoy::moveStage3() {
  pose("lm");
  face(-1);
  approach({kMeetX, kMeetY}, 10, true);
  if (x >= kMeetX - kNear && x <= kMeetX + kNear && y >= kMeetY - kNear && y <= kMeetY + kNear) {
    stopStep(Step::moveStage3);
    arrive();
  }
}

void VisitingBoy::arrive() {
  AppRoot& root = AppRoot::of(*this);
  const std::string target(level < 1 ? boy_.storyLabel : boy_.visitLabel);
  if (level < 1) {
    // First meeting: the floor music stops and his level 1 is stored before AppRoot moves.
    if (platform::Clip* bgmc = root.instance("bgmc")) bgmc->gotoAndStop(2);
    platform::Store& store = SaveStore(*this);
    store.setInt(boy_.levelKey, 1);
    store.flushOrRetryLater();
    root.firstMeetingSwiped();
  }
  Endm2();
  // Leaving the floor discards it and this boy with it; both are freed after the frame.
  root.moveTo(target);
}

void VisitingBoy::Endm2() {
  if (ShopFloor* f = floor()) f->setBoyOnFloor(false);
  FloorActor::Endm2();
}

}  // namespace game
