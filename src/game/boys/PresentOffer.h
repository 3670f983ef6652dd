// Present offers and their badges: the five presents of each boy's present shop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clip.h"

namespace game {

class PresentShop;

// One PresentOffer class runs the twenty offers (five per boy), each member a row of the table: its
// boy and present number, its symbol, the level from which it can be bought, its price and its bought
// key. Frame 1 shows the present: its button `p1Btn` (captioned with the present's name; the offer's
// `priceText` shows the price) is armed when the boy's level has reached the gate and the
// present is not bought yet, and dimmed without a listener otherwise; the badge beside it shows
// which of the three states holds. A tap on the armed button opens the confirmation on frame 2
// (`buyBtn`, `cancelBtn`), over the offer's own place, so the other offers stay armed and several
// confirmations may be open at once. Buying with enough coins plays `tyaSE`, stops the main music,
// stores the lowered balance and the bought key in one flush, releases the offer and the shop, sets
// AppRoot `pflag` to the present number and `aflag` to false and moves AppRoot to the boy's present
// label, whose router plays the present episode. With too few coins each press plays `buSE` and
// nothing else. Cancel holds `cancelBtn` on its press frame and shows the present again.
class PresentOffer : public platform::Clip {
 public:
  struct Member {
    int boy;                 // 1 to 4
    int present;             // 1 to 5, the value the purchase writes to `pflag`
    std::string symbol;      // the offer's symbol
    int gate;                // the boy's level from which it can be bought
    int price;               // coins, both tested and taken
    std::string boughtKey;   // `k1p1` to `k4p5`
    std::string levelKey;    // `k1lev` to `k4lev`
    std::string label;       // the boy's present label, "k1b" to "k4b"
    std::string visitLabel;  // the boy's visit label, "k1a" to "k4a", where the main music plays
  };
  // What the player sees of one present.
  enum class State { Locked, Available, Bought };

  // The twenty offers: Boy1's presents 1 to 5, then Boy2's, Boy3's and Boy4's.
  static const std::vector<Member>& members();
  // The state of a present for a level and a bought key (as its badge shows it: below the gate a
  // present shows locked, whatever its key says).
  static State stateOf(const Member& member, int64_t level, bool bought);
  // The price as its button shows it.
  static std::string priceCaption(int price);

  // An offer of one member; registers the present and the confirmation.
  explicit PresentOffer(const Member& member);

  const Member& member() const { return member_; }
  int64_t lev = 0;   // the boy's level, read on frame 1
  bool kp = false;   // the bought key, read on frame 1
  int64_t coin = 0;  // the balance, read on frame 2

  // The present button: the confirmation.
  void p1BtnClick();
  // The buy button: the purchase, or `buSE` with too few coins.
  void buyBtnClick();
  // The cancel button: the present again.
  void cancelBtnClick();
  // Releases the present button's listener.
  void off();
  // Releases the confirmation's listeners.
  void Reset();

 private:
  // Frame 1: the level and the bought key read, the button armed or dimmed.
  void showPresent();
  // Frame 2: the balance read, the two buttons armed.
  void confirm();
  // Hooks a button's tap to a handler (nothing when the button is absent).
  void hook(Clip* button, void (PresentOffer::*handler)());
  // The shop the offer sits in.
  PresentShop* shop() const;

  const Member& member_;
};

// One PresentBadge class runs the four badge classes, which differ only in their threshold. A badge
// sits beside an offer's present button; on its frame 1 it reads the offer's `lev` and `kp` (the
// offer's own frame 1 ran just before) and shows locked (frame 1), available (2) or bought (3).
class PresentBadge : public platform::Clip {
 public:
  struct Member {
    std::string symbol;
    int threshold;  // the level from which the present is available
  };
  // The four badges, for gates 2 to 5.
  static const std::vector<Member>& members();

  // A badge of one member; registers its three frames.
  explicit PresentBadge(const Member& member);

  const Member& member() const { return member_; }

 private:
  // Frame 1: the state of the parent offer.
  void show();

  const Member& member_;
};

}  // namespace game
