// The timeline engine: frame entry, placement of children and discarding of subtrees.
#include "platform/ClipTree.h"

#include <algorithm>

#include "platform/Defect.h"
#include "platform/StageImpl.h"

namespace platform {

// Releases a clip's id so every handle to it reads empty (defined with the id registry in Clip.cpp).
void releaseClipId(Clip* clip);

Clip* ClipTree::create(Stage& stage, Clip* parent, const Symbol& symbol, std::string name,
                       const Placement* placement, int index) {
  std::unique_ptr<Clip> owned = stage.classes().make(symbol.name);
  Clip* clip = owned.get();
  clip->symbol_ = &symbol;
  clip->name_ = std::move(name);
  clip->stage_ = &stage;
  clip->parent_ = parent;
  clip->placement_ = placement;
  clip->createdOnTick_ = stage.impl_->inTick ? stage.tickCount_ : -1;
  if (placement) {
    clip->x = placement->x;
    clip->y = placement->y;
    clip->scaleX = placement->scaleX;
    clip->scaleY = placement->scaleY;
    clip->alpha = placement->alpha;
    clip->visible = placement->visible;
  }
  clip->textFields_.clear();
  clip->textFields_.reserve(symbol.textFields.size());
  for (const TextFieldDef& def : symbol.textFields) clip->textFields_.emplace_back(def);
  for (auto& [label, script] : clip->labelScripts_) {
    int frame = symbol.frameOf(label);
    if (frame == 0) {
      reportDefect("symbol " + symbol.name + " has no label \"" + label + "\" for a frame script");
      continue;
    }
    clip->scripts_[frame] = std::move(script);
  }
  clip->labelScripts_.clear();

  if (parent) {
    insert(parent, std::move(owned), index);
  } else {
    stage.root_ = std::move(owned);
  }

  // The clip shows frame 1 from now on; its frame-1 children exist before any script runs, so a
  // container's script can reach them by name.
  clip->frame_ = 1;
  clip->pendingStart_ = true;
  const AssetLibrary& assets = stage.assets();
  for (const Placement& p : symbol.placements) {
    if (p.frames.contains(1)) create(stage, clip, assets.get(p.symbol), p.name, &p, -1);
  }
  return clip;
}

void ClipTree::insert(Clip* parent, std::unique_ptr<Clip> child, int index) {
  auto& list = parent->children_;
  if (index >= 0) {
    index = std::min(index, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(child));
    return;
  }
  if (const Placement* placement = child->placement_) {
    // Placed children keep their depth order: before the first placed child that is deeper in front.
    auto before = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Clip>& other) {
      return other->placement_ && other->placement_->depth > placement->depth;
    });
    list.insert(before, std::move(child));
    return;
  }
  list.push_back(std::move(child));
}

void ClipTree::start(Clip* clip) {
  if (!clip->pendingStart_ || clip->discarded_) return;
  clip->pendingStart_ = false;
  clip->onCreated();
  if (clip->discarded_) return;
  // onCreated may already have moved the clip, which ran that frame's script instead.
  if (clip->frame_ == 1) runScript(clip, 1);
  if (clip->discarded_) return;
  startPendingChildren(clip);
}

void ClipTree::startPendingChildren(Clip* clip) {
  // Walk a copy: scripts may add, move or discard siblings. Pointers stay valid until the tick's end.
  std::vector<Clip*> pending;
  for (const auto& child : clip->children_) {
    if (child->pendingStart_) pending.push_back(child.get());
  }
  for (Clip* child : pending) {
    if (clip->discarded_) return;
    start(child);
  }
}

void ClipTree::runScript(Clip* clip, int frame) {
  auto it = clip->scripts_.find(frame);
  if (it == clip->scripts_.end()) return;
  // Keep the script alive even if it replaces itself while it runs.
  std::function<void()> script = it->second;
  script();
}

bool ClipTree::canMove(const Clip& clip) {
  if (clip.discarded_) return false;
  if (clip.symbol_ && clip.stage_) return true;
  reportDefect("a frame move before the clip is on the stage: move it in onCreated() or a frame script");
  return false;
}

void ClipTree::move(Clip* clip, int frame, bool play) {
  // A new child moved to another frame before its start has its start first (onCreated, frame 1),
  // so the target frame's script runs at once on a set-up clip; the play state of the move then
  // holds over whatever its frame-1 script chose.
  if (clip->pendingStart_ && frame != clip->frame_) {
    start(clip);
    if (clip->discarded_) return;
  }
  clip->playing_ = play;
  // The walk has already given clips behind this one their frame for this tick; one sent to another
  // frame from there shows that frame until the next tick instead of advancing past it at once.
  if (clip->stage_->impl_->inWalk && frame != clip->frame_) clip->movedOnTick_ = clip->stage_->tickCount_;
  enterFrame(clip, frame);
}

void ClipTree::enterFrame(Clip* clip, int frame) {
  if (clip->discarded_) return;
  // A move to the frame shown runs nothing. That holds for a new child still waiting for its first
  // frame too: it shows frame 1 already, and it starts after its container's script as usual, so
  // what that script sets after the move is what the child sees when it starts.
  if (frame == clip->frame_) return;
  if (clip->pendingStart_) {
    start(clip);
    if (clip->discarded_ || frame == clip->frame_) return;
  }
  const int old = clip->frame_;
  clip->frame_ = frame;

  // 1. Leave: discard placed children whose placement does not hold the new frame.
  std::vector<Clip*> leaving;
  for (const auto& child : clip->children_) {
    if (child->placement_ && !child->placement_->frames.contains(frame)) leaving.push_back(child.get());
  }
  for (Clip* child : leaving) discard(child);
  if (clip->discarded_ || clip->frame_ != frame) return;  // a discard handler moved it on already

  // 2. Arrive: create, at their frame 1, the children placed on the new frame but not on the old one.
  // A placement holding both frames keeps its instance as it is.
  Stage& stage = *clip->stage_;
  for (const Placement& p : clip->symbol_->placements) {
    if (p.frames.contains(frame) && !p.frames.contains(old)) {
      create(stage, clip, stage.assets().get(p.symbol), p.name, &p, -1);
    }
  }

  // 3. The container's own script, with the new children already reachable by name.
  runScript(clip, frame);
  if (clip->discarded_) return;

  // 4. The new children's first frames, back to front.
  startPendingChildren(clip);
}

void ClipTree::advance(Clip* clip) {
  if (clip->discarded_ || !clip->playing_) return;
  const int total = clip->totalFrames();
  if (total <= 1) return;  // a single-frame clip never re-enters its frame
  enterFrame(clip, clip->frame_ >= total ? 1 : clip->frame_ + 1);
}

void ClipTree::collect(Clip* clip, std::vector<Clip*>& out) {
  out.push_back(clip);
  for (const auto& child : clip->children_) collect(child.get(), out);
}

void ClipTree::discard(Clip* clip) {
  if (clip->discarded_) return;
  std::vector<Clip*> subtree;
  collect(clip, subtree);

  // Mark the whole subtree first, so no handler run below sees a half-live subtree.
  for (Clip* c : subtree) {
    c->discarded_ = true;
    c->pendingStart_ = false;
    releaseClipId(c);
  }

  // Take it out of the tree at once; the memory waits in the graveyard until the tick's end.
  Stage* stage = clip->stage_;
  Clip* parent = clip->parent_;
  std::unique_ptr<Clip> owned;
  if (parent) {
    auto& list = parent->children_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::unique_ptr<Clip>& c) { return c.get() == clip; });
    if (it != list.end()) {
      owned = std::move(*it);
      list.erase(it);
    }
  } else if (stage && stage->root_.get() == clip) {
    owned = std::move(stage->root_);
  }
  clip->parent_ = nullptr;
  if (stage && owned) stage->impl_->graveyard.push_back(std::move(owned));

  // End listeners and timers, then owned resources, then tell each clip, innermost first.
  if (stage) stage->forgetDiscarded();
  for (Clip* c : subtree) {
    for (auto& listener : c->touch_) listener->removed = true;
    c->touch_.clear();
    std::vector<Disposable*> resources = std::move(c->owned_);
    c->owned_.clear();
    for (Disposable* r : resources) r->dispose();
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) (*it)->onDiscarded();
}

}  // namespace platform
