// Web-view adverts: creation, the address rule, the banner's place, interception, reload, disposal.
#include "game/ads/WebAdvert.h"

#include <algorithm>
#include <cmath>

#include "game/shell/ScreenMetrics.h"
#include "game/shell/ShellData.h"
#include "platform/Stage.h"

namespace game {

namespace {

// The banner's height, in stage units.
constexpr double kBannerHeight = 100;

}  // namespace

WebAdvert::WebAdvert(platform::Clip& host) : host_(host) {}

WebAdvert::~WebAdvert() {
  *self_ = nullptr;
}

std::string WebAdvert::address(const platform::Clip& host, std::string_view folder, std::string_view page) {
  const platform::Stage& stage = host.stage();
  const bool ios = stage.services().screen.maker.find("iOS") != std::string::npos;
  std::string url = ShellData::of(host).config.adHost;
  url += "/ad/";
  url += ios ? "ios" : "android";
  url += "/";
  url += folder;
  url += "/";
  url += page;
  url += "?" + std::to_string(stage.clock().wallMs());
  return url;
}

WebAdvert::Place WebAdvert::banner(const ScreenMetrics& m, std::string folder) {
  if (!(m.pad < 1.5)) {
    // A tall screen shows the stage's full width: the banner spans it at the visible bottom edge.
    return {"ad.html", std::move(folder), {0, m.bottomEdgeY - kBannerHeight, m.ssw, kBannerHeight}, true};
  }
  // A squarer screen shows the whole stage height with margins at the sides: the banner spans the
  // visible width (screen pixels turned into stage units), from the left margin's edge, at the
  // stage's bottom.
  const double scale = std::min(m.sw / m.ssw, m.sh / m.ssh);
  const double width = scale > 0 && std::isfinite(scale) ? m.sw / scale : m.sw;
  return {"ad2.html",
          std::move(folder),
          {-(width - m.ssw) / 2, m.ssh - kBannerHeight, width, kBannerHeight},
          true};
}

void WebAdvert::create(const Place& place) {
  dispose();
  platform::Services& services = host_.stage().services();
  if (services.webViews == nullptr) return;
  url_ = address(host_, place.folder, place.page);
  swv = platform::WebViewHandle(host_, services.webViews->create());
  if (!swv) return;
  loaded_ = false;

  std::weak_ptr<WebAdvert*> self = self_;
  platform::WebView::Events events;
  events.error = [self] {
    // A failed load: the advert goes, silently and for good.
    if (auto me = self.lock(); me && *me) (*me)->dispose();
  };
  events.loadComplete = [self] {
    if (auto me = self.lock(); me && *me) (*me)->loaded_ = true;
  };
  events.locationChanging = [self](const std::string& target) {
    auto me = self.lock();
    if (!me || *me == nullptr || !(*me)->loaded_) return true;
    WebAdvert& advert = **me;
    // Only a web address leaves the game, as one argument to the browser; any other scheme (an app
    // link, a script address) is dropped.
    if (platform::isWebUrl(target)) {
      if (platform::Browser* browser = advert.host_.stage().services().browser) browser->open(target);
    }
    if (advert.onIntercept_) {
      std::function<void()> hook = advert.onIntercept_;  // the hook may replace itself
      hook();
    }
    return false;
  };
  swv->setEvents(std::move(events));
  swv->setViewport(place.viewport);
  swv->load(url_);

  if (place.reloads) {
    adtimer = std::make_unique<platform::Timer>(host_, 1000);
    adtimer->onTick([this] { AdTime(); });
    adtm = 0;
    adtimer->start();
  }
}

void WebAdvert::AdTime() {
  ++adtm;
  if (adtm > kReloadAfter) {
    if (swv) swv->reload();
    adtm = 0;
  }
}

void WebAdvert::dispose() {
  if (swv) swv->setViewport({});
  swv.reset();
  if (adtimer) {
    adtimer->stop();
    adtimer->onTick(nullptr);
  }
}

}  // namespace game
