// The two kinds of story episode, as the places table and the episodes' records both name them.
#pragma once

namespace game {

// A level story (`LS`, one per level a boy reaches) or a present episode (`PE`, one per present).
enum class EpisodeKind { LevelStory, Present };

}  // namespace game
