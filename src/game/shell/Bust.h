// Speakers' busts: the heroine's and each boy's portrait standing on the text box, one frame an
// expression, chosen by the page on show.
#pragma once

#include <string>
#include <vector>

#include "game/shell/HaltingClip.h"
#include "game/text/PageRecord.h"
#include "platform/Assets.h"
#include "platform/ClassRegistry.h"

namespace game {

// One Bust class runs the five bust symbols, the heroine's and Boy1's to Boy4's; each member is a row
// of the table. A bust has one frame a mood, labelled with the mood's name, and halts on every frame
// it enters, so it changes expression only when a page asks.
//
// A scene that shows talk or episode pages places two busts on every frame that shows a page, both
// hidden at first and standing on the top edge of its text box, behind the box and every button: the
// heroine's (`heroineBust`) and its boy's (`boyBust`). For each page it shows the bust of the page's
// speaker on its mood and hides the other; narration, another character's page and every frame
// without a page show neither (a talk's question shows its boy's, as TalkScene says).
class Bust : public HaltingClip {
 public:
  struct Member {
    std::string symbol;
    int boy = 0;  // 0: the heroine; 1 to 4: that boy
  };
  // The instance names of the two busts a scene places.
  static constexpr const char* kHeroine = "heroineBust";
  static constexpr const char* kBoy = "boyBust";

  // The heroine's bust, then Boy1's to Boy4's.
  static const std::vector<Member>& members();
  // The symbol of the heroine's bust (0) or boy 1..4's.
  static const std::string& symbolOf(int boy);
  // What a bust symbol relies on: a frame labelled with each mood.
  static platform::Wiring wiring();

  // The y of a bust standing on a text box of that symbol placed at boxY: the box's top edge (the
  // bust's registration point is its bottom centre).
  static double standY(const platform::Symbol& box, double boxY);
  // The two busts of boy 1..4's scene on these frames of a timeline, hidden, standing on a text box of
  // that symbol at (boxX, boxY), at this depth and the next.
  static std::vector<platform::Placement> placements(int boy, const platform::FrameSet& frames,
                                                     const platform::Symbol* box, double boxX, double boxY,
                                                     int depth);
  // Adds the two busts to what a scene's code relies on, on one of its frames.
  static void wire(platform::Wiring& wiring, const std::string& frame);

  // Stands the host's two busts on its text box where the box stands now.
  static void standOn(const platform::Clip& host, const platform::Clip& box);
  // Shows the bust of the page's speaker on the page's mood and hides the other; nullptr (no page on
  // show) hides both.
  static void showFor(const platform::Clip& host, const PageRecord* page);

  // Has every mood of the heroine's bust and boy 1..4's made ready for the pages of a host about to
  // show: the pages choose among them, and a bust is placed on the frame that first shows it.
  static void prepareMoods(platform::Clip& host, int boy);

  // Shows a mood's frame and holds there.
  void showMood(Mood mood);
};

}  // namespace game
