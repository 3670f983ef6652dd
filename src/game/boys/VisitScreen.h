// Visit screens: what a visit of a boy already met looks like.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clip.h"
#include "platform/Store.h"

namespace game {

// One VisitScreen class runs the four boys' visit screens; each member is a row of the table. Frame
// 1 is a lead-in that plays on; frame 2 is the visit menu: entering it spends one visit charge
// (stored and flushed before anything else can read it), records the boy on AppRoot, lays out the
// talk button `bmae`, the present button `bato` and the bar `bar1` by the bottom rule, and arms the
// two buttons. The talk button draws a topic from a range that widens with the boy's level and
// moves to its frame "tk1" to "tk8", where that talk plays; the present button opens the present
// shop `shop` over the menu. The buttons, the bar and the shop sit on the menu frame only, so a talk
// can't be restarted nor the shop opened over it; while the shop is open the buttons take no taps.
// The screen has no exit of its own: a talk's end or a purchase moves AppRoot away.
class VisitScreen : public platform::Clip {
 public:
  static constexpr int kTopics = 8;
  struct Member {
    int boy;                                  // 1 to 4
    std::string symbol;                       // the screen's symbol
    std::string label;                        // AppRoot label of the screen, "k1a" to "k4a"
    std::string levelKey;                     // `k1lev` to `k4lev`
    std::string storyLabel;                   // AppRoot label of his level stories, "k1c" to "k4c"
    std::string barSymbol;                    // his AffectionBar
    std::string shopSymbol;                   // his PresentShop
    std::array<std::string, kTopics> topics;  // the talk scenes on "tk1" to "tk8"
  };
  // The four screens, Boy1 to Boy4.
  static const std::vector<Member>& members();

  // The label of topic frame 1 to 8: "tk" and the number.
  static std::string topicLabel(int topic);
  // How many topics a boy of this level can be offered: 3 up to level 1, 5 at level 2, else 8.
  static int topicRange(int64_t level);
  // Spends one visit charge on a store: from a full stock of 3 the recharge clock `coldt` starts at
  // now and is flushed first; then `kpkp` less one (never below 0) is stored and flushed. Returns
  // the charges left.
  static int64_t spendCharge(platform::Store& store, int64_t now);

  // A screen of one member; registers the visit menu.
  explicit VisitScreen(const Member& member);

  const Member& member() const { return member_; }
  int64_t level = 0;  // his level key, read at entry
  int64_t charges = 0;  // `kpkp`: the visit charges, read at entry

  // The talk button: draws the topic and moves to its frame.
  void bmaeClick();
  // The present button: opens the present shop (nothing when it is open already).
  void batoClick();
  // True while the present shop lies open over the menu.
  bool shopOpen() const;

 private:
  // Frame 2: the entry steps.
  void enter();

  const Member& member_;
};

}  // namespace game
