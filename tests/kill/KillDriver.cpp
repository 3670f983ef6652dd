// The kill harness's player: the real game headless on a save file, played by a seeded random hand
// until the harness kills it, telling the harness of every flush through a pipe.
//
//   kc_kill_driver --save FILE --report-fd FD [--seed N] [--clock SECONDS] [--data DIR]
//
// Once the game has started, "R <rows>" gives the values it loaded from the save. Then each flush that
// writes is reported twice, one line each, written with write(2) from inside the flush: "S <rows>" as
// its transaction is about to begin and "C <rows>" once its commit has returned (KillRows.h: every key
// the file holds after that commit). A line cut short by the kill is no report.
// The player goes through the title and the opening by itself, then plays the shop floor: sweeps
// across the crowd (customers and boys, whose visits leave the floor), waits, trips to the background
// with and without time away (the floor saves there), taps on its buttons and on random points; off
// the floor it reads pages, answers, closes and goes back, so that play always comes back to the
// floor. It never ends by itself: a run lasts until it is killed (or a step throws, exit 3).
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/KitchenCarGame.h"
#include "frontend/headless/HeadlessApp.h"
#include "kill/KillFlags.h"
#include "kill/KillRows.h"

namespace {

// The flags of one run.
struct Flags {
  std::string save;
  int reportFd = -1;
  uint64_t seed = 1;
  int64_t clock = 1'700'000'000;
  std::string data;
};

// Parses the command line; exits with 2 on a bad one.
Flags parseFlags(int argc, char** argv) {
  constexpr std::string_view kProgram = "kc_kill_driver";
  Flags flags;
  kill_test::readFlags(kProgram, argc, argv, [&](std::string_view flag, std::string_view value) {
    if (flag == "--save") {
      flags.save = value;
    } else if (flag == "--report-fd") {
      flags.reportFd = kill_test::wholeNumber<int>(kProgram, flag, value);
    } else if (flag == "--seed") {
      flags.seed = kill_test::wholeNumber<uint64_t>(kProgram, flag, value);
    } else if (flag == "--clock") {
      flags.clock = kill_test::wholeNumber<int64_t>(kProgram, flag, value);
    } else if (flag == "--data") {
      flags.data = value;
    } else {
      return false;
    }
    return true;
  });
  if (flags.save.empty() || flags.reportFd < 0) {
    std::cerr
        << "usage: kc_kill_driver --save FILE --report-fd FD [--seed N] [--clock SECONDS] [--data DIR]\n";
    std::exit(2);
  }
  return flags;
}

// Writes all of a line to the pipe; a parent gone away ends the run.
void report(int fd, const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::_Exit(4);
    done += static_cast<size_t>(n);
  }
}

// The seeded random hand: one step at a time, chosen by the screen the game shows.
//
// Owns the random source and whether the app is in the background; plays on an app it is given.
class Player {
 public:
  Player(frontend::HeadlessApp& app, uint64_t seed) : app_(app), random_(seed) {}

  // Plays one step on whatever screen is shown.
  void step() {
    const std::string label = app_.label();
    if (label == "title") {
      if (!app_.tap("startBtn")) app_.wait(100);
      app_.wait(200);
    } else if (label == "opening") {
      opening();
    } else if (label == "game") {
      floor();
    } else {
      elsewhere();
    }
  }

 private:
  // A whole number from lo to hi.
  int64_t between(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(random_); }
  // True with chance percent / 100.
  bool chance(int percent) { return between(1, 100) <= percent; }

  // The opening: the names when their fields show, else the next page.
  void opening() {
    if (app_.type("fnameText", "子") && app_.type("mnameText", "AB")) {
      app_.tap("sendBtn");
    } else {
      app_.tapAt(320, 60);
    }
    app_.wait(50);
  }

  // One step on the shop floor.
  void floor() {
    const int64_t pick = between(1, 100);
    if (pick <= 30) {
      // A sweep along one row of the crowd, either way.
      const double y = static_cast<double>(between(480, 860));
      const bool rightward = chance(50);
      app_.swipe(rightward ? 20 : 620, y, rightward ? 620 : 20, y, between(300, 800));
    } else if (pick <= 50) {
      app_.wait(between(100, 4000));
    } else if (pick <= 65) {
      // The background, sometimes for a while: the floor saves, and the return refills it.
      app_.deactivate();
      if (chance(60)) app_.away(between(30, 4 * 3600));
      app_.activate();
      app_.wait(between(50, 500));
    } else if (pick <= 75) {
      static const char* const kButtons[] = {"cusBtn", "setupBtn", "albumBtn", "dayBtn", "iconad", "movead"};
      app_.tap(kButtons[between(0, std::size(kButtons) - 1)]);
      app_.wait(between(50, 500));
    } else if (pick <= 85) {
      app_.tapAt(static_cast<double>(between(0, 640)), static_cast<double>(between(0, 960)));
      app_.wait(between(50, 300));
    } else {
      app_.swipe(static_cast<double>(between(0, 640)), static_cast<double>(between(300, 960)),
                 static_cast<double>(between(0, 640)), static_cast<double>(between(300, 960)),
                 between(100, 900));
    }
  }

  // One step off the floor: a page read on, or one of the buttons that answer, buy, close or go back.
  void elsewhere() {
    static const char* const kWays[] = {"interstitial.closebtn",
                                        "launch.cmwind_btn",
                                        "cmwind_btn",
                                        "cmwind2btn",
                                        "closebtn",
                                        "backBtn",
                                        "bmae",
                                        "bato",
                                        "serect1Btn",
                                        "serect2Btn",
                                        "serect3Btn",
                                        "serect4Btn",
                                        "serect5Btn",
                                        "serect6Btn",
                                        "serect7Btn",
                                        "serect8Btn",
                                        "serect9Btn",
                                        "buyBtn",
                                        "cancelBtn",
                                        "levupBtn",
                                        "setBtn",
                                        "leftBtn",
                                        "rightBtn",
                                        "p1Btn",
                                        "myuBtn",
                                        "reBtn"};
    ++offFloor_;
    // Long away from the floor: the ways back first.
    if (offFloor_ % 40 == 0) {
      for (const char* way :
           {"interstitial.closebtn", "launch.cmwind_btn", "cmwind_btn", "closebtn", "backBtn"}) {
        if (app_.tap(way)) break;
      }
    } else if (chance(50)) {
      app_.tapAt(320, 60);
    } else {
      for (int tries = 0; tries < 6 && !app_.tap(kWays[between(0, std::size(kWays) - 1)]); ++tries) {
      }
    }
    app_.wait(between(50, 1200));
    if (app_.label() == "game") offFloor_ = 0;
  }

  frontend::HeadlessApp& app_;
  std::mt19937_64 random_;
  int offFloor_ = 0;  // steps taken since the floor was last seen
};

}  // namespace

int main(int argc, char** argv) {
  const Flags flags = parseFlags(argc, argv);
  frontend::DeviceOptions device;
  device.savePath = flags.save;
  device.seed = flags.seed;
  device.clockStartSeconds = flags.clock;
  device.dataDir = flags.data;
  try {
    frontend::HeadlessApp app(program::gameModule(), device);
    app.store().observeFlushes(
        [fd = flags.reportFd](platform::Store::FlushPhase phase,
                              const std::map<std::string, platform::StoreValue>& values) {
          const char* mark = phase == platform::Store::FlushPhase::Starting ? "S " : "C ";
          report(fd, mark + kill_test::rowsOf(values).dump() + "\n");
        });
    report(flags.reportFd, "R " + kill_test::rowsOf(app.store().entries()).dump() + "\n");
    Player player(app, flags.seed);
    while (true) player.step();
  } catch (const std::exception& e) {
    std::cerr << "kc_kill_driver: " << e.what() << "\n";
    return 3;
  }
}
