// Album pages: one boy's corner of the album, with his story and present menus.
#pragma once

#include <string>
#include <vector>

#include "game/ads/WebAdvert.h"
#include "platform/Clip.h"

namespace game {

// One AlbumPage class runs every boy number's page; each member is a row of the table. The page has
// three views, by label: "top" (its buttons `backBtn`, `stoBtn` and `preBtn`), "story" (his story
// pager or story menu) and "present" (his present menu). Entering "top" is its set-up, on the first
// show and on every return there: a fresh bottom banner from the album page's folder (46 s reload),
// the boy's name label on the page, and the taps of the buttons. The banner stays up over "story"
// and "present"; every way off the page or back to "top" disposes it first, through `adOff`, which
// the menus and the pager call. A page of a boy number with no episodes (5 and 6, which no play
// unlocks) has only its top view and its back button.
class AlbumPage : public platform::Clip {
 public:
  struct Member {
    int boy;             // 1 to 6
    std::string symbol;  // the page's symbol
    bool menus;          // it has a story and a present view
  };
  // The six pages, boy number 1 to 6.
  static const std::vector<Member>& members();
  // The page a clip sits on (its nearest container of this class); a defect naming the clip when
  // it sits on none, nullptr then.
  static AlbumPage* host(const platform::Clip& inside);

  // A page of one member; registers the set-up on "top" and the halts on the other views.
  explicit AlbumPage(const Member& member);

  const Member& member() const { return member_; }

  // Disposes the banner and its reload tick; nothing when there is none.
  void adOff() { swv.dispose(); }
  // Releases the page before its own back: the banner, then the handlers of its three buttons.
  void off();
  // The taps of the top view's buttons.
  void backBtnClick();
  void stoBtnClick();
  void preBtnClick();

  // The bottom banner.
  const WebAdvert& banner() const { return swv; }

 private:
  // "top": the banner, the name label and the buttons' taps.
  void SetUP();
  // Attaches (on) or removes the taps of the top view's buttons.
  void hookButtons(bool on);

  const Member& member_;
  WebAdvert swv{*this};  // the bottom banner: its view, adtm and adtimer
};

}  // namespace game
