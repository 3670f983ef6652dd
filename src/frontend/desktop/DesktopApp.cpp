// The desktop window, its event handling and its frame loop.
#include "frontend/desktop/DesktopApp.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <future>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "frontend/common/FontLocator.h"
#include "frontend/common/Painter.h"
#include "frontend/desktop/FramePacer.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "platform/Store.h"

namespace frontend {

namespace {

// Set by SIGUSR1: the loop prints what the pictures take (scripts/idle_cpu.sh reads it beside the
// window's resident size).
volatile std::sig_atomic_t pictureReportAsked = 0;

extern "C" void askPictureReport(int) {
  pictureReportAsked = 1;
}

}  // namespace

platform::Point windowToStage(platform::Point window, int windowW, int windowH, int pixelW, int pixelH,
                              int screenW, int screenH) {
  const double px = window.x * pixelW / std::max(1, windowW);
  const double py = window.y * pixelH / std::max(1, windowH);
  return platform::fitScreen(pixelW, pixelH, screenW, screenH).stage.toStage(px, py);
}

// The SDL window, the software renderer drawing into its surface and the painter on that renderer.
//
// The window's surface is memory SDL shows on request, so it keeps the last picture: a frame redraws
// only the regions that changed (Painter::repaint) and hands just those to the screen. That costs a
// still screen nothing and a floor of walking customers a few small rectangles, where a GPU-less
// machine's software OpenGL would shade and present the whole window every frame. The pixels are the
// screenshots' own, drawn by the same renderer and painter.
struct DesktopApp::Window {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // owned by the window; replaced when the window changes size
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  int pixelW = 1, pixelH = 1;  // the size of the surface last drawn on
  uint64_t painters = 0;       // how many painters have been made
  ~Window() {
    release();
    if (window) SDL_DestroyWindow(window);
  }
  // Frees the renderer and the painter made for the current surface.
  void release() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    surface = nullptr;
  }
  // A renderer and painter for the window's current surface, made again when the surface changed.
  void attach() {
    SDL_Surface* now = SDL_GetWindowSurface(window);
    if (!now) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    if (now == surface && renderer) return;
    release();
    renderer = SDL_CreateSoftwareRenderer(now);
    if (!renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    surface = now;
    pixelW = now->w;
    pixelH = now->h;
    painter = std::make_unique<Painter>(renderer);
    painter->keepBackdrop(now);  // a still backdrop is drawn once, then copied
    ++painters;
  }
};

DesktopApp::DesktopApp(GameModule game, const DeviceOptions& options)
    : options_(options),
      game_(AppCore::resolve(std::move(game), options)),
      clock_(options.clockStartSeconds),
      sound_(game_.config.musicFolder()),
      web_(options.offline),
      video_(clock_, options.video == VideoMode::FailToStart) {
  // The game's library, data and save load on a worker while SDL connects to the display and opens
  // the window, each about as long as the other; the fonts are looked up first, as the window's text
  // needs them right after. The web views are the device's until the browser engine fails to start
  // (run() starts it once the first frame is on screen).
  std::future<std::unique_ptr<AppCore>> loading = std::async(std::launch::async, [this] {
    try {
      FontLocator::latinFont();  // finds the Japanese font too
    } catch (const std::runtime_error&) {
      // No Japanese font: the window's text says so when it opens its fonts.
    }
    return std::make_unique<AppCore>(game_, options_, clock_, sound_, &web_, video_, browser_);
  });
  // Long compositions arrive whole (SDL_TEXTEDITING_EXT) instead of cut at 32 bytes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // The window's surface is the system's own framebuffer, so an update sends only its rectangles;
  // SDL's default on X11 would stream the surface through an OpenGL texture and present it whole.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  // Without a display SDL falls back to drawing off screen, which would run the game unseen.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error(
        "no display to open a window on (is DISPLAY set?); --headless plays without one");
  }
  // The window keeps the emulated screen's aspect, scaled to fit the desktop.
  int w = options.screenWidth, h = options.screenHeight;
  SDL_Rect usable{0, 0, 1280, 1000};
  SDL_GetDisplayUsableBounds(0, &usable);
  double fit = std::min({1.0, 0.92 * usable.w / w, 0.92 * usable.h / h});
  w = std::max(1, static_cast<int>(w * fit));
  h = std::max(1, static_cast<int>(h * fit));

  window_ = std::make_unique<Window>();
  // Hidden until its first frame is drawn, so the first thing shown is the game, not a blank window.
  window_->window = SDL_CreateWindow("キッチンカー", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_->window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  window_->attach();

  core_ = loading.get();  // what failed to load throws here, as it would have on this thread
  sound_.attach(core_->stage());
  web_.attach(core_->stage());
  video_.attach(core_->stage());
}

DesktopApp::~DesktopApp() {
  core_.reset();
  window_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

platform::Point DesktopApp::toStage(int x, int y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_->window, &ww, &wh);
  // Where the picture on screen was drawn, even while a resize waits for the next frame.
  return windowToStage({static_cast<double>(x), static_cast<double>(y)}, ww, wh, window_->pixelW,
                       window_->pixelH, options_.screenWidth, options_.screenHeight);
}

void DesktopApp::compose(std::string text) {
  if (!core_->stage().focusedField()) text.clear();
  if (text == composition_) return;
  composition_ = std::move(text);
  dirty_ = true;
}

namespace {

// Ctrl+V (Cmd+V on a Mac keyboard) or Shift+Insert.
bool isPaste(const SDL_Keysym& key) {
  return (key.sym == SDLK_v && (key.mod & (KMOD_CTRL | KMOD_GUI))) ||
         (key.sym == SDLK_INSERT && (key.mod & KMOD_SHIFT));
}

// Pasted text goes into the focused field like typed text, so the field's limit and its refusal of
// line feeds hold for it too.
void paste(platform::Stage& stage) {
  if (!stage.focusedField() || !SDL_HasClipboardText()) return;
  char* text = SDL_GetClipboardText();
  if (text) stage.textInput(text);
  SDL_free(text);
}

}  // namespace

bool DesktopApp::handle(const SDL_Event& e) {
  platform::Stage& stage = core_->stage();
  switch (e.type) {
    case SDL_QUIT:
      stage.deactivate();  // the game saves on deactivate
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) stage.deactivate();
      if (e.window.event == SDL_WINDOWEVENT_RESTORED) stage.activate();
      // The old surface goes with the old size: its renderer is let go before SDL frees it.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_->release();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        shown_.clear();  // draw again even if the picture did not change
        dirty_ = true;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || video_.showing()) break;
      mouseDown_ = true;
      panelPressed_ = web_.press(toStage(e.button.x, e.button.y));
      if (!panelPressed_) stage.touchDown(toStage(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      // A press on a page drags in the page; with no button down the page under the pointer hears it.
      if (panelPressed_ || !mouseDown_) {
        if (!video_.showing()) web_.move(toStage(e.motion.x, e.motion.y));
      } else {
        stage.touchMove(toStage(e.motion.x, e.motion.y));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      if (panelPressed_) web_.release(toStage(e.button.x, e.button.y));
      if (!panelPressed_) stage.touchUp(toStage(e.button.x, e.button.y));
      panelPressed_ = false;
      break;
    case SDL_MOUSEWHEEL:
      if (!video_.showing())
        web_.wheel(toStage(e.wheel.mouseX, e.wheel.mouseY), e.wheel.preciseX, -e.wheel.preciseY);
      break;
    case SDL_TEXTEDITING:
      compose(e.edit.text);
      break;
    case SDL_TEXTEDITING_EXT:
      compose(e.editExt.text ? e.editExt.text : "");
      SDL_free(e.editExt.text);
      break;
    case SDL_TEXTINPUT:
      compose({});  // committed: the composition becomes the field's text
      stage.textInput(e.text.text);
      break;
    case SDL_KEYDOWN:
      // While composing, the input method owns the backspace and return keys.
      if (e.key.keysym.sym == SDLK_BACKSPACE && composition_.empty()) stage.backspace();
      if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && composition_.empty())
        stage.enter();
      if (isPaste(e.key.keysym)) paste(stage);
      break;
    default:
      break;
  }
  return true;
}

void DesktopApp::draw() {
  // A resized window has a new surface: its renderer and painter are made again, for a whole paint.
  window_->attach();
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_->window, &ww, &wh);
  const int pw = window_->pixelW, ph = window_->pixelH;
  const platform::ScreenFit fit = platform::fitScreen(pw, ph, options_.screenWidth, options_.screenHeight);
  // A composition belongs to the field it was started in.
  const platform::TextField* focused = core_->stage().focusedField();
  if (focused != composingIn_) {
    composingIn_ = focused;
    if (!composition_.empty()) SDL_ClearComposition();  // the input method starts over
    compose({});
  }
  web_.update(fit.stage.scale);  // the pages' engine runs once a frame, on this thread
  // What the screens say may show next is made ready in the background, by this window's painter.
  const platform::Stage& stage = core_->stage();
  if (window_->painters != aheadPainter_ || stage.nextChanges() != aheadChanges_) {
    aheadPainter_ = window_->painters;
    aheadChanges_ = stage.nextChanges();
    window_->painter->prepareAhead(stage.nextPictures());
  }
  // About as long as the last frame's: made once, not grown (and every operation moved) a few times.
  std::vector<platform::DrawOp> ops;
  ops.reserve(shown_.size() + shown_.size() / 8 + 8);
  platform::buildDisplayList(*core_->root(), ops);
  for (platform::DrawOp& op : ops) {
    if (op.caret) op.composition = composition_;
  }
  web_.mark(ops);
  video_.draw(fit.visibleStage(), ops);
  // An unchanged picture is not drawn again: a still screen costs next to nothing.
  if (!dirty_ && ops == shown_) {
    window_->painter->idle();
    return;
  }
  Painter& painter = *window_->painter;
  if (dirty_) painter.invalidate();  // shown again whole: the screen may have lost the picture
  std::vector<SDL_Rect> regions = painter.repaint(ops, pw, ph, fit);
  SDL_RenderFlush(window_->renderer);
  // The pages go over the game where it was redrawn (under the video, which covers everything).
  if (!video_.showing()) {
    const SDL_Rect screen{static_cast<int>(fit.screen.x), static_cast<int>(fit.screen.y),
                          static_cast<int>(fit.screen.w), static_cast<int>(fit.screen.h)};
    web_.overlay(window_->surface, fit.stage, screen, regions);
  }
  if (!regions.empty()) {
    SDL_UpdateWindowSurfaceRects(window_->window, regions.data(), static_cast<int>(regions.size()));
  }
  shown_ = std::move(ops);
  dirty_ = false;
  // The input method shows its candidates beside the caret (window coordinates, not pixels).
  if (std::optional<SDL_Rect> caret = painter.caret()) {
    SDL_Rect r{caret->x * ww / std::max(1, pw), caret->y * wh / std::max(1, ph),
               std::max(1, caret->w * ww / std::max(1, pw)), caret->h * wh / std::max(1, ph)};
    if (r.x != imeRect_.x || r.y != imeRect_.y || r.w != imeRect_.w || r.h != imeRect_.h) {
      imeRect_ = r;
      SDL_SetTextInputRect(&imeRect_);
    }
  }
}

int DesktopApp::run() {
  core_->start();
  SDL_StartTextInput();
  std::signal(SIGUSR1, askPictureReport);
  platform::Stage& stage = core_->stage();
  // The first frame runs at once; the loop sleeps in the event wait until the next is due.
  FramePacer pacer(clock_.runMs());
  bool running = true;
  while (running) {
    SDL_Event event;
    if (pacer.waitMs(clock_.runMs()) > 0) {
      // Pictures made ahead meanwhile are taken in now, not on the frame that shows them; events are
      // waited for in what is left of the time.
      pacer.spendWait(
          [this] { return clock_.runMs(); },
          [this](int64_t ms) { window_->painter->idleUntil(SDL_GetTicks64() + static_cast<uint64_t>(ms)); },
          [&](int64_t ms) {
            if (!SDL_WaitEventTimeout(&event, static_cast<int>(ms))) return;
            running = handle(event);
            while (running && SDL_PollEvent(&event)) running = handle(event);
          });
      continue;
    }
    while (running && SDL_PollEvent(&event)) running = handle(event);
    if (!running) break;
    const bool first = pacer.next() == 0;
    // The frames due by now, one after the other, and then one draw of where they left the game.
    for (int64_t n = pacer.take(clock_.runMs()); n > 0; --n) {
      sound_.update();
      video_.update();
      stage.tick();
    }
    draw();
    if (pictureReportAsked) {
      pictureReportAsked = 0;
      const PictureCache::Usage usage = window_->painter->pictureUsage();
      std::cerr << "kitchencar: pictures shown " << usage.shown << " (" << usage.shownBytes / 1024
                << " KB), kept " << usage.kept << " (" << usage.keptBytes / 1024 << " KB)" << std::endl;
    }
    if (first) {
      // The first frame is drawn: the window shows it whole as it opens.
      SDL_ShowWindow(window_->window);
      SDL_UpdateWindowSurface(window_->window);
      // Then the audio device and the browser engine (about 100 ms: its libraries, GTK and its
      // processes), which the first frame did not wait for. The root's frames before the title are a
      // plain fill, and no advert asks for a web view before the floor. Without an engine the game is
      // told there are no web views, and its adverts stay empty.
      sound_.openDevice();
      if (!web_.start()) core_->noWebViews();
    }
  }
  SDL_StopTextInput();
  return 0;
}

}  // namespace frontend
