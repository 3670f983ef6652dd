// The stage: the root of the display tree, and the one place a frame is run.
//
// A front end owns the stage and calls tick() 30 times a second (virtual time in headless), and feeds
// input and application events in between ticks. Everything runs on this one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Clip.h"
#include "platform/Clock.h"
#include "platform/Render.h"
#include "platform/Services.h"

namespace platform {

class Timer;

class Stage {
 public:
  static constexpr double kWidth = 640;
  static constexpr double kHeight = 960;

  Stage(const AssetLibrary& assets, const ClassRegistry& classes, Clock& clock, Services& services);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Creates the root clip of a symbol and enters its frame 1. Call once.
  Clip* start(std::string_view rootSymbol);
  Clip* root() const { return root_.get(); }

  const AssetLibrary& assets() const { return assets_; }
  const ClassRegistry& classes() const { return classes_; }
  Clock& clock() const { return clock_; }
  Services& services() const { return services_; }

  // Runs one frame. The order is spelled out in Stage.cpp.
  void tick();
  // Ticks run so far.
  int64_t tickCount() const { return tickCount_; }

  // --- input, in stage units ---
  void touchDown(Point p);
  void touchMove(Point p);
  void touchUp(Point p);
  bool touchIsDown() const { return touchDown_; }
  // The topmost visible clip that takes input at p (nullptr when none).
  Clip* hitTest(Point p) const;

  // Finds the topmost visible clip named so, anywhere; a dotted path ("setup.myuBtn") names a chain of
  // instances, each inside the one before. nullptr when none is visible.
  Clip* findVisible(std::string_view path) const;

  // --- text input into the focused input field ---
  void focus(Clip* owner, std::string_view fieldName);
  void clearFocus();
  TextField* focusedField() const;
  // Inserts text at the end of the focused field: control characters, bidirectional formatting,
  // byte-order marks and noncharacters never enter a single-line field, and the field's character
  // limit holds, counted in characters as a reader sees them (the rest is refused). A backspace
  // removes the last such character. A hidden field, or one of a
  // hidden clip, takes nothing (nor a backspace) until it shows again.
  void textInput(std::string_view utf8);
  // Removes the focused field's last character.
  void backspace();
  // The return key: a line feed in a multiline field (the limit holds); in a single-line field it
  // ends the editing as a phone keyboard's return does there: nothing enters and the focus goes.
  void enter();

  // --- application events ---
  // Deactivate then activate; an activate with no deactivate before it is ignored.
  void deactivate();
  void activate();
  bool active() const { return active_; }
  // Delivers a service report (video playable, started, finished) to the clips listening.
  void raise(AppEvent event);

  // --- what may show next ---
  // A frame that may show soon: a symbol's frame, entered afresh at a place on the stage.
  struct NextFrame {
    std::string symbol;
    int frame = 1;
    StagePlace at;
  };
  // What owner expects may show next, replacing its last request (an empty list ends it, and so does
  // owner's discard). At the end of a tick the pictures of every request (framePictures) are
  // gathered for the front end, which makes them ready off the frame, at the size it would draw them,
  // before they show. An unknown symbol or frame is a defect naming it.
  void prepareNext(Clip& owner, std::vector<NextFrame> frames);
  // The pictures every request asks for, as gathered at the end of the last tick, and how many times
  // they have changed (a front end hands them on when the count moves).
  const std::vector<DrawOp>& nextPictures() const { return nextPictures_; }
  uint64_t nextChanges() const { return nextChanges_; }

  // Queues work for the start of the next tick (service callbacks arriving off the frame). The one
  // call that may come from another thread (an audio callback, say).
  void post(std::function<void()> work);

 private:
  friend class Clip;
  friend class Timer;
  friend class ClipTree;
  struct Impl;
  // Fires every timer tick due up to the clock's run time, in time order.
  void runDueTimers();
  // Delivers a touch to the hit clip or its nearest listening container; returns who handled it.
  Clip* bubble(Clip* hit, TouchType type, Point p);
  // Delivers an application event to a copy of its listener list.
  void deliver(AppEvent event);
  // Ends the listeners and timers of every clip discarded so far.
  void forgetDiscarded();
  // The focused field when it can take the player's text now (an input field, shown), else nullptr.
  TextField* typingField() const;
  // Gathers the pictures of every request when one changed or its owner went.
  void publishNext();

  const AssetLibrary& assets_;
  const ClassRegistry& classes_;
  Clock& clock_;
  Services& services_;
  std::unique_ptr<Clip> root_;
  std::unique_ptr<Impl> impl_;
  int64_t tickCount_ = 0;
  bool touchDown_ = false;
  bool active_ = true;
  // The requests of prepareNext() by owner with their pictures, whether they changed since they were
  // last gathered, what was gathered and how many times.
  std::vector<std::pair<Handle<>, std::vector<DrawOp>>> next_;
  bool nextChanged_ = false;
  std::vector<DrawOp> nextPictures_;
  uint64_t nextChanges_ = 0;
};

}  // namespace platform
