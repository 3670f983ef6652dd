// Clips: the retained display tree with timelines.
//
// A clip is an instance of a symbol from the asset library: numbered frames from 1, labels, the
// children its timeline places, a play head, a transform and a placeholder look. Game classes derive
// from Clip, register their frame scripts in their constructor, and are created by the runtime when a
// container's timeline places their symbol (see ClassRegistry) or by code (addChild).
//
// Frame moves (the contract every screen relies on):
//  - entering a frame: children whose placement does not cover it are discarded; children newly
//    covered are created afresh at their own frame 1 (so named children resolve); the clip's own
//    script for the frame runs; then the new children's frame-1 scripts run, back to front;
//  - a move to the frame already shown runs nothing;
//  - an explicit move (gotoAndStop/gotoAndPlay/nextFrame) runs the target frame at once;
//  - a new child that its container's script moves before the child's start: a move to its frame 1
//    (the frame it already shows) starts nothing, and the child starts after the container's script
//    like every new child, seeing what that script set last; a move to another frame starts it at
//    once (onCreated, its frame-1 script), then enters the target frame, whose script runs at once,
//    and the move's play or halt holds over what the frame-1 script chose;
//  - a playing clip advances one frame each tick and wraps from its last frame to frame 1; one that a
//    script earlier in the tick's walk (its container, a sibling behind it) sent to another frame
//    shows that frame for the tick and moves on from the next;
//  - a move from the constructor, before the clip is on the stage, is a defect and does nothing;
//  - a clip plays from creation; a script that calls stop() halts it there;
//  - an instance is kept across a move exactly when one placement covers both frames.
//
// Lifetime: discard() takes a clip and its subtree out of the tree at once: its listeners, timers and
// owned resources (web views, sounds) end there and then, and nothing runs for it again. The memory is
// freed at the end of the tick, so a handler may discard its own clip, its container or the whole
// screen and still return safely. Keep references to other clips as Handle<T>, which reads empty once
// the clip is discarded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"

namespace platform {

class Stage;
class Clip;

// A small, copyable clip identity: {index, generation}. Zero means none; a stale id resolves to null.
struct ClipId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  bool operator==(const ClipId&) const = default;
};

// Resolves an id to its live clip, or nullptr once that clip has been discarded.
Clip* resolveClip(ClipId id);

// A reference to a clip of class T that reads empty once the clip is discarded.
template <class T = Clip>
class Handle {
 public:
  Handle() = default;
  Handle(T* clip);  // NOLINT: implicit from a pointer on purpose
  T* get() const;
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ClipId id() const { return id_; }
  void reset() { id_ = {}; }

 private:
  ClipId id_;
};

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool operator==(const Rect&) const = default;
};

// Colour multipliers and offsets; children inherit their container's (multiplied in).
struct ColorTransform {
  double r = 1, g = 1, b = 1, a = 1;
  double rOffset = 0, gOffset = 0, bOffset = 0;
};

// A text field of a clip, defined by its symbol. Program writes are not limited; player input is
// (see Stage::textInput).
class TextField {
 public:
  explicit TextField(const TextFieldDef& def) : text(def.text), maxChars(def.maxChars), def_(&def) {}
  const TextFieldDef& def() const { return *def_; }
  const std::string& name() const { return def_->name; }
  bool isInput() const { return def_->input; }

  std::string text;  // UTF-8
  int maxChars;      // 0 = no limit
  bool visible = true;
  // How many bytes of text show: a page being typed is laid out whole and shown from its start.
  size_t shown = std::string::npos;
  // What the field shows as a reader sees it: the shown part, word joiners (U+2060, which only
  // hold characters together on a line) left out.
  std::string shownText() const;

 private:
  const TextFieldDef* def_;
};

enum class TouchType {
  Press,    // touch down on the clip
  Release,  // touch up on the clip
  Tap,      // press and release on the same clip
  Move,     // a touch point moving over the clip while the touch is down
};

struct TouchEvent {
  TouchType type;
  Point stage;   // where, in stage units
  Clip* target;  // the topmost clip hit (the listener may sit on one of its containers)
};

using TouchHandler = std::function<void(const TouchEvent&)>;

// Application-wide events that clips may listen to.
// Count is no event: it is the number of events, so tables indexed by the event grow with the enum.
enum class AppEvent { Activate, Deactivate, VideoPlayable, VideoStarted, VideoFinished, Count };
inline constexpr size_t kAppEventCount = static_cast<size_t>(AppEvent::Count);

// Something a clip owns outside the tree (a web view, a sound) that must end with the clip.
class Disposable {
 public:
  virtual ~Disposable() = default;
  virtual void dispose() = 0;
};

class Clip {
 public:
  Clip();
  virtual ~Clip();
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  // --- identity ---
  const std::string& name() const { return name_; }
  const Symbol& symbol() const { return *symbol_; }
  Clip* parent() const { return parent_; }
  Stage& stage() const { return *stage_; }
  ClipId id() const { return id_; }
  // True once discarded: nothing runs for it any more.
  bool discarded() const { return discarded_; }

  // --- timeline ---
  int currentFrame() const { return frame_; }
  int totalFrames() const;
  // The label of the current frame, or of the nearest labelled frame before it.
  std::string currentLabel() const;
  bool hasLabel(std::string_view label) const;
  bool isPlaying() const { return playing_; }
  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  void gotoAndStop(int frame);
  void gotoAndStop(std::string_view label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(std::string_view label);
  // One-frame steps that halt there (no wrap: at the last frame nextFrame does nothing).
  void nextFrame();
  void prevFrame();

  // --- display ---
  double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
  bool visible = true;
  ColorTransform colorTransform;
  bool mouseEnabled = true;   // the clip itself can be hit
  bool mouseChildren = true;  // its children can be hit

  // --- children, back (index 0) to front ---
  int numChildren() const { return static_cast<int>(children_.size()); }
  Clip* childAt(int index) const;
  int childIndex(const Clip* child) const;  // -1 when not a child
  // The first child of that instance name, or nullptr.
  Clip* child(std::string_view name) const;
  template <class T>
  T* childAs(std::string_view name) const {
    return dynamic_cast<T*>(child(name));
  }
  // The child of that instance name that the code relies on: when it is missing the wiring is
  // broken, a defect naming this clip's symbol, the instance and the frame shown; nullptr then.
  // Screens reach their instances through this, never through a silent child() test.
  Clip* instance(std::string_view name) const;
  // The same, of class T: a child of another class is the same defect.
  template <class T>
  T* instanceAs(std::string_view name) const {
    Clip* found = instance(name);
    if (found == nullptr) return nullptr;
    T* typed = dynamic_cast<T*>(found);
    if (typed == nullptr) reportWrongClass(name);
    return typed;
  }
  // Creates a clip of a symbol (its bound class, or a plain Clip) and adds it in front of the others
  // (or at index). Its frame 1 runs at once. Returns the new clip.
  Clip* addChild(std::string_view symbol, std::string instanceName = {});
  Clip* addChildAt(std::string_view symbol, int index, std::string instanceName = {});
  template <class T>
  T* addChildAs(std::string_view symbol, std::string instanceName = {}) {
    return dynamic_cast<T*>(addChild(symbol, std::move(instanceName)));
  }
  // Moves a child to an index: it is removed, then inserted at that index of the remaining list.
  void setChildIndex(Clip* child, int index);
  void swapChildren(Clip* a, Clip* b);
  // Discards a child and its subtree.
  void removeChild(Clip* child);
  // Discards this clip and its subtree (safe from inside its own handlers).
  void discard();

  // --- text fields ---
  TextField* textField(std::string_view name);
  const std::vector<TextField>& textFields() const { return textFields_; }

  // --- listeners; a tag names the listener so adding it twice changes nothing ---
  // Per-frame, stage-release and application listeners live on the stage, so the clip must be on it:
  // add them from onCreated() or a frame script (touch listeners may be added in the constructor).
  // Per-frame handlers run each tick, all clips' together in the order added.
  void addEnterFrame(std::string tag, std::function<void()> handler);
  void removeEnterFrame(std::string_view tag);
  bool hasEnterFrame(std::string_view tag) const;
  void addTouch(TouchType type, std::string tag, TouchHandler handler);
  void removeTouch(TouchType type, std::string_view tag);
  bool hasTouch(TouchType type) const;
  // A release anywhere on the stage. A listener added while a release is delivered misses that one.
  void addStageRelease(std::string tag, TouchHandler handler);
  void removeStageRelease(std::string_view tag);
  void addAppListener(AppEvent event, std::string tag, std::function<void()> handler);
  void removeAppListener(AppEvent event, std::string_view tag);

  // Resources disposed when the clip is discarded (the clip keeps ownership of the object).
  void own(Disposable* resource);
  void disown(Disposable* resource);

  // --- geometry ---
  Point localToGlobal(Point p) const;
  Point globalToLocal(Point p) const;
  // The box of this clip and its visible children, in stage units; nullopt when it draws nothing.
  std::optional<Rect> stageBounds() const;
  // True when the clip and all its containers are visible and it is in the stage's tree.
  bool visibleOnStage() const;
  // The colour transform it is drawn with: its own (alpha folded into the multiplier a) combined
  // with every container's, so children inherit tints and fades.
  ColorTransform worldColor() const;

 protected:
  // Registers the script for a frame (by number, or by a label of the symbol). Call from constructors.
  void frameScript(int frame, std::function<void()> script);
  void frameScript(std::string label, std::function<void()> script);
  // Runs once the clip sits in the tree with its frame-1 children, just before its frame-1 script.
  virtual void onCreated() {}
  // Runs when the clip is discarded, after the runtime has ended its listeners, timers and resources.
  virtual void onDiscarded() {}

 private:
  // The defect of instanceAs for a child of the wrong class.
  void reportWrongClass(std::string_view name) const;

  friend class Stage;
  friend class ClipTree;
  friend class Timer;
  struct TouchListener;

  std::string name_;
  const Symbol* symbol_ = nullptr;
  Clip* parent_ = nullptr;
  Stage* stage_ = nullptr;
  ClipId id_;
  bool discarded_ = false;
  bool pendingStart_ = false;  // created, but onCreated and the frame-1 script have not run yet
  int frame_ = 0;              // 0 until frame 1 has been entered
  bool playing_ = true;
  int64_t createdOnTick_ = -1;            // the tick that created it, -1 when made between ticks
  int64_t movedOnTick_ = -1;              // the tick whose timeline walk moved it explicitly
  const Placement* placement_ = nullptr;  // the placement that created it, if any
  std::vector<std::unique_ptr<Clip>> children_;
  std::vector<TextField> textFields_;
  std::map<int, std::function<void()>> scripts_;
  std::vector<std::pair<std::string, std::function<void()>>> labelScripts_;  // resolved on attach
  std::vector<std::shared_ptr<TouchListener>> touch_;
  std::vector<Disposable*> owned_;
};

template <class T>
Handle<T>::Handle(T* clip) : id_(clip ? clip->id() : ClipId{}) {}

template <class T>
T* Handle<T>::get() const {
  return dynamic_cast<T*>(resolveClip(id_));
}

}  // namespace platform
