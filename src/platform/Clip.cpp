// Clips: identity and handles, children, listeners, text fields and geometry.
#include "platform/Clip.h"

#include <algorithm>
#include <cmath>

#include "platform/ClipTree.h"
#include "platform/Defect.h"
#include "platform/StageImpl.h"

namespace platform {

// `shown` counts bytes of the text, and the cut comes before the U+2060 joiners are stripped, so
// they use up part of the count. For "a", a joiner (three bytes in UTF-8) and "b", a `shown` of 4
// gives "a" and 5 gives "ab". A count past the end shows the whole text.
std::string TextField::shownText() const {
  std::string out = text.substr(0, std::min(shown, text.size()));
  static constexpr std::string_view kJoiner = "\u2060";
  for (size_t at; (at = out.find(kJoiner)) != std::string::npos;) out.erase(at, kJoiner.size());
  return out;
}

namespace {

// The id registry: slot i holds the live clip of index i and the generation its ids carry. A slot is
// reused after its clip is discarded, with a new generation, so old ids resolve to nothing.
struct IdSlot {
  // Null while the slot is free.
  Clip* clip = nullptr;
  uint32_t generation = 1;
};

// The one table of id slots (index 0 is never used) and the free slots.
struct IdRegistry {
  // Slot 0 is a filler, so the first clip gets index 1.
  std::vector<IdSlot> slots{IdSlot{}};
  std::vector<uint32_t> free;
};

// The process-wide registry; everything runs on one thread.
IdRegistry& ids() {
  // Built on first use, inside the first clip's constructor, so it is ready for clips made during
  // static initialisation and is destroyed after them.
  static IdRegistry registry;
  return registry;
}

// Hands out a fresh id for a new clip.
ClipId acquireId(Clip* clip) {
  IdRegistry& r = ids();
  uint32_t index;
  // The index freed last is reused first. Its slot keeps the generation that releaseClipId raised,
  // which sets the new id apart from the old one.
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
  }
  r.slots[index].clip = clip;
  return {index, r.slots[index].generation};
}

}  // namespace

// Frees a clip's id slot: its handles read empty from now on.
void releaseClipId(Clip* clip) {
  ClipId id = clip->id();
  if (!id) return;
  IdRegistry& r = ids();
  IdSlot& slot = r.slots[id.index];
  // Makes a second release do nothing. The clip keeps its old id after a release, so the
  // destructor may come here when the slot is already free or belongs to another clip; going on
  // would list the index as free twice and give two clips one slot.
  if (slot.clip != clip || slot.generation != id.generation) return;
  slot.clip = nullptr;
  // Handles made before this stop matching. If slot 5 was at generation 1, the next clip there
  // gets {5, 2}, and a handle holding {5, 1} resolves to null.
  ++slot.generation;
  r.free.push_back(id.index);
}

// Turns an id back into its clip, or null once that clip has given up its slot. Code that keeps an
// id rather than a pointer can thus ask whether the clip is still there.
Clip* resolveClip(ClipId id) {
  if (!id) return nullptr;
  const IdRegistry& r = ids();
  if (id.index >= r.slots.size()) return nullptr;
  const IdSlot& slot = r.slots[id.index];
  return slot.generation == id.generation ? slot.clip : nullptr;
}

// The id is taken in the base constructor, so a derived class's constructor can already hand out
// handles to itself.
Clip::Clip() : id_(acquireId(this)) {}

Clip::~Clip() {
  // A clip freed without a discard (the stage going away, or never attached) still gives up its id.
  releaseClipId(this);
}

// ---------------------------------------------------------------------------------------------------
// Timeline

int Clip::totalFrames() const {
  // A clip not yet given its symbol counts as having one frame.
  return symbol_ ? symbol_->frames : 1;
}

// The label may sit on an earlier frame: with "open" on 1 and "shut" on 5, frame 7 gives "shut".
std::string Clip::currentLabel() const {
  return symbol_ ? symbol_->labelAt(frame_) : std::string();
}

// Frames count from 1, so frameOf's 0 can stand for a missing label.
bool Clip::hasLabel(std::string_view label) const {
  return symbol_ && symbol_->frameOf(label) != 0;
}

namespace {

// The frame of a move target, or 0 (reported) when the clip lacks it.
int frameForLabel(const Clip& clip, std::string_view label) {
  int frame = clip.hasLabel(label) ? clip.symbol().frameOf(label) : 0;
  if (frame == 0) {
    reportDefect("clip \"" + clip.name() + "\" (" + (clip.symbol().name) + ") has no label \"" +
                 std::string(label) + "\"");
  }
  return frame;
}

// A frame number kept inside the clip's frames, reported when it was outside.
int clampFrame(const Clip& clip, int frame) {
  // Past either end the nearest frame is used after the report: in a clip of 10 frames, 12 becomes
  // 10 and 0 becomes 1.
  if (frame >= 1 && frame <= clip.totalFrames()) return frame;
  reportDefect("clip \"" + clip.name() + "\" (" + clip.symbol().name + ") has no frame " +
               std::to_string(frame) + " (it has " + std::to_string(clip.totalFrames()) + ")");
  return std::clamp(frame, 1, clip.totalFrames());
}

}  // namespace

void Clip::gotoAndStop(int frame) {
  if (!ClipTree::canMove(*this)) return;
  ClipTree::move(this, clampFrame(*this, frame), false);
}

// A label the symbol lacks is reported and leaves the clip on its frame, unlike a bad frame
// number, which is clamped and still moves. canMove comes first so that a clip that may not move
// reports nothing about the label.
void Clip::gotoAndStop(std::string_view label) {
  if (!ClipTree::canMove(*this)) return;
  if (int frame = frameForLabel(*this, label)) gotoAndStop(frame);
}

void Clip::gotoAndPlay(int frame) {
  if (!ClipTree::canMove(*this)) return;
  ClipTree::move(this, clampFrame(*this, frame), true);
}

void Clip::gotoAndPlay(std::string_view label) {
  if (!ClipTree::canMove(*this)) return;
  if (int frame = frameForLabel(*this, label)) gotoAndPlay(frame);
}

void Clip::nextFrame() {
  if (!ClipTree::canMove(*this)) return;
  // On the last frame there is no wrap to frame 1: the clip stays put and just stops playing.
  if (frame_ < totalFrames()) {
    ClipTree::move(this, frame_ + 1, false);
  } else {
    playing_ = false;
  }
}

void Clip::prevFrame() {
  if (!ClipTree::canMove(*this)) return;
  // The same at the front: on frame 1 the clip stops without moving.
  if (frame_ > 1) {
    ClipTree::move(this, frame_ - 1, false);
  } else {
    playing_ = false;
  }
}

// One script is kept per frame, so a second one for the same frame replaces the first.
void Clip::frameScript(int frame, std::function<void()> script) {
  scripts_[frame] = std::move(script);
}

void Clip::frameScript(std::string label, std::function<void()> script) {
  if (symbol_) {
    // Already attached: resolve now.
    if (int frame = symbol_->frameOf(label)) {
      scripts_[frame] = std::move(script);
    } else {
      reportDefect("symbol " + symbol_->name + " has no label \"" + label + "\" for a frame script");
    }
    return;
  }
  // Without a symbol the label has no frame number yet, so the script is kept under its label.
  labelScripts_.emplace_back(std::move(label), std::move(script));
}

// ---------------------------------------------------------------------------------------------------
// Children

Clip* Clip::childAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

int Clip::childIndex(const Clip* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

// Returns the first match in child order when several children share a name, and null without a
// report; instance() is the variant that reports.
Clip* Clip::child(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

namespace {

// "SYMBOL (instance NAME) frame N (LABEL)": where a wiring defect was found.
std::string whereShown(const Clip& clip) {
  std::string where = clip.symbol().name;
  if (!clip.name().empty()) where += " (instance \"" + clip.name() + "\")";
  where += " frame " + std::to_string(clip.currentFrame());
  // This may be the label of an earlier frame, so the message gives the frame number as well.
  std::string label = clip.symbol().labelAt(clip.currentFrame());
  if (!label.empty()) where += " (\"" + label + "\")";
  return where;
}

}  // namespace

Clip* Clip::instance(std::string_view name) const {
  if (Clip* found = child(name)) return found;
  reportDefect(whereShown(*this) + ": no instance \"" + std::string(name) +
               "\" (check the asset's placements on this frame)");
  return nullptr;
}

void Clip::reportWrongClass(std::string_view name) const {
  reportDefect(whereShown(*this) + ": instance \"" + std::string(name) +
               "\" is not of the class the code expects (check the symbol it places and its binding)");
}

Clip* Clip::addChild(std::string_view symbol, std::string instanceName) {
  return addChildAt(symbol, -1, std::move(instanceName));
}

Clip* Clip::addChildAt(std::string_view symbol, int index, std::string instanceName) {
  if (discarded_ || !stage_) {
    reportDefect("addChild(" + std::string(symbol) + ") on a clip that is not on the stage");
    return nullptr;
  }
  const Symbol* sym = stage_->assets().find(symbol);
  if (!sym) {
    reportDefect("addChild: the asset library has no symbol " + std::string(symbol));
    return nullptr;
  }
  // Limits just the upper end. The -1 that addChild passes goes through to ClipTree::create
  // unchanged.
  if (index > numChildren()) index = numChildren();
  Clip* clip = ClipTree::create(*stage_, this, *sym, std::move(instanceName), nullptr, index);
  ClipTree::start(clip);
  return clip;
}

void Clip::setChildIndex(Clip* child, int index) {
  int from = childIndex(child);
  if (from < 0) {
    reportDefect("setChildIndex: \"" + (child ? child->name() : std::string("null")) +
                 "\" is not a child of \"" + name_ + "\"");
    return;
  }
  if (index < 0 || index >= numChildren()) {
    reportDefect("setChildIndex: index " + std::to_string(index) + " out of range for \"" + name_ + "\"");
    // The child was found above, so there is at least one child and the upper bound cannot fall
    // below 0.
    index = std::clamp(index, 0, numChildren() - 1);
  }
  // Remove, then insert at that index of the list that remains.
  std::unique_ptr<Clip> moving = std::move(children_[static_cast<size_t>(from)]);
  // Drops the slot the move left empty. The index then counts in the shortened list: moving A to 2
  // in A, B, C, D leaves B, C, D and gives B, C, A, D. The last valid index lands at the end.
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + index, std::move(moving));
}

void Clip::swapChildren(Clip* a, Clip* b) {
  int ia = childIndex(a), ib = childIndex(b);
  if (ia < 0 || ib < 0) {
    reportDefect("swapChildren: both clips must be children of \"" + name_ + "\"");
    return;
  }
  std::swap(children_[static_cast<size_t>(ia)], children_[static_cast<size_t>(ib)]);
}

void Clip::removeChild(Clip* child) {
  if (childIndex(child) < 0) {
    reportDefect("removeChild: not a child of \"" + name_ + "\"");
    return;
  }
  // The child is discarded, not detached, so it cannot be added again elsewhere.
  child->discard();
}

void Clip::discard() {
  ClipTree::discard(this);
}

// ---------------------------------------------------------------------------------------------------
// Text fields

TextField* Clip::textField(std::string_view name) {
  for (TextField& field : textFields_) {
    if (field.name() == name) return &field;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Listeners

namespace {

// True when the clip can take stage listeners; reports one registered before it reached the stage.
bool canListen(const Clip& clip, Stage* stage, const char* what, const std::string& tag) {
  // Silent for a discarded clip; the report below is for a clip that has not reached the stage.
  if (clip.discarded()) return false;
  if (stage) return true;
  reportDefect(std::string(what) + "(" + tag +
               ") before the clip is on the stage: register it in onCreated()");
  return false;
}

}  // namespace

void Clip::addEnterFrame(std::string tag, std::function<void()> handler) {
  if (!canListen(*this, stage_, "addEnterFrame", tag)) return;
  // Stage::Impl::add takes a plain handler and a touch handler; the unused one is null. The list
  // belongs to the stage, with this clip recorded as the listener's owner.
  Stage::Impl::add(stage_->impl_->enterFrame, this, std::move(tag), std::move(handler), nullptr);
}

void Clip::removeEnterFrame(std::string_view tag) {
  if (stage_) Stage::Impl::remove(stage_->impl_->enterFrame, this, tag);
}

bool Clip::hasEnterFrame(std::string_view tag) const {
  return stage_ && Stage::Impl::find(stage_->impl_->enterFrame, this, tag) != nullptr;
}

void Clip::addTouch(TouchType type, std::string tag, TouchHandler handler) {
  if (discarded_) return;
  for (const auto& l : touch_) {
    // A live listener with the same type and tag wins: the new handler is dropped, so replacing
    // one means calling removeTouch first.
    if (l->type == type && l->tag == tag && !l->removed) return;
  }
  touch_.push_back(std::make_shared<TouchListener>(TouchListener{type, std::move(tag), std::move(handler)}));
}

void Clip::removeTouch(TouchType type, std::string_view tag) {
  auto it = std::find_if(touch_.begin(), touch_.end(),
                         [&](const auto& l) { return l->type == type && l->tag == tag; });
  if (it == touch_.end()) return;
  (*it)->removed = true;
  // The listener is shared, so code still holding a pointer to it after this erase can see from
  // the flag set above that it was removed.
  touch_.erase(it);
}

bool Clip::hasTouch(TouchType type) const {
  return std::any_of(touch_.begin(), touch_.end(),
                     [&](const auto& l) { return l->type == type && !l->removed; });
}

void Clip::addStageRelease(std::string tag, TouchHandler handler) {
  if (!canListen(*this, stage_, "addStageRelease", tag)) return;
  Stage::Impl::add(stage_->impl_->stageRelease, this, std::move(tag), nullptr, std::move(handler));
}

void Clip::removeStageRelease(std::string_view tag) {
  if (stage_) Stage::Impl::remove(stage_->impl_->stageRelease, this, tag);
}

namespace {

// True for an application event (AppEvent::Count is none); reports anything else.
bool isAppEvent(AppEvent event) {
  // The cast turns a negative value into a huge one, so one comparison covers both ends. It guards
  // the indexing of the stage's per-event lists.
  if (static_cast<size_t>(event) < kAppEventCount) return true;
  reportDefect("application listener for an event that does not exist (" +
               std::to_string(static_cast<int>(event)) + ")");
  return false;
}

}  // namespace

void Clip::addAppListener(AppEvent event, std::string tag, std::function<void()> handler) {
  // The event is tested first, so one that does not exist is reported even when the clip is
  // discarded.
  if (!isAppEvent(event) || !canListen(*this, stage_, "addAppListener", tag)) return;
  Stage::Impl::add(stage_->impl_->app[static_cast<size_t>(event)], this, std::move(tag), std::move(handler),
                   nullptr);
}

void Clip::removeAppListener(AppEvent event, std::string_view tag) {
  if (stage_ && isAppEvent(event))
    Stage::Impl::remove(stage_->impl_->app[static_cast<size_t>(event)], this, tag);
}

void Clip::own(Disposable* resource) {
  if (!resource) return;
  if (discarded_) {
    resource->dispose();  // nothing outlives a discarded clip
    return;
  }
  // A resource is recorded once however often it is passed in.
  if (std::find(owned_.begin(), owned_.end(), resource) == owned_.end()) owned_.push_back(resource);
}

// Takes the resource off the list without disposing it; one that was not listed changes nothing.
void Clip::disown(Disposable* resource) {
  std::erase(owned_, resource);
}

// ---------------------------------------------------------------------------------------------------
// Geometry

Point Clip::localToGlobal(Point p) const {
  // Each step scales by a clip and then adds its position, from this clip outwards. With x 10 and
  // scale 1 inside a parent at x 100 and scale 2, local 5 becomes 15, then 130.
  for (const Clip* c = this; c; c = c->parent_) p = {c->x + p.x * c->scaleX, c->y + p.y * c->scaleY};
  return p;
}

Point Clip::globalToLocal(Point p) const {
  // Undoing localToGlobal needs the opposite order, outermost clip first, so the parents are
  // collected and then walked backwards. With the same numbers, 130 becomes (130 - 100) / 2 = 15,
  // then 15 - 10 = 5.
  std::vector<const Clip*> chain;
  for (const Clip* c = this; c; c = c->parent_) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Clip* c = *it;
    p = {(p.x - c->x) / c->scaleX, (p.y - c->y) / c->scaleY};
  }
  return p;
}

namespace {

// Grows an optional box by a rectangle of the clip's own units, mapped to stage units.
void unite(std::optional<Rect>& box, const Clip& clip, const Rect& local) {
  Point a = clip.localToGlobal({local.x, local.y});
  Point b = clip.localToGlobal({local.x + local.w, local.y + local.h});
  // A negative scale swaps the mapped corners, so the smaller coordinate becomes the origin and
  // the size is made positive.
  Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
  if (!box) {
    box = r;
    return;
  }
  double x0 = std::min(box->x, r.x), y0 = std::min(box->y, r.y);
  double x1 = std::max(box->x + box->w, r.x + r.w), y1 = std::max(box->y + box->h, r.y + r.h);
  // The edges are joined first and the size comes from them: {0, 0, 10, 10} with {5, -5, 10, 10}
  // gives {0, -5, 15, 15}.
  box = Rect{x0, y0, x1 - x0, y1 - y0};
}

// Adds a clip's own look and text fields, and its visible children, to a box.
void gatherBounds(const Clip& clip, std::optional<Rect>& box) {
  const Look& look = clip.symbol().lookAt(clip.currentFrame());
  if (look.hasBox) unite(box, clip, {look.x, look.y, look.w, look.h});
  for (const TextField& f : clip.textFields()) {
    if (f.visible) unite(box, clip, {f.def().x, f.def().y, f.def().w, f.def().h});
  }
  for (int i = 0; i < clip.numChildren(); ++i) {
    const Clip* c = clip.childAt(i);
    // A hidden child drops out with its whole subtree. The clip the walk starts from is not
    // tested, so stageBounds() measures a hidden clip too.
    if (c->visible) gatherBounds(*c, box);
  }
}

}  // namespace

std::optional<Rect> Clip::stageBounds() const {
  // Stays empty when nothing was gathered, which callers can tell apart from a box of zero size.
  std::optional<Rect> box;
  if (symbol_) gatherBounds(*this, box);
  return box;
}

bool Clip::visibleOnStage() const {
  if (discarded_ || !stage_) return false;
  const Clip* c = this;
  for (; c->parent_; c = c->parent_) {
    if (!c->visible) return false;
  }
  // The loop stops at the topmost clip without testing it, so its flag is read here. It must also
  // be the stage's root, or the chain hangs outside the displayed tree.
  return c->visible && stage_->root() == c;
}

ColorTransform Clip::worldColor() const {
  ColorTransform acc = colorTransform;
  acc.a *= alpha;
  for (const Clip* p = parent_; p; p = p->parent_) {
    const ColorTransform& t = p->colorTransform;
    // The parent's transform applies to the child's result, so it scales the child's offset before
    // adding its own. A child with factor 0.5 and offset 20 under a parent with 0.5 and 10 ends at
    // factor 0.25 and offset 20 * 0.5 + 10 = 20.
    acc.rOffset = acc.rOffset * t.r + t.rOffset;
    acc.gOffset = acc.gOffset * t.g + t.gOffset;
    acc.bOffset = acc.bOffset * t.b + t.bOffset;
    acc.r *= t.r;
    acc.g *= t.g;
    acc.b *= t.b;
    acc.a *= t.a * p->alpha;
  }
  return acc;
}

}  // namespace platform
