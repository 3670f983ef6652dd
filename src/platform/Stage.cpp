// The stage: the frame loop, touch input, text input, application events and searches of the tree.
#include "platform/Stage.h"

#include <algorithm>

#include "platform/ClipTree.h"
#include "platform/Defect.h"
#include "platform/StageImpl.h"
#include "platform/Timer.h"
#include "platform/Utf8.h"

namespace platform {

// ---------------------------------------------------------------------------------------------------
// Listener bookkeeping

Stage::Impl::Listener* Stage::Impl::find(const ListenerList& list, const Clip* owner, std::string_view tag) {
  for (const auto& l : list) {
    if (l->owner == owner && l->tag == tag && !l->removed) return l.get();
  }
  return nullptr;
}

void Stage::Impl::add(ListenerList& list, Clip* owner, std::string tag, std::function<void()> handler,
                      TouchHandler touchHandler) {
  if (find(list, owner, tag)) return;  // adding a listener twice changes nothing
  auto entry = std::make_shared<Listener>();
  entry->owner = owner;
  entry->tag = std::move(tag);
  entry->handler = std::move(handler);
  entry->touchHandler = std::move(touchHandler);
  list.push_back(std::move(entry));
}

void Stage::Impl::remove(ListenerList& list, const Clip* owner, std::string_view tag) {
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const auto& l) { return l->owner == owner && l->tag == tag; });
  if (it == list.end()) return;
  (*it)->removed = true;  // a walk holding a copy of the list skips it from now on
  list.erase(it);
}

void Stage::Impl::dropDiscarded(ListenerList& list) {
  std::erase_if(list, [](const std::shared_ptr<Listener>& l) {
    if (!l->owner->discarded()) return false;
    l->removed = true;
    return true;
  });
}

void Stage::forgetDiscarded() {
  Impl& impl = *impl_;
  Impl::dropDiscarded(impl.enterFrame);
  Impl::dropDiscarded(impl.stageRelease);
  for (auto& list : impl.app) Impl::dropDiscarded(list);
  std::erase_if(impl.timers, [](const auto& entry) {
    Timer* t = entry.second;
    if (resolveClip(t->owner_)) return false;
    t->running_ = false;
    t->registered_ = false;
    return true;
  });
}

// ---------------------------------------------------------------------------------------------------
// Life

Stage::Stage(const AssetLibrary& assets, const ClassRegistry& classes, Clock& clock, Services& services)
    : assets_(assets),
      classes_(classes),
      clock_(clock),
      services_(services),
      impl_(std::make_unique<Impl>()) {}

Stage::~Stage() {
  // Free the tree while the bookkeeping still exists: clip destructors unregister their timers.
  impl_->tearingDown = true;
  root_.reset();
  impl_->graveyard.clear();
  for (auto& [key, t] : impl_->timers) {
    t->stage_ = nullptr;
    t->running_ = false;
    t->registered_ = false;
  }
  impl_->timers.clear();
}

Clip* Stage::start(std::string_view rootSymbol) {
  if (root_) {
    reportDefect("Stage::start called twice");
    return root_.get();
  }
  Clip* root = ClipTree::create(*this, nullptr, assets_.get(rootSymbol), std::string(), nullptr, -1);
  ClipTree::start(root);
  return root;
}

// ---------------------------------------------------------------------------------------------------
// The frame

void Stage::tick() {
  if (impl_->inTick) {
    reportDefect("Stage::tick called from inside a tick; post() the work instead");
    return;
  }
  ++tickCount_;
  impl_->inTick = true;

  // 1. Work posted between frames (service callbacks) runs first, so this frame sees its effects.
  //    Work posted while it runs waits for the next tick.
  std::deque<std::function<void()>> posted;
  {
    std::lock_guard<std::mutex> lock(impl_->postedMutex);
    posted.swap(impl_->posted);
  }
  for (auto& work : posted) work();

  // 2. Timers due up to now, each tick in time order (a long frame may hold several of one timer).
  runDueTimers();

  // 3. Timelines: every playing clip moves one frame on, pre-order and back to front, so a container
  //    enters its frame (and runs its script) before its children, and siblings go back to front.
  //    Clips created during this tick, including by this walk, start moving on the next one; so do
  //    clips that a script earlier in the walk sent to another frame (they show it for this tick).
  std::vector<Clip*>& walk = impl_->walk;
  walk.clear();
  if (root_) ClipTree::collect(root_.get(), walk);
  impl_->inWalk = true;
  for (Clip* clip : walk) {
    if (clip->discarded_ || clip->createdOnTick_ == tickCount_ || clip->movedOnTick_ == tickCount_) continue;
    ClipTree::advance(clip);
  }
  impl_->inWalk = false;

  // 4. Per-frame handlers, all clips' together in the order added. The walk holds a copy of the list:
  //    one added now first runs next tick, one removed now is skipped at once.
  Impl::ListenerList& snapshot = impl_->snapshot;
  snapshot = impl_->enterFrame;
  for (const auto& l : snapshot) {
    if (l->removed || l->owner->discarded_) continue;
    l->handler();
  }
  snapshot.clear();

  // 5. Free what was discarded this tick, last, when no handler can still be running inside it.
  while (!impl_->graveyard.empty()) {
    std::vector<std::unique_ptr<Clip>> dead = std::move(impl_->graveyard);
    impl_->graveyard.clear();
    dead.clear();
  }
  impl_->inTick = false;

  // 6. What may show next, as the screens shown now expect it, for the front end to make ready.
  publishNext();
}

void Stage::prepareNext(Clip& owner, std::vector<NextFrame> frames) {
  std::vector<DrawOp> pictures;
  for (const NextFrame& next : frames) {
    const Symbol* symbol = assets_.find(next.symbol);
    if (symbol == nullptr || next.frame < 1 || next.frame > symbol->frames) {
      reportDefect("prepareNext: " + owner.symbol().name + " asks for frame " + std::to_string(next.frame) +
                   " of " + (symbol ? "" : "the unknown symbol ") + next.symbol);
      continue;
    }
    framePictures(assets_, *symbol, next.frame, next.at, pictures);
  }
  const auto mine = std::find_if(next_.begin(), next_.end(),
                                 [&](const auto& request) { return request.first.get() == &owner; });
  if (mine != next_.end()) {
    if (mine->second == pictures) return;
    next_.erase(mine);
  }
  if (!pictures.empty()) next_.emplace_back(&owner, std::move(pictures));
  nextChanged_ = true;
}

void Stage::publishNext() {
  // A request ends with its owner.
  const size_t before = next_.size();
  std::erase_if(next_, [](const auto& request) { return !request.first; });
  if (next_.size() != before) nextChanged_ = true;
  if (!nextChanged_) return;
  nextChanged_ = false;
  nextPictures_.clear();
  for (const auto& [owner, pictures] : next_)
    nextPictures_.insert(nextPictures_.end(), pictures.begin(), pictures.end());
  ++nextChanges_;
}

void Stage::runDueTimers() {
  const int64_t now = clock_.runMs();
  // The first in the due order fires next (ties go to the one started first), until none is due.
  // A firing moves its timer on in the order, and handlers may start or stop others.
  while (!impl_->timers.empty()) {
    auto first = impl_->timers.begin();
    if (first->first.dueMs > now) return;
    first->second->fire();
  }
}

void Stage::post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(impl_->postedMutex);
  impl_->posted.push_back(std::move(work));
}

// ---------------------------------------------------------------------------------------------------
// Hit tests and searches

namespace {

// The point in a clip's own units, given the point in its container's units; false when the clip is
// squashed flat and so covers nothing.
bool toLocal(const Clip& clip, Point in, Point& out) {
  if (clip.scaleX == 0 || clip.scaleY == 0) return false;
  out = {(in.x - clip.x) / clip.scaleX, (in.y - clip.y) / clip.scaleY};
  return true;
}

// What a touch lands on: the clip, and the input field under the point if any.
struct Hit {
  Clip* clip = nullptr;
  TextField* field = nullptr;
};

// The topmost hit under clip for a point in its container's units, front to back.
Hit hitIn(Clip& clip, Point inParent) {
  if (!clip.visible) return {};
  Point p;
  if (!toLocal(clip, inParent, p)) return {};
  for (int i = clip.numChildren() - 1; i >= 0; --i) {
    Hit h = hitIn(*clip.childAt(i), p);
    if (h.clip) {
      // A clip that keeps its children from input takes their hits itself.
      if (!clip.mouseChildren) return clip.mouseEnabled ? Hit{&clip, nullptr} : Hit{};
      return h;
    }
  }
  if (!clip.mouseEnabled) return {};
  for (auto& field : const_cast<std::vector<TextField>&>(clip.textFields())) {
    const TextFieldDef& d = field.def();
    if (field.visible && field.isInput() && Rect{d.x, d.y, d.w, d.h}.contains(p)) return {&clip, &field};
  }
  const Look& look = clip.symbol().lookAt(clip.currentFrame());
  if (look.hasBox && Rect{look.x, look.y, look.w, look.h}.contains(p)) return {&clip, nullptr};
  return {};
}

// Matches a dotted path against a clip and its containers: the last name is the clip's own, each
// earlier name an instance further out.
bool matchesPath(const Clip& clip, const std::vector<std::string_view>& names) {
  if (clip.name() != names.back()) return false;
  const Clip* c = clip.parent();
  for (size_t i = names.size() - 1; i-- > 0;) {
    while (c && c->name() != names[i]) c = c->parent();
    if (!c) return false;
    c = c->parent();
  }
  return true;
}

// The front-most visible clip under clip (inclusive) that matches, in reverse drawing order.
Clip* findIn(Clip& clip, const std::vector<std::string_view>& names) {
  if (!clip.visible) return nullptr;
  for (int i = clip.numChildren() - 1; i >= 0; --i) {
    if (Clip* found = findIn(*clip.childAt(i), names)) return found;
  }
  return matchesPath(clip, names) ? &clip : nullptr;
}

}  // namespace

Clip* Stage::hitTest(Point p) const {
  return root_ ? hitIn(*root_, p).clip : nullptr;
}

Clip* Stage::findVisible(std::string_view path) const {
  if (!root_ || path.empty()) return nullptr;
  std::vector<std::string_view> names;
  size_t start = 0;
  for (;;) {
    size_t dot = path.find('.', start);
    names.push_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return findIn(*root_, names);
}

// ---------------------------------------------------------------------------------------------------
// Touch input

// Delivers a touch to the hit clip, or to the nearest container listening for that type; returns the
// clip that handled it.
Clip* Stage::bubble(Clip* hit, TouchType type, Point p) {
  for (Clip* c = hit; c; c = c->parent_) {
    if (c->discarded_ || !c->hasTouch(type)) continue;
    std::vector<std::shared_ptr<Clip::TouchListener>> listeners = c->touch_;
    TouchEvent event{type, p, hit};
    for (const auto& l : listeners) {
      if (l->removed || l->type != type || c->discarded_) continue;
      l->handler(event);
    }
    return c;
  }
  return nullptr;
}

void Stage::touchDown(Point p) {
  touchDown_ = true;
  Hit hit = root_ ? hitIn(*root_, p) : Hit{};
  impl_->pressChain.clear();
  for (Clip* c = hit.clip; c; c = c->parent_) impl_->pressChain.push_back(c->id());
  if (hit.field) {
    focus(hit.clip, hit.field->name());
  } else {
    clearFocus();
  }
  if (hit.clip) bubble(hit.clip, TouchType::Press, p);
}

void Stage::touchMove(Point p) {
  if (!touchDown_) return;
  if (Clip* hit = hitTest(p)) bubble(hit, TouchType::Move, p);
}

void Stage::touchUp(Point p) {
  if (!touchDown_) return;
  touchDown_ = false;
  // The stage-release listeners are fixed now: one added while this release is delivered (by a tap
  // handler, or by another release listener) first hears the next one.
  Impl::ListenerList releases = impl_->stageRelease;
  std::vector<ClipId> pressed = std::move(impl_->pressChain);
  impl_->pressChain.clear();

  if (Clip* hit = hitTest(p)) {
    bubble(hit, TouchType::Release, p);
    // A tap: the clip that handles it must also have been under the press.
    if (!hit->discarded_) {
      for (Clip* c = hit; c; c = c->parent_) {
        if (!c->hasTouch(TouchType::Tap)) continue;
        if (std::find(pressed.begin(), pressed.end(), c->id()) != pressed.end()) bubble(c, TouchType::Tap, p);
        break;
      }
    }
  }
  for (const auto& l : releases) {
    if (l->removed || l->owner->discarded_) continue;
    l->touchHandler(TouchEvent{TouchType::Release, p, l->owner});
  }
}

// ---------------------------------------------------------------------------------------------------
// Text input

void Stage::focus(Clip* owner, std::string_view fieldName) {
  if (!owner || owner->discarded_ || !owner->textField(fieldName)) {
    reportDefect("focus: no text field \"" + std::string(fieldName) + "\"");
    return;
  }
  impl_->focusOwner = owner->id();
  impl_->focusField = std::string(fieldName);
}

void Stage::clearFocus() {
  impl_->focusOwner = {};
  impl_->focusField.clear();
}

TextField* Stage::focusedField() const {
  Clip* owner = resolveClip(impl_->focusOwner);
  return owner ? owner->textField(impl_->focusField) : nullptr;
}

TextField* Stage::typingField() const {
  // Hidden fields, and fields of hidden clips, take no input; the focus stays for when they show.
  Clip* owner = resolveClip(impl_->focusOwner);
  TextField* field = owner ? owner->textField(impl_->focusField) : nullptr;
  if (!field || !field->isInput() || !field->visible || !owner->visibleOnStage()) return nullptr;
  return field;
}

void Stage::textInput(std::string_view text) {
  TextField* field = typingField();
  if (!field) return;
  const bool singleLine = !field->def().multiline;
  std::string added;
  for (char32_t cp : utf8::decode(text)) {
    if (singleLine && utf8::isUnsafeInLine(cp)) continue;
    utf8::append(added, cp);
  }
  if (added.empty()) return;
  const size_t before = field->text.size();
  field->text += added;
  if (field->maxChars <= 0) return;
  // The limit counts characters as a reader sees them, so a cut never leaves a dangling joiner or
  // a mark without its letter. Text the program wrote beyond the limit stays; only input is refused.
  std::vector<size_t> ends = utf8::characterEnds(field->text);
  const size_t limit = static_cast<size_t>(field->maxChars);
  if (ends.size() > limit) field->text.resize(std::max(before, ends[limit - 1]));
}

void Stage::backspace() {
  if (TextField* field = typingField()) utf8::popCharacter(field->text);
}

void Stage::enter() {
  TextField* field = typingField();
  if (!field) return;
  if (field->def().multiline) {
    textInput("\n");
  } else {
    clearFocus();
  }
}

// ---------------------------------------------------------------------------------------------------
// Application events

void Stage::deliver(AppEvent event) {
  if (static_cast<size_t>(event) >= kAppEventCount) {
    reportDefect("raise: an application event that does not exist (" +
                 std::to_string(static_cast<int>(event)) + ")");
    return;
  }
  Impl::ListenerList listeners = impl_->app[static_cast<size_t>(event)];
  for (const auto& l : listeners) {
    if (l->removed || l->owner->discarded_) continue;
    l->handler();
  }
}

void Stage::deactivate() {
  if (!active_) return;
  active_ = false;
  deliver(AppEvent::Deactivate);
}

void Stage::activate() {
  if (active_) return;  // only after a deactivate
  active_ = true;
  deliver(AppEvent::Activate);
}

void Stage::raise(AppEvent event) {
  if (event == AppEvent::Activate) return activate();
  if (event == AppEvent::Deactivate) return deactivate();
  deliver(event);
}

}  // namespace platform
