// The shop floor: the game's home screen and main loop.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/WebAdvert.h"
#include "game/shell/FloorControls.h"
#include "game/shell/SavedLimits.h"
#include "game/shell/ScreenMetrics.h"
#include "platform/Clip.h"
#include "platform/Timer.h"

namespace platform {
class Store;
}  // namespace platform

namespace game {

class AppRoot;
class FloorActor;

// The shop floor (`ゲーム画面_39`, AppRoot `game` on "game"), made afresh on every entry. It owns the
// floor's live state while AppRoot shows "game": the actors on the floor (`fruitMcList`, customers and
// the visiting boy in order of creation; coin pops are not listed), the coin balance, the visit
// charges and their recharge, the spawn, boy and rush ticks, the per-frame main loop, the bottom
// banner (a web-view advert with its own reload tick), and the taps of AppRoot's floor buttons. It
// rebuilds itself from SaveStore on entry (`SetUP`, with the customers who arrived meanwhile) and
// saves on every exit (`Reset`) and when the app goes to the background. A save is outside input:
// each stored field is read into its range (the balance and counters saturate at their maximum, a
// time far from now reads as now), and a floor entered while the app is in the background saves and
// pauses at once. Its placed children are the background `bg`, the counter `dBox` and the icon advert
// `iconad`; actors and coin pops are added in front of them. One panel at a time lies over it: the
// interstitial panel due on the cadence waits while another panel is open.
class ShopFloor : public platform::Clip, public FloorControls {
 public:
  // The largest balance the floor keeps: earnings stop there, and a save holding more reads as this.
  static constexpr int kMaxCoins = SavedLimits::kCoins;
  // The largest value of the floor's counters (`cp`, `cmc`, `num`, `count`), kept the same way.
  static constexpr int kMaxCount = SavedLimits::kCount;

  // Registers the entry on frame 2.
  ShopFloor();

  // --- operations other clips call ---
  // Shows AppRoot's floor buttons, coin display and icon advert.
  void bton() override;
  // Hides them.
  void btoff();
  // Leaves the floor: unhooks everything, disposes the banner, saves and pauses.
  void Reset() override;
  // Re-reads the shop in use (the shop window calls it when it closes).
  void carset();
  // Puts a coin pop at the counter (a customer reaching it calls it).
  void coinSet();
  // Takes an actor out of `fruitMcList` (an actor leaving the floor calls it).
  void removeActor(const FloorActor* actor);
  // Counts one more served customer in `cp`, which stops at kMaxCount (a customer paying calls it).
  void countServed();
  // Says that the visiting boy has come onto the floor (true) or left it (false): while one is on
  // it, no other is sent.
  void setBoyOnFloor(bool onFloor) { cflag = onFloor; }

  // --- the coins ---
  // The live balance.
  int coins() const { return coin; }
  // Coins per served customer (`eee`), 10, 15 or 20 by the shop's level, fixed until the next entry.
  int coinsPerCustomer() const { return coinsPerCustomer_; }
  // Credits the coins of one served customer, as its coin pop ends (the coin pop calls it).
  void creditCoinPop();
  // The balance every save stores: the live balance with the coins of the coin pops still in
  // flight, at most kMaxCoins (the shop button and the shop panels store it too).
  int savedCoins() const;
  // Takes price from the live balance when it holds that much (a shop panel's purchase calls it);
  // false, the balance unchanged, when it does not.
  bool pay(int price);

  // --- the visit charges ---
  // The charges held (`kpkp`), 0 to VisitCharges::kMax.
  int charges() const { return charges_; }
  // Seconds per charge (`kpc`).
  int chargePeriod() const { return kpc; }

  // --- what other clips read ---
  // True while a customer rush runs (`flagad`).
  bool rushRunning() const { return flagad; }
  // The counter swiped customers are pulled to (`dBox`).
  platform::Clip* counter() const { return dBox.get(); }
  // The customers and the boy on the floor, in order of creation (`fruitMcList`).
  const std::vector<platform::Handle<FloorActor>>& actors() const { return fruitMcList; }
  // The bottom banner (`swv`).
  const WebAdvert& banner() const { return swv; }
  // True while the floor is paused: the app is in the background, or the floor is being left.
  bool paused() const { return paused_; }
  // True while a panel over the floor other than `except` is open (off its closed frame 1): the shop
  // window with its panels, settings, the two video offers, the two requests, the launch
  // interstitial and the interstitial panel.
  bool panelOpen(const platform::Clip* except = nullptr) const;

 private:
  // The floor tests' view of the state below (tests/game/floor_probe.h).
  friend struct ShopFloorProbe;
  // The table of the stored fields, in ShopFloor.cpp.
  friend struct ShopFloorStoredFields;

  std::string appid;              // the application identifier
  platform::Store* so = nullptr;  // the save store
  ScreenMetrics metrics;          // sh, sw, ssh, ssw, hhhh, hhhhh, pad and ps as stored
  WebAdvert swv{*this};           // the bottom banner: its view, address, adtm and adtimer
  std::vector<platform::Handle<FloorActor>> fruitMcList;  // customers and the boy, in order of creation
  platform::ColorTransform color_transform{1, 0.5, 0.2};  // the no-charge tint
  platform::ColorTransform color{};                       // the normal tint
  platform::Handle<AppRoot> parentObject;                 // AppRoot
  platform::Handle<> dBox;                                // the counter swiped customers are pulled to
  int maxFruitCount = 0;      // the customer cap: 10, 15 or 20 by the shop's level
  int fruitTime = 0;          // the spawn tick, 100 ms
  int ttime = 0;              // seconds per offline arrival, 60
  int esp = 0;                // spawn interval in spawn ticks: 60, 120 with no charge, 3 in a rush
  int count = 0;              // spawn ticks since the last spawn; carried over in the store
  int kcount = 0;             // boy ticks (seconds) since the last boy attempt
  int bstcount = 0;           // seconds of the running rush
  int64_t oldt1 = 0;          // stored `oldtime` as loaded: when the floor was last saved
  int num1 = 0;               // stored `num` as loaded: actors on the floor at the last save
  int coin = 0;               // the live coin balance
  int cp = 0;                 // customers served (saved, never shown)
  int cmc = 0;                // the interstitial cadence counter
  int car = 0;                // the shop in use, 1 to 3
  int carlev = 0;             // the level of the shop in use
  int coinsPerCustomer_ = 0;  // `eee`
  int kpc = 0;                // seconds per visit charge, 300
  int charges_ = 0;           // `kpkp`: visit charges held, 0 to 3
  int64_t coldt = 0;          // the recharge clock: start of the running period, as last read
  int chaflag = 0;            // the recharge latch: a charge was added in the current second
  bool cflag = false;         // a visiting boy is on the floor
  bool cont = false;          // the floor has held an actor since it last ran empty
  bool flagad = false;        // a customer rush is running

  // The ticks: spawn (`fruitTime` ms), boy (1 s) and rush (1 s).
  std::unique_ptr<platform::Timer> fruit_timer, charatimer, bst_timer;

  // Adds n customers; n of 0 or less adds none.
  void fruitSet(int n);
  // Adds a boy of shop 1 (Boy1 or Boy2 by the shared draw) or of shop 2 (Boy3 or Boy4).
  void chara1Set();
  void chara2Set();
  // Recomputes the visit charges from the clock and stores them.
  void cuSet();
  // Adds the customers who arrived while the app was in the background.
  void AddSet();
  // Adds coins to the balance, which stops at kMaxCoins.
  void addCoins(int coins);
  // The coins of the coin pops still in flight, which the floor's save counts as earned.
  int coinsInFlight() const;
  // Saves and pauses the floor and its actors.
  void pauseControl();
  // Adds the arrivals and charges since the save, then resumes.
  void unPauseControl();
  // The handler of the video-advert service's finish report: grants the raised rewards.
  void onAdFinished();

  // --- AppRoot's floor buttons ---
  // The shop button: saves the balance (with the coins in flight) and opens the shop window.
  void cusBtnClick();
  // The album button: leaves the floor for the album.
  void albumBtnClick();
  // The settings button: opens the settings panel.
  void setupBtnClick();
  // The rush button: opens the rush-video offer.
  void moveadClick();
  // The day button: opens the day-skip offer.
  void dayBtnClick();

  // Frame 2: the floor's entry.
  void enter();
  // Rebuilds the floor from SaveStore.
  void SetUP();
  // The per-frame main loop (its enter-frame handler keeps the design's name): the nine steps below,
  // the floor's status (rush, boys, spawn, requests, charges, cadence, coin display) as well as the
  // depth order the name speaks of.
  void displayListDepthOrder();
  // The spawn tick: one more spawn tick counted.
  void fruitTimerHandler() { ++count; }
  // The boy tick: one more second towards a boy attempt.
  void charatimerHandler() { ++kcount; }
  // The rush tick: one more second of the rush.
  void bsttHandler() { ++bstcount; }
  // Disposes the banner and its reload tick (nothing when there is none).
  void adoff() { swv.dispose(); }
  // Calls Pause or unPause on every actor of the list.
  void everyActor(void (FloorActor::*call)());
  // The floor's own pause: no main loop, no spawn or boy ticks.
  void Pause();
  // The floor's own resume: the charges again, the main loop and the two ticks.
  void unPause();

  // Main-loop steps, in the order the loop runs them:
  // 1. the running rush, or else a boy attempt every fifth boy tick;
  void rushOrBoys();
  // 2. the rush's end after its eleventh tick;
  void rushEnd();
  // 3. a customer when the spawn ticks reach the interval and the floor holds at most the cap;
  void spawnCustomer();
  // 4. the video request after a talk spent the last charge;
  void videoRequest();
  // 5. the review request after a first meeting;
  void reviewRequest();
  // 6. a charge back when a period of the recharge clock runs out;
  void recharge();
  // 7. the interstitial panel on its cadence of emptyings;
  void interstitialCadence();
  // Opens the interstitial panel, or, while another panel is open over the floor, waits for it to
  // close: the main loop opens the panel on the first frame with none open.
  void openInterstitial();
  // 8. the coin display;
  void coinText();
  // 9. the actors sorted by y, behind the counter and in front of the background.
  void depthOrder();

  // Moves bg to the shop's page and sets carlev from its stored level.
  void readShop();
  // Adds a boy of a shop's pair at the spawn point.
  void charaSet(int firstBoy);
  // Applies a tint to the whole floor.
  void tint(const platform::ColorTransform& t) { colorTransform = t; }
  // Opens an AppRoot panel (its frame 2) once, after a delay.
  void openLater(std::unique_ptr<platform::Timer>& timer, int64_t delayMs, const char* panel);
  // Hooks or unhooks the taps of the named buttons among the five.
  void hookButtons(bool on, std::initializer_list<std::string_view> buttons);
  // Hooks or unhooks one of the five: its presses are timed, and a tap pressed within kEntryGuardMs
  // of the floor's entry does nothing (the last of a run of taps through the screen before, landing
  // where that screen's text box or button was). Swipes, the panels' buttons and every other tap
  // are not held back.
  void hookFloorButton(platform::Clip* button, const char* tag, void (ShopFloor::*handler)(), bool on);
  // The floor's creation with AppRoot's "game", when its buttons appear: remembers the time.
  void onCreated() override;
  // Shows or hides AppRoot's floor buttons and coin display, and loads or disposes the icon advert.
  void showButtons(bool shown);
  // Hides the buttons and opens an AppRoot panel (its frame 2), after the press animation "off" of
  // the tapped button when it has one.
  void openPanel(const char* pressed, const char* panel);
  // Hooks or unhooks the three reports of the video-advert service.
  void hookVideo(bool on);
  // Hooks or unhooks the app's deactivate and activate events.
  void hookApp(bool on);
  // A uniform draw in [0, 1) from the app's one random source.
  double random() const;
  // The current time in whole seconds since 1970.
  int64_t now() const;
  // AppRoot.
  AppRoot& root() const;
  // One of AppRoot's instances on "game" that the floor relies on (a defect when it is missing).
  platform::Clip* rootInstance(std::string_view name) const;
  // Loads the stored fields, each from its key, into the key's range.
  void loadFields();
  // Reads one stored time or count again (the recharge clock, the resume's save), into its range.
  int64_t reread(std::string_view key);
  // Saves the stored fields that a save point writes, each to its key, then flushes once.
  void saveFields();

  // The delayed openings; stopped when the floor is left, so none fires over a floor being left.
  std::unique_ptr<platform::Timer> movedouTimer_, rebdouTimer_, cm1Timer_;
  // One opening per raised flag: set when it is scheduled, cleared once the flag is seen down.
  bool movedouScheduled_ = false;  // the video request's opening
  bool rebdouScheduled_ = false;   // the review request's opening
  // The interstitial panel's time came while another panel was open: it opens once none is.
  bool cm1Waiting_ = false;
  // Depth-sort scratch: each actor with its y.
  std::vector<std::pair<double, platform::Clip*>> order_;
  // AppRoot's coin display, read on every frame.
  platform::Handle<> bar1_;
  // Set by Pause(), cleared by unPause().
  bool paused_ = false;
  // How long after the floor's entry a press on one of its buttons is not taken as a tap.
  static constexpr int64_t kEntryGuardMs = 300;
  // Run times of the floor's entry and of the last press on one of its buttons.
  int64_t enteredMs_ = 0;
  int64_t pressedMs_ = 0;
};

}  // namespace game
