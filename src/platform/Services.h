// The phone services the game uses, as interfaces. The desktop and headless front ends implement
// them (src/frontend/); the game sees only these.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clip.h"
#include "platform/Random.h"

namespace platform {

class StoreHub;

// What the game can measure of the device.
struct ScreenInfo {
  double visibleWidth = 640;  // the main screen's visible area, in screen pixels
  double visibleHeight = 960;
  double resolutionX = 640;  // the screen resolution, in pixels
  double resolutionY = 960;
  double stageWidth = 640;  // the stage, in stage units
  double stageHeight = 960;
  std::string maker = "Android";  // contains "iOS" on an iPhone or iPad
};

// A playing music stream. Disposing or stopping it ends it; it never calls back afterwards.
class MusicStream : public Disposable {
 public:
  virtual void stop() = 0;
  virtual bool playing() const = 0;
  void dispose() override { stop(); }
};

class Sound {
 public:
  virtual ~Sound() = default;
  // Streams a music file shipped with the game (a name in the music folder, such as "bgm1.mp3").
  // repeatCount plays; onComplete runs on the main loop when the last one ends. A missing file plays
  // silence for as long as the stream is kept.
  virtual std::unique_ptr<MusicStream> playMusic(const std::string& file, int repeatCount,
                                                 std::function<void()> onComplete) = 0;
  // A short event sound by name (ClickSE, loveSE, dameSE, tyaSE, buSE, henSE, setSE).
  virtual void playEffect(std::string_view name) = 0;
  // The one global volume, on music and event sounds alike (0 mutes everything).
  virtual void setVolume(double volume) = 0;
  virtual double volume() const = 0;
  // The audio session mode of a phone (mixes with other apps' sound); recorded only here.
  virtual void setAmbientMode() = 0;
};

// An embedded web view. The view-port is in stage units.
class WebView : public Disposable {
 public:
  struct Events {
    std::function<void()> error;
    std::function<void()> loadComplete;
    // A navigation the page itself starts (a link, a script); return false to cancel it. Never raised
    // for the program's own load and reload calls.
    std::function<bool(const std::string& url)> locationChanging;
  };
  virtual void setEvents(Events events) = 0;
  virtual void setViewport(Rect stageRect) = 0;
  virtual void load(const std::string& url) = 0;
  virtual void reload() = 0;
  // Ends the view; later calls do nothing and no event follows.
  virtual void dispose() override = 0;
  virtual bool disposed() const = 0;
};

class WebViews {
 public:
  virtual ~WebViews() = default;
  virtual std::unique_ptr<WebView> create() = 0;
};

// The one owner of a web view. The view belongs to a clip as well: discarding the clip (or its
// container) disposes the view with the clip's subtree, and resetting or destroying the handle
// disposes it and lets the clip go of it. Move-only; an empty handle holds no view. The object
// itself is freed after the event being handled, because a view's own error report may be what led
// to the reset.
class WebViewHandle {
 public:
  WebViewHandle() = default;
  // Takes the view (nothing when it is null) and ties it to the owner clip.
  WebViewHandle(Clip& owner, std::unique_ptr<WebView> view);
  WebViewHandle(WebViewHandle&& other) noexcept;
  WebViewHandle& operator=(WebViewHandle&& other) noexcept;
  WebViewHandle(const WebViewHandle&) = delete;
  WebViewHandle& operator=(const WebViewHandle&) = delete;
  // Disposes the view, if any.
  ~WebViewHandle();

  // The view while it is held and not disposed (its owner discarded disposes it), else nullptr.
  WebView* get() const;
  WebView* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Disposes the view and lets its owner go of it; an empty handle does nothing.
  void reset();

 private:
  Handle<> owner_;
  std::unique_ptr<WebView> view_;
};

// Rewarded video adverts. Reports (playable, started, finished) reach clips as AppEvents.
class VideoAds {
 public:
  virtual ~VideoAds() = default;
  // Starts the service with the application identifiers; throws std::runtime_error on failure.
  virtual void start(const std::vector<std::string>& appIds) = 0;
  virtual bool isAvailable() = 0;
  // Plays an incentivised advert; the finish is reported later as AppEvent::VideoFinished.
  virtual void showIncentivised() = 0;
};

// The system browser. Opens http and https URLs only; returns false when refused.
class Browser {
 public:
  virtual ~Browser() = default;
  virtual bool open(const std::string& url) = 0;
};

// True for http:// and https:// URLs with a host, the only ones the browser may open.
bool isWebUrl(std::string_view url);

// Everything a front end hands to the stage.
struct Services {
  ScreenInfo screen;
  std::string appId;  // the application identifier, from the game's configuration
  StoreHub* stores = nullptr;
  Sound* sound = nullptr;
  WebViews* webViews = nullptr;
  VideoAds* video = nullptr;
  Browser* browser = nullptr;
  Random* random = nullptr;
};

}  // namespace platform
