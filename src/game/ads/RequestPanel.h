// The two request panels over the floor: a boy asks the player to review the game, or to watch a
// video that brings the day's visits back.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/PageHost.h"
#include "game/text/PageRecord.h"
#include "platform/Clip.h"

namespace platform {
class Store;
}

namespace game {

// The request lines (data/text/requests.json): for each panel one line a boy, spoken by him.
struct RequestTexts {
  static constexpr int kBoys = 4;
  std::array<PageRecord, kBoys> review;  // Boy1..Boy4 ask for a review
  std::array<PageRecord, kBoys> video;   // Boy1..Boy4 ask the player to watch a video

  // Reads and checks the file: entries "review" and "video", four pages each, every page spoken by
  // the boy ("B"); throws TextError naming the file, the entry and the field.
  static RequestTexts load(const std::string& path);
};

// A request panel: the review request (`シンボル1255_75`, AppRoot `rebdou`) and the video request
// (`シンボル1259_78`, AppRoot `movedou`), one class with a row each. Frame 1 is closed; the floor opens
// frame 2 with its buttons hidden, which clears AppRoot `bflag` and `mflag` and picks the boy: the
// review request's from AppRoot `pflag` (the boy whose first meeting just ended), the video request's
// from AppRoot `visitBoy` (the boy whose visit screen opened last). The portrait `kya` and the boy
// frame "k1".."k4" follow that number, where `text2Box` types his line and hands over to "end", which
// shows the buttons. A number outside 1..4 closes the panel at once with the floor's buttons back.
//
// Review request: `serect4Btn` opens the configured review page; `serect5Btn` and `serect6Btn`
// dismiss; each shows the floor's buttons and closes. Video request: `serect4Btn` starts the day-skip
// video when there is one, raises `m1flag` and stores `dayold` (when no video could be started the
// floor's buttons come back at once, else the day skip's effect brings them back); `serect5Btn`
// declines, storing nothing, with the floor's buttons back. Every button sounds `ClickSE`.
class RequestPanel : public platform::Clip, public PageHost {
 public:
  enum class Kind { Review, Video };
  struct Member {
    std::string symbol;
    Kind kind;
  };
  static const std::vector<Member>& members();
  // The label of boy n's frame: "k1" to "k4".
  static std::string boyLabel(int n);

  // A panel of the family showing these lines; registers its frames.
  RequestPanel(const Member& member, std::shared_ptr<const RequestTexts> texts);

  int pp = 0;  // the boy number in use
  platform::Store* so = nullptr;

  // Unhooks the buttons; the review request also shows the floor's buttons, the video request
  // closes the panel.
  void Reset();
  // The buttons of "end".
  void serect4BtnClick();
  void serect5BtnClick();
  void serect6BtnClick();

 private:
  // On the closed frame: when the floor is due to open it, the boy's frame is made ready.
  void prepareOpening();
  // Frame 2: the flags cleared and the boy chosen.
  void opening();
  // A boy frame: his line typed.
  void boyFrame(int n);
  // "end": the buttons hooked.
  void buttons();
  // Hooks or unhooks the panel's buttons.
  void hookButtons(bool on);
  // Plays the buttons' sound.
  void click();
  // Shows the floor's buttons.
  void floorButtons();

  const Member& m_;
  std::shared_ptr<const RequestTexts> texts_;
};

}  // namespace game
