// The game's own window under a virtual X server, with its adverts on a loopback host: what the
// player sees and what a click does, read from the window's pixels and the opener's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "EngineSupport.h"

// Last: Xlib's macros (None, True, Bool) would break the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

namespace fs = std::filesystem;
using engine_test::PageServer;
using engine_test::waitFor;

constexpr uint32_t kBanner = 0x00c000, kLaunch = 0x0000c0, kIcon = 0xc00000;

// Windows may go between their listing and the look at them (the engine's GTK makes and drops small
// windows of its own while the game starts): an error naming a window gone is passed over, any other
// goes to Xlib's own handler, which ends the test.
int (*xlibHandler)(Display*, XErrorEvent*) = nullptr;
int passOverGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return xlibHandler ? xlibHandler(display, error) : 0;
}

// The game's window, found by its process id, seen and clicked through the X server.
class GameWindow {
 public:
  explicit GameWindow(pid_t pid) : x_(XOpenDisplay(nullptr)) {
    if (!x_) return;
    if (xlibHandler == nullptr) xlibHandler = XSetErrorHandler(passOverGoneWindows);
    waitFor([&] { return (id_ = find(DefaultRootWindow(x_), pid)) != 0; }, 15000);
  }
  ~GameWindow() {
    if (x_) XCloseDisplay(x_);
  }
  bool found() const { return id_ != 0; }

  // The colour (0xRRGGBB) at a stage point.
  uint32_t colourAt(double sx, double sy) {
    const auto [x, y] = onScreen(sx, sy);
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const uint32_t c = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return c;
  }
  // A left click at a stage point.
  void click(double sx, double sy) {
    const auto [x, y] = onScreen(sx, sy);
    XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XTestFakeButtonEvent(x_, 1, False, 30);
    XFlush(x_);
  }

 private:
  // The largest window on screen under parent whose _NET_WM_PID is pid (the engine's GTK has small
  // windows of its own).
  Window find(Window parent, pid_t pid) {
    std::vector<Window> all;
    collect(parent, pid, all);
    Window best = 0;
    long area = 0;
    for (Window w : all) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(x_, w, &a) || a.map_state != IsViewable) continue;
      if (long(a.width) * a.height > area) {
        area = long(a.width) * a.height;
        best = w;
      }
    }
    return area > 100 * 100 ? best : 0;
  }
  // Every window under parent whose _NET_WM_PID is pid.
  void collect(Window parent, pid_t pid, std::vector<Window>& out) {
    const Atom atom = XInternAtom(x_, "_NET_WM_PID", True);
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_, parent, &root, &up, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (atom != None &&
          XGetWindowProperty(x_, children[i], atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data) {
        if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
          out.push_back(children[i]);
        XFree(data);
      }
      collect(children[i], pid, out);
    }
    if (children) XFree(children);
  }
  // A stage point in screen pixels: the 640 x 960 stage shown "show all" in the window.
  std::pair<int, int> onScreen(double sx, double sy) {
    XWindowAttributes a{};
    XGetWindowAttributes(x_, id_, &a);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x_, id_, DefaultRootWindow(x_), 0, 0, &left, &top, &child);
    const double s = std::min(a.width / 640.0, a.height / 960.0);
    return {left + static_cast<int>((a.width - 640 * s) / 2 + sx * s),
            top + static_cast<int>((a.height - 960 * s) / 2 + sy * s)};
  }

  Display* x_;
  Window id_ = 0;
};

// A run of the game's window on a save that is past the opening, with its adverts on a host, a
// recording opener first on PATH and its standard error kept.
struct WindowRun : ::testing::Test {
  fs::path dir;
  pid_t game = 0;

  void SetUp() override {
    engine_test::display();
    dir = fs::temp_directory_path() / ("kc-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      std::ofstream opener(dir / "xdg-open");
      opener << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " << (dir / "opened.txt").string() << "\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const pid_t first = engine_test::spawn({KC_BINARY, "--headless", "--script",
                                            KC_SOURCE_DIR "/tests/scripts/relaunch/1-first-launch.txt",
                                            "--save", (dir / "save.sqlite").string()});
    int status = 0;
    waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  void TearDown() override {
    engine_test::stop(game);
    fs::remove_all(dir);
  }
  // Starts the window with the flags and variables given, and clicks the title's start button.
  std::unique_ptr<GameWindow> start(const std::vector<std::string>& flags,
                                    const std::vector<std::string>& env = {}) {
    std::vector<std::string> args = {KC_BINARY, "--save", (dir / "save.sqlite").string()};
    args.insert(args.end(), flags.begin(), flags.end());
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    std::vector<std::string> vars = {"PATH=" + dir.string() + ":" + path, "HOME=" + dir.string()};
    vars.insert(vars.end(), env.begin(), env.end());
    game = engine_test::spawn(args, vars, (dir / "stderr.txt").string());
    auto window = std::make_unique<GameWindow>(game);
    if (!window->found()) return window;
    // The title's start, clicked until the title goes (the window may still be settling at first).
    waitFor([&] { return window->colourAt(320, 465) != 0; }, 10000);  // the first picture
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const uint32_t title = window->colourAt(320, 465);
    for (int i = 0; i < 5; ++i) {
      window->click(320, 720);
      if (waitFor([&] { return window->colourAt(320, 465) != title; }, 2000)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return window;
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir / name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// The floor's banner, the launch interstitial and (once it closes) the icon advert show their pages'
// colours at their view-ports; a click on the banner's web link hands exactly that address to the
// system browser, its script and app links reach nobody; the banner asks for its page again after
// 46 s.
TEST_F(WindowRun, TheFloorsAdvertsArePagesWhoseLinksGoToTheBrowser) {
  const auto page = [](uint32_t colour) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", colour);
    return engine_test::linkPage(hex, "/elsewhere.html");
  };
  PageServer pages({{"/ad/android/velkorn/ad.html", page(kBanner)},
                    {"/ad/android/velkorn/cm1.html", page(kLaunch)},
                    {"/ad/android/velkorn/ad9.html", page(kIcon)}});
  std::unique_ptr<GameWindow> window = start({"--ad-host", pages.url("")});
  ASSERT_TRUE(window->found());
  EXPECT_TRUE(waitFor([&] { return window->colourAt(320, 910) == kBanner; }, 15000));
  EXPECT_TRUE(waitFor([&] { return window->colourAt(320, 465) == kLaunch; }, 15000));
  const auto firstLoad = std::chrono::steady_clock::now();

  window->click(100, 910);
  ASSERT_TRUE(waitFor([&] { return !file("opened.txt").empty(); }, 10000));
  window->click(320, 910);
  window->click(540, 910);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(file("opened.txt"), pages.url("/elsewhere.html") + "\n");
  EXPECT_EQ(pages.requests("/elsewhere.html"), 0);
  EXPECT_EQ(window->colourAt(320, 910), kBanner);  // the advert keeps its page

  // The launch interstitial closes on its button; the icon advert comes back with the floor's buttons.
  window->click(320, 748);
  EXPECT_TRUE(waitFor([&] { return window->colourAt(535, 75) == kIcon; }, 15000));
  EXPECT_NE(window->colourAt(320, 465), kLaunch);

  EXPECT_EQ(pages.requests("/ad/android/velkorn/ad.html"), 1);
  std::this_thread::sleep_until(firstLoad + std::chrono::seconds(44));
  EXPECT_EQ(pages.requests("/ad/android/velkorn/ad.html"), 1);
  // Not before its time (above); when it comes, however slow the machine is today.
  EXPECT_TRUE(waitFor([&] { return pages.requests("/ad/android/velkorn/ad.html") >= 2; }, 60000));
}

// A host that refuses the connection leaves the adverts empty, as the game shows them with no
// network, and the floor plays: the launch interstitial still closes.
TEST_F(WindowRun, ARefusedHostLeavesTheAdvertsEmpty) {
  // The banner, the launch interstitial's page and its close button, the icon advert's place.
  const std::vector<std::pair<double, double>> spots = {{320, 910}, {320, 465}, {320, 748}, {535, 75}};
  std::vector<uint32_t> offline;
  {
    std::unique_ptr<GameWindow> window = start({"--offline"});
    ASSERT_TRUE(window->found());
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    for (auto [x, y] : spots) offline.push_back(window->colourAt(x, y));
    engine_test::stop(game);
    game = 0;
  }
  std::unique_ptr<GameWindow> window =
      start({"--ad-host", "http://127.0.0.1:" + std::to_string(PageServer::closedPort())});
  ASSERT_TRUE(window->found());
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  for (size_t i = 0; i < spots.size(); ++i)
    EXPECT_EQ(window->colourAt(spots[i].first, spots[i].second), offline[i]);
  window->click(320, 748);
  EXPECT_TRUE(waitFor([&] { return window->colourAt(320, 748) != offline[2]; }, 5000));  // closed
  EXPECT_EQ(file("stderr.txt").find("web views"), std::string::npos) << file("stderr.txt");
}

// Where the engine cannot start (here GTK is sent to a display that does not exist), the window
// says so in one line and plays with empty adverts.
TEST_F(WindowRun, WithoutTheEngineTheWindowPlaysWithEmptyAdverts) {
  PageServer pages({{"/ad/android/velkorn/ad.html", engine_test::linkPage("#00c000", "/x.html")}});
  std::unique_ptr<GameWindow> window = start({"--ad-host", pages.url("")}, {"GDK_BACKEND=wayland"});
  ASSERT_TRUE(window->found());
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_NE(window->colourAt(320, 910), kBanner);
  EXPECT_EQ(pages.requests("/ad/android/velkorn/ad.html"), 0);
  window->click(320, 748);  // the launch interstitial's close still works
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(waitpid(game, nullptr, WNOHANG), 0);  // still playing
  const std::string err = file("stderr.txt");
  const std::string line = "web views: GTK cannot open the display; the adverts stay empty\n";
  const size_t at = err.find(line);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("web views", at + 1), std::string::npos) << err;  // said once
}

}  // namespace
