// The timeline engine: creating placed clips, entering frames and discarding subtrees.
//
// Internal to the runtime (Clip and Stage call it). It is where the frame-move rules live: on entering
// a frame a clip discards the children whose placement leaves, creates the newly placed ones at their
// frame 1, runs its own script, then starts the new children back to front.
#pragma once

#include <string>

#include "platform/Clip.h"
#include "platform/Stage.h"

namespace platform {

// Static helpers with friend access to Clip and Stage; holds no state of its own.
class ClipTree {
 public:
  // Makes an instance of a symbol under parent (the stage root when parent is null), with its frame-1
  // placed children, without running any script. index < 0 inserts by placement depth (placed
  // children) or on top (code-added ones).
  static Clip* create(Stage& stage, Clip* parent, const Symbol& symbol, std::string name,
                      const Placement* placement, int index);
  // Runs a new clip's onCreated, its frame-1 script, then its new children's, back to front.
  static void start(Clip* clip);
  // False for a clip that is discarded (silently) or not yet on the stage (a defect: its constructor
  // cannot move it; onCreated() or a frame script can).
  static bool canMove(const Clip& clip);
  // An explicit move (goto, step) that leaves the clip playing or halted: enters the frame, and during
  // the timeline walk keeps the clip from also advancing later in that walk. A new child not yet
  // started is started first when the frame is another than its frame 1.
  static void move(Clip* clip, int frame, bool play);
  // Moves a clip to a frame, applying the placement rules and running the frame's script.
  static void enterFrame(Clip* clip, int frame);
  // The tick's timeline step for one clip: a playing clip moves one frame on, wrapping to frame 1.
  static void advance(Clip* clip);
  // Takes a clip and its subtree out of the tree and ends everything they hold.
  static void discard(Clip* clip);
  // Appends the tree under clip in pre-order, back to front.
  static void collect(Clip* clip, std::vector<Clip*>& out);

 private:
  // Inserts a new child into its container's child list.
  static void insert(Clip* parent, std::unique_ptr<Clip> child, int index);
  // Runs a clip's script for a frame, if it has one.
  static void runScript(Clip* clip, int frame);
  // Starts, back to front, every child still waiting for its first frame.
  static void startPendingChildren(Clip* clip);
};

}  // namespace platform
