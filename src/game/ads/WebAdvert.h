// Web-view adverts: the one routine every advert place of the game uses to show an advert page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Clip.h"
#include "platform/Services.h"
#include "platform/Timer.h"

namespace game {

struct ScreenMetrics;

// One advert place of a host clip (a screen or panel): a web view showing a page of the ad host over
// the game, in a view-port in stage units. It owns its view through the runtime's owning handle, so
// the view goes when the advert is disposed, when the host is discarded (every way off the screen)
// and when the component itself is destroyed. After the page's first load completes, every
// navigation the page starts is cancelled and its address opened in the system browser; the game's
// own loads and reloads are never intercepted; only http and https addresses reach the browser, and
// a navigation to any other scheme is cancelled and dropped. A load error disposes the advert silently, with
// no retry: it stays empty until its host creates it again. A banner also reloads its page every 46 s while
// it lives. Without web-view support nothing is created and dispose does nothing.
class WebAdvert {
 public:
  // Where and what an advert shows.
  struct Place {
    std::string page;         // the page name, such as "ad.html"
    std::string folder;       // the game's folder on the ad host: "velkorn", or "quarn" (album page)
    platform::Rect viewport;  // stage units
    bool reloads = false;     // a banner: reloads every 46 s
  };

  // An advert of a host, with no view yet.
  explicit WebAdvert(platform::Clip& host);
  WebAdvert(const WebAdvert&) = delete;
  WebAdvert& operator=(const WebAdvert&) = delete;
  ~WebAdvert();

  // Creates the view at its place and loads its address; a live advert is disposed first. Does
  // nothing where the platform has no web views.
  void create(const Place& place);
  // Disposes the view and stops the reload tick; nothing when no view exists.
  void dispose();
  // True while the view exists.
  bool live() const { return static_cast<bool>(swv); }
  // The address the advert last loaded ("" before the first create).
  const std::string& url() const { return url_; }
  // Seconds since the banner's last load or reload.
  int seconds() const { return adtm; }
  // Called after the advert has cancelled a navigation its page started (a tapped link), once the
  // address has gone to the system browser or been dropped. The interstitial screen shows its close
  // button on it.
  void onIntercept(std::function<void()> handler) { onIntercept_ = std::move(handler); }

  // The bottom banner of a screen with bottom controls: "ad.html" along the visible bottom edge of
  // a tall screen, "ad2.html" along the stage's bottom spanning the visible width of a squarer one.
  static Place banner(const ScreenMetrics& metrics, std::string folder = "velkorn");
  // The ad host's address of a page: the configured host, "/ad/", the device ("ios" when its maker
  // string contains "iOS", else "android"), the folder, the page, then "?" and the time in ms.
  static std::string address(const platform::Clip& host, std::string_view folder, std::string_view page);

  // The banner reloads once its seconds exceed this.
  static constexpr int kReloadAfter = 45;

 private:
  // The reload tick: one more second, and a reload once they exceed 45.
  void AdTime();

  platform::Clip& host_;
  platform::WebViewHandle swv;               // the view, while it exists
  std::unique_ptr<platform::Timer> adtimer;  // the banner's 1 s reload tick
  int adtm = 0;                              // seconds since the last load or reload
  bool loaded_ = false;                      // the page's first load has completed
  std::string url_;                          // the address of the last creation
  std::function<void()> onIntercept_;        // the host's hook on a cancelled navigation
  // Read by the view's event handlers, which may outlive this component inside the view's service.
  std::shared_ptr<WebAdvert*> self_ = std::make_shared<WebAdvert*>(this);  // null once destroyed
};

}  // namespace game
