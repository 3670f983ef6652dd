// The review and video request panels, and their lines.
#include "game/ads/RequestPanel.h"

#include "game/ads/RewardedVideo.h"
#include "game/floor/ShopFloor.h"
#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"
#include "game/shell/ShellData.h"
#include "game/shell/TapHook.h"
#include "game/text/TextFile.h"
#include "platform/Render.h"
#include "platform/Services.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace game {

namespace {

// One button of a panel: its instance, its listener's tag and its handler.
struct ButtonHook {
  const char* button;
  const char* tag;
  void (RequestPanel::*handler)();
  bool reviewOnly;
};

// The row marked reviewOnly is skipped on the video panel, whose wiring does not include that
// button.
constexpr ButtonHook kButtons[] = {
    {"serect4Btn", "serect4BtnClick", &RequestPanel::serect4BtnClick, false},
    {"serect5Btn", "serect5BtnClick", &RequestPanel::serect5BtnClick, false},
    {"serect6Btn", "serect6BtnClick", &RequestPanel::serect6BtnClick, true},
};

}  // namespace

// Reads both lists through one loop and checks them here, so that boyFrame can index them without
// checks of its own.
RequestTexts RequestTexts::load(const std::string& path) {
  const std::vector<TextEntry> entries = {
      {"review", true, "boy", false, {NameSlot::GivenName, NameSlot::FamilyName}},
      {"video", true, "boy", false, {NameSlot::GivenName, NameSlot::FamilyName}},
  };
  const TextFile file = TextFile::load(path, entries);
  RequestTexts texts;
  for (const auto& [key, lines] :
       {std::pair<const char*, std::array<PageRecord, kBoys>*>{"review", &texts.review},
        {"video", &texts.video}}) {
    const std::vector<PageRecord>& pages = file.pages(key);
    // The count must match exactly, because the pages are copied by index into arrays of kBoys
    // elements. The order is the boys' order: pages[0] is boy 1's line, pages[3] boy 4's.
    if (pages.size() != kBoys) {
      throw TextError(TextFile::message(
          path, key, "",
          "holds " + std::to_string(pages.size()) + " pages; one a boy, four in all, are needed"));
    }
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i].speaker != Speaker::Boy) {
        throw TextError(TextFile::message(path, key, file.pageName(key, i) + ": speaker",
                                          "must be \"B\": the boy speaks his own request"));
      }
      (*lines)[i] = pages[i];
    }
  }
  return texts;
}

const std::vector<RequestPanel::Member>& RequestPanel::members() {
  static const std::vector<Member> table = {
      {"シンボル1255_75", Kind::Review},
      {"シンボル1259_78", Kind::Video},
  };
  return table;
}

std::string RequestPanel::boyLabel(int n) {
  return "k" + std::to_string(n);
}

RequestPanel::RequestPanel(const Member& member, std::shared_ptr<const RequestTexts> texts)
    : m_(member), texts_(std::move(texts)) {
  frameScript(1, [this] {
    stop();
    prepareOpening();
  });
  frameScript(2, [this] { opening(); });
  for (int n = 1; n <= RequestTexts::kBoys; ++n) frameScript(boyLabel(n), [this, n] { boyFrame(n); });
  frameScript("end", [this] { buttons(); });
}

// Works out ahead, while the panel is still closed on frame 1, which boy frame and portrait
// opening() will show, and hands them to the stage. When no request is due or the boy is out of
// range, the list passed on is empty.
void RequestPanel::prepareOpening() {
  const AppRoot& root = AppRoot::of(*this);
  const bool due = m_.kind == Kind::Review ? root.bflag : root.mflag;
  const int boy = m_.kind == Kind::Review ? root.boyToReturnTo() : root.visitBoy;
  std::vector<platform::Stage::NextFrame> frames;
  if (due && boy >= 1 && boy <= RequestTexts::kBoys) {
    // The panel's boy frame, with the portrait on his frame.
    const platform::StagePlace at = platform::stagePlace(*this);
    frames.push_back({symbol().name, symbol().frameOf(boyLabel(boy)), at});
    for (const platform::Placement& p : symbol().placements) {
      if (p.name == "kya" && p.frames.contains(frames.back().frame))
        frames.push_back({p.symbol, boy, at.within(p.x, p.y, p.scaleX, p.scaleY)});
    }
  }
  stage().prepareNext(*this, std::move(frames));
}

// Picks the boy by the same rule as prepareOpening, so the frames prepared there are the ones
// shown. The panel does not rest on frame 2: it moves on to the boy's frame, or back to frame 1
// when there is no boy.
void RequestPanel::opening() {
  AppRoot& root = AppRoot::of(*this);
  root.requestOpened();
  stop();
  pp = m_.kind == Kind::Review ? root.boyToReturnTo() : root.visitBoy;
  if (pp < 1 || pp > RequestTexts::kBoys) {
    // No boy to show: the panel closes as a decline does, and the floor is playable again.
    floorButtons();
    gotoAndStop(1);
    return;
  }
  // The portrait's frames are numbered by boy, while the panel's own are labelled: for pp = 3 the
  // portrait goes to frame 3 and the panel to "k3".
  if (platform::Clip* kya = instance("kya")) kya->gotoAndStop(pp);
  gotoAndStop(boyLabel(pp));
}

// Composes the line for boy n, counted from 1, so n = 2 reads element 1. A name that has not been
// saved is composed as empty text.
void RequestPanel::boyFrame(int n) {
  stop();
  const PageRecord& line =
      (m_.kind == Kind::Review ? texts_->review : texts_->video)[static_cast<size_t>(n - 1)];
  platform::Store& store = SaveStore(*this);
  PageNames names;
  names.mname = readSavedName(store, "mname").value_or("");
  names.fname = readSavedName(store, "fname").value_or("");
  names.boyLabel = ShellData::of(*this).boys.of(n);
  myData = line.compose(names);
  // The box is created afresh on this frame and copies the page as it starts, after this script.
}

// Sets the store pointer before the buttons are hooked, since the video panel's accept handler
// dereferences it.
void RequestPanel::buttons() {
  stop();
  so = &SaveStore(*this);
  hookButtons(true);
}

// Adds or removes the taps with the same table and tags, so each removal matches its hook. Off the
// "end" frame it does nothing, so taps must be removed before the panel leaves that frame.
void RequestPanel::hookButtons(bool on) {
  for (const ButtonHook& hook : kButtons) {
    if (hook.reviewOnly && m_.kind != Kind::Review) continue;
    // The buttons lie on "end" only.
    if (currentLabel() != "end") continue;
    hookTap(instance(hook.button), hook.tag, this, hook.handler, on);
  }
}

// The two kinds split the closing differently. For a review it brings back the floor's buttons and
// leaves the move to frame 1 to the caller; for a video it moves to frame 1 itself and leaves the
// floor's buttons to the caller.
void RequestPanel::Reset() {
  if (m_.kind == Kind::Review) {
    floorButtons();
    hookButtons(false);
    return;
  }
  hookButtons(false);
  gotoAndStop(1);
}

void RequestPanel::click() {
  if (platform::Sound* sound = stage().services().sound) sound->playEffect("ClickSE");
}

void RequestPanel::floorButtons() {
  if (ShopFloor* floor = shownFloor(*this)) floor->bton();
}

// A review unhooks the buttons before opening the page, and closes even when there is no browser
// service. A video is asked for first, because its result decides whether the floor's buttons
// return now or stay hidden until the video's effect is over.
void RequestPanel::serect4BtnClick() {
  click();
  if (m_.kind == Kind::Review) {
    Reset();
    if (platform::Browser* browser = stage().services().browser) {
      static_cast<void>(browser->open(ShellData::of(*this).config.reviewUrl));
    }
    gotoAndStop(1);
    return;
  }
  // No video, so no finish and no day-skip effect to bring the floor's buttons back: now, then.
  if (!watchRewardedVideo(*this, *so, &AppRoot::daySkipVideoAsked, "dayold")) floorButtons();
  Reset();
}

// Declining starts nothing that would restore the floor later, so the video branch shows its
// buttons itself before Reset.
void RequestPanel::serect5BtnClick() {
  click();
  if (m_.kind == Kind::Review) {
    Reset();
    gotoAndStop(1);
    return;
  }
  floorButtons();
  Reset();
}

// Needs no check of the kind, as its button is hooked on the review panel only; Reset therefore
// takes the review branch and the move to frame 1 is made here.
void RequestPanel::serect6BtnClick() {
  click();
  Reset();
  gotoAndStop(1);
}

}  // namespace game
