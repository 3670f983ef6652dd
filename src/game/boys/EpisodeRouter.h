// Episode routers: the screens that pick which of a boy's episodes plays.
#pragma once

#include <string>
#include <vector>

#include "platform/Clip.h"

namespace game {

// One EpisodeRouter class runs the eight routers: a level-story router and a present router per boy,
// each member a row of the table. Frame 1 reads one AppRoot flag, `kflag` for a level-story router
// and `pflag` for a present router, and moves to the frame "ep1", "ep2", ... that holds that
// episode, which plays by itself and moves AppRoot on at its end. Whoever sends AppRoot here sets the
// flag first; the router stores nothing and starts no music. A flag that names no episode of this
// boy leaves for the shop floor instead of a screen with nothing on it.
class EpisodeRouter : public platform::Clip {
 public:
  enum class Kind { LevelStory, Present };
  struct Episode {
    std::string symbol;  // the episode on its frame (its record places it there)
  };
  struct Member {
    int boy;  // 1 to 4
    Kind kind;
    std::string symbol;             // the router's symbol
    std::string label;              // its AppRoot label: "k1c" to "k4c" or "k1b" to "k4b"
    std::vector<Episode> episodes;  // episode K on the frame "ep" K
  };
  // The eight routers: Boy1 to Boy4's level-story routers, then their present routers.
  static const std::vector<Member>& members();

  // The label of episode frame K: "ep" and the number.
  static std::string episodeLabel(int episode);

  // A router of one member; registers the choice on frame 1.
  explicit EpisodeRouter(const Member& member);

  const Member& member() const { return member_; }

 private:
  // Frame 1: the choice.
  void choose();

  const Member& member_;
};

}  // namespace game
