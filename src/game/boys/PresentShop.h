// Present shops: the panel over a visit menu where a boy's presents are sold.
#pragma once

#include <string>
#include <vector>

#include "platform/Clip.h"

namespace game {

// One PresentShop class runs the four boys' shops; each member is a row of the table. Frame 1 is
// closed; the visit screen's present button moves it to frame 2, which shows the coin balance in
// `bar1`'s `scoreTextField`, arms the back button `backBtn`, which closes it again, and holds the
// boy's five PresentOffers `p1` to `p5`, made afresh at every opening. The open shop covers the
// visit menu, so the menu's buttons under it take no taps. The offers play the purchase's sounds
// through the shop.
class PresentShop : public platform::Clip {
 public:
  struct Member {
    int boy;             // 1 to 4
    std::string symbol;  // the shop's symbol
  };
  // The four shops, Boy1 to Boy4.
  static const std::vector<Member>& members();

  // A shop of one member; registers its closed and open frames.
  explicit PresentShop(const Member& member);

  const Member& member() const { return member_; }
  int coin = 0;  // the balance read when the shop opened

  // The back button: Reset, then closed.
  void backBtnClick();
  // Releases the back button's listener, then the present buttons of `p1` to `p5`, in this order.
  void Reset();
  // Plays the purchase sound `tyaSE`.
  void buyse();
  // Plays the refusal sound `buSE` (too few coins).
  void buse();
  // The instance names of the five offers, "p1" to "p5".
  static std::string offerName(int present);
  static constexpr int kOffers = 5;

 private:
  // Frame 2: the balance shown and the back button armed.
  void open();

  const Member& member_;
};

}  // namespace game
