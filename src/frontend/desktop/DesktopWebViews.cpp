// Web views on WebKitGTK: the engine loaded at run time, pages in off-screen windows, their loads,
// navigations, pixels and pointer input.
#include "frontend/desktop/DesktopWebViews.h"

#include <dlfcn.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/Stage.h"

namespace frontend {

// The engine's functions, found in the library (and the GTK, GDK and GLib it brings) at run time.
// Each pointer has the type of the function it stands for.
#define KC_WEBKIT_FUNCTIONS(X)                               \
  X(g_main_context_iteration)                                \
  X(g_signal_connect_data)                                   \
  X(g_object_ref)                                            \
  X(g_object_unref)                                          \
  X(g_uri_parse)                                             \
  X(g_uri_to_string)                                         \
  X(g_uri_unref)                                             \
  X(g_free)                                                  \
  X(gtk_init_check)                                          \
  X(gtk_offscreen_window_new)                                \
  X(gtk_offscreen_window_get_pixbuf)                         \
  X(gtk_container_add)                                       \
  X(gtk_widget_set_size_request)                             \
  X(gtk_widget_show_all)                                     \
  X(gtk_widget_destroy)                                      \
  X(gtk_widget_get_window)                                   \
  X(gtk_widget_event)                                        \
  X(gtk_window_resize)                                       \
  X(gdk_event_new)                                           \
  X(gdk_event_free)                                          \
  X(gdk_event_set_device)                                    \
  X(gdk_display_get_default)                                 \
  X(gdk_display_get_default_seat)                            \
  X(gdk_seat_get_pointer)                                    \
  X(gdk_pixbuf_get_pixels)                                   \
  X(gdk_pixbuf_get_width)                                    \
  X(gdk_pixbuf_get_height)                                   \
  X(gdk_pixbuf_get_rowstride)                                \
  X(gdk_pixbuf_get_n_channels)                               \
  X(webkit_web_context_new_ephemeral)                        \
  X(webkit_web_context_set_sandbox_enabled)                  \
  X(webkit_web_view_new_with_context)                        \
  X(webkit_web_view_get_settings)                            \
  X(webkit_settings_set_hardware_acceleration_policy)        \
  X(webkit_web_view_load_uri)                                \
  X(webkit_web_view_reload)                                  \
  X(webkit_web_view_get_uri)                                 \
  X(webkit_web_view_set_zoom_level)                          \
  X(webkit_web_view_get_main_resource)                       \
  X(webkit_web_resource_get_response)                        \
  X(webkit_uri_response_get_status_code)                     \
  X(webkit_policy_decision_use)                              \
  X(webkit_policy_decision_ignore)                           \
  X(webkit_navigation_policy_decision_get_navigation_action) \
  X(webkit_navigation_action_get_navigation_type)            \
  X(webkit_navigation_action_get_request)                    \
  X(webkit_navigation_action_is_redirect)                    \
  X(webkit_uri_request_get_uri)                              \
  X(webkit_network_error_quark)                              \
  X(webkit_policy_error_quark)

struct DesktopWebViews::Engine {
#define KC_DECLARE(name) decltype(&::name) name = nullptr;
  KC_WEBKIT_FUNCTIONS(KC_DECLARE)
#undef KC_DECLARE
  WebKitWebContext* context = nullptr;

  // Loads the library and starts GTK on the display; an empty string, or what went wrong.
  std::string load() {
    // The library stays loaded for the life of the process: GTK cannot be unloaded.
    void* library = dlopen("libwebkit2gtk-4.1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::string("cannot load WebKitGTK (") + dlerror() + ")";
    bool missing = false;
    std::string which;
#define KC_RESOLVE(name)                                             \
  name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!name && !missing) {                                           \
    missing = true;                                                  \
    which = #name;                                                   \
  }
    KC_WEBKIT_FUNCTIONS(KC_RESOLVE)
#undef KC_RESOLVE
    if (missing) return "WebKitGTK lacks " + which;
    // The views are never on screen, so there is nothing for an accessibility bridge to show.
    setenv("NO_AT_BRIDGE", "1", 0);
    if (!gtk_init_check(nullptr, nullptr)) return "GTK cannot open the display";
    // No cookies, cache or storage are kept on disk: every run starts clean.
    context = webkit_web_context_new_ephemeral();
    // The pages run in WebKit's sandbox; a test machine that cannot start it may turn it off with
    // KC_WEBKIT_NO_SANDBOX=1 (see README.md).
    const char* noSandbox = std::getenv("KC_WEBKIT_NO_SANDBOX");
    webkit_web_context_set_sandbox_enabled(context, !(noSandbox && std::string(noSandbox) == "1"));
    return {};
  }

  // An address in the form the engine reports it (scheme and host in lower case, an empty path as
  // "/"), for matching the game's own loads.
  std::string canonical(const std::string& url) const {
    GUri* uri = g_uri_parse(
        url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr);
    if (!uri) return url;
    char* text = g_uri_to_string(uri);
    std::string out = text ? text : url;
    g_free(text);
    g_uri_unref(uri);
    return out;
  }
};

// One view's page: its window and web view, the game's handlers and what the frame loop shows.
struct DesktopWebViews::Page {
  DesktopWebViews* owner = nullptr;
  GtkWidget* window = nullptr;  // the off-screen window holding the web view
  GtkWidget* web = nullptr;
  platform::WebView::Events events;
  std::optional<platform::Rect> viewport;
  bool disposed = false;
  // The game's load or reload whose navigation the engine has yet to ask about: not the page's own.
  std::string ownLoad;
  bool ownReload = false;
  bool failed = false;     // the current load has had its outcome: an error
  bool committed = false;  // a page has arrived: before that the view shows nothing
  // The page as last copied, and whether it painted since.
  SDL_Surface* pixels = nullptr;
  bool painted = false;
  int serial = 0;  // counts the copies
  int width = 0, height = 0;

  ~Page() {
    if (pixels) SDL_FreeSurface(pixels);
  }
};

namespace {

using Page = DesktopWebViews::Page;

// A handler the game set, run from the stage's queue if the page still lives then.
void report(platform::Stage* stage, const std::shared_ptr<Page>& page,
            std::function<void()> platform::WebView::Events::*which) {
  if (!stage) return;
  std::weak_ptr<Page> weak = page;
  stage->post([weak, which] {
    std::shared_ptr<Page> p = weak.lock();
    if (!p || p->disposed) return;
    std::function<void()> handler = p->events.*which;
    if (handler) handler();
  });
}

// The weak reference a signal handler holds to its page.
struct Link {
  std::weak_ptr<Page> page;
};

std::shared_ptr<Page> pageOf(gpointer data) {
  std::shared_ptr<Page> p = static_cast<Link*>(data)->page.lock();
  return p && !p->disposed ? p : nullptr;
}

void dropLink(gpointer data, GClosure*) {
  delete static_cast<Link*>(data);
}

}  // namespace

// The engine's signals, each with its page.
struct Signals {
  using Engine = DesktopWebViews::Engine;
  static Engine& engine(Page& p);

  static gboolean damaged(GtkWidget*, GdkEvent*, gpointer data) {
    if (auto p = pageOf(data)) p->painted = true;
    return FALSE;
  }

  static void loadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
    auto p = pageOf(data);
    if (!p) return;
    Engine& e = engine(*p);
    if (event == WEBKIT_LOAD_STARTED) p->failed = false;
    if (event == WEBKIT_LOAD_COMMITTED) {
      // A page the server answered with an error is no advert: it takes the error road, unseen.
      WebKitWebResource* main = e.webkit_web_view_get_main_resource(web);
      WebKitURIResponse* response = main ? e.webkit_web_resource_get_response(main) : nullptr;
      // So is a page no server sent (the engine puts an empty page in for an address it will not
      // reach, such as a blocked port).
      const guint status = response ? e.webkit_uri_response_get_status_code(response) : 0;
      if (status == 0 || status >= 400) {
        p->failed = true;
        report(p->owner->stage(), p, &platform::WebView::Events::error);
      } else {
        p->committed = true;
        p->painted = true;
      }
    }
    if (event == WEBKIT_LOAD_FINISHED && !p->failed) {
      report(p->owner->stage(), p, &platform::WebView::Events::loadComplete);
    }
  }

  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto p = pageOf(data);
    if (!p) return TRUE;
    Engine& e = engine(*p);
    // A load cut short by the next one, or whose navigation was cancelled, has no outcome.
    const bool cancelled =
        (error->domain == e.webkit_network_error_quark() && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
        (error->domain == e.webkit_policy_error_quark() &&
         error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (!cancelled && !p->failed) {
      p->failed = true;
      report(p->owner->stage(), p, &platform::WebView::Events::error);
    }
    return TRUE;  // no error page: the game disposes the view
  }

  // A page whose process ended shows nothing more: the error road, once.
  static void crashed(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto p = pageOf(data);
    if (!p || p->failed) return;
    p->failed = true;
    report(p->owner->stage(), p, &platform::WebView::Events::error);
  }

  // Script dialogs are dismissed: an advert never stops the game to ask.
  static gboolean dialog(WebKitWebView*, WebKitScriptDialog*, gpointer) { return TRUE; }

  static gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                         gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;  // responses: the engine's own rule
    auto p = pageOf(data);
    if (!p) return FALSE;
    Engine& e = engine(*p);
    WebKitNavigationAction* action = e.webkit_navigation_policy_decision_get_navigation_action(
        reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
    const char* uri = e.webkit_uri_request_get_uri(e.webkit_navigation_action_get_request(action));
    const std::string target = uri ? uri : "";
    const WebKitNavigationType kind = e.webkit_navigation_action_get_navigation_type(action);
    // The game's own load or reload, and the server's redirects of a load: followed, not reported.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      const bool own = (p->ownReload && kind == WEBKIT_NAVIGATION_TYPE_RELOAD) ||
                       (!p->ownLoad.empty() && (target == p->ownLoad || target == e.canonical(p->ownLoad)));
      if (own) {
        p->ownLoad.clear();
        p->ownReload = false;
        e.webkit_policy_decision_use(decision);
        return TRUE;
      }
      if (e.webkit_navigation_action_is_redirect(action)) return FALSE;
    }
    // The page's own navigation: the game answers between ticks; the engine waits for the answer.
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    (e.g_object_ref)(decision);
    std::weak_ptr<Page> weak = p;
    platform::Stage* stage = p->owner->stage();
    auto answer = [weak, decision, target, newWindow, &e] {
      std::shared_ptr<Page> page = weak.lock();
      bool follow = false;
      if (page && !page->disposed) {
        std::function<bool(const std::string&)> handler = page->events.locationChanging;
        follow = handler ? handler(target) : true;
        if (page->disposed) follow = false;
      }
      if (follow && !newWindow) {
        e.webkit_policy_decision_use(decision);
      } else {
        e.webkit_policy_decision_ignore(decision);
        // A page has no windows to open: a new window the game lets go opens in the view itself.
        if (follow) {
          page->ownLoad = target;
          e.webkit_web_view_load_uri(reinterpret_cast<WebKitWebView*>(page->web), target.c_str());
        }
      }
      e.g_object_unref(decision);
    };
    if (stage) {
      stage->post(answer);
    } else {
      answer();
    }
    return TRUE;
  }
};

Signals::Engine& Signals::engine(Page& p) {
  return *p.owner->engine();
}

// A view handed to the game. Offline it only fails its loads.
class DesktopWebViews::View : public platform::WebView {
 public:
  View(DesktopWebViews& owner, std::shared_ptr<Page> page) : owner_(owner), page_(std::move(page)) {}
  ~View() override { dispose(); }
  void setEvents(Events events) override {
    if (!page_->disposed) page_->events = std::move(events);
  }
  void setViewport(platform::Rect r) override {
    if (!page_->disposed) page_->viewport = r;
  }
  void load(const std::string& url) override {
    if (page_->disposed) return;
    if (!page_->web) {
      report(owner_.stage(), page_, &Events::error);  // no network
      return;
    }
    Engine& e = *owner_.engine_;
    page_->ownLoad = url;
    page_->ownReload = false;
    e.webkit_web_view_load_uri(reinterpret_cast<WebKitWebView*>(page_->web), url.c_str());
  }
  void reload() override {
    if (page_->disposed) return;
    if (!page_->web) {
      report(owner_.stage(), page_, &Events::error);
      return;
    }
    Engine& e = *owner_.engine_;
    page_->ownReload = true;
    e.webkit_web_view_reload(reinterpret_cast<WebKitWebView*>(page_->web));
  }
  void dispose() override {
    if (page_->disposed) return;
    page_->disposed = true;
    page_->events = {};
    if (page_->window) {
      Engine& e = *owner_.engine_;
      // Signals the engine still sends on the way out find the page disposed.
      e.gtk_widget_destroy(page_->window);
      page_->window = nullptr;
      page_->web = nullptr;
    }
  }
  bool disposed() const override { return page_->disposed; }

 private:
  DesktopWebViews& owner_;
  std::shared_ptr<Page> page_;
};

DesktopWebViews::DesktopWebViews(bool offline) : offline_(offline) {}

DesktopWebViews::~DesktopWebViews() {
  for (auto& p : pages_) {
    p->events = {};
    if (p->window) engine_->gtk_widget_destroy(p->window);
    p->window = nullptr;
    p->web = nullptr;
    p->disposed = true;
  }
  if (engine_ && engine_->context) engine_->g_object_unref(engine_->context);
}

bool DesktopWebViews::start() {
  if (offline_) return true;
  auto engine = std::make_unique<Engine>();
  const std::string fault = engine->load();
  if (!fault.empty()) {
    std::cerr << "web views: " << fault << "; the adverts stay empty\n";
    return false;
  }
  engine_ = std::move(engine);
  return true;
}

std::unique_ptr<platform::WebView> DesktopWebViews::create() {
  std::erase_if(pages_, [](const auto& p) { return p->disposed; });
  auto page = std::make_shared<Page>();
  page->owner = this;
  if (engine_) {
    Engine& e = *engine_;
    page->window = e.gtk_offscreen_window_new();
    page->web = e.webkit_web_view_new_with_context(e.context);
    // Drawn by the processor into memory the window copies from: no GPU surface to read back.
    e.webkit_settings_set_hardware_acceleration_policy(
        e.webkit_web_view_get_settings(reinterpret_cast<WebKitWebView*>(page->web)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    e.gtk_container_add(reinterpret_cast<GtkContainer*>(page->window), page->web);
    auto connect = [&](gpointer instance, const char* signal, GCallback callback) {
      e.g_signal_connect_data(instance, signal, callback, new Link{page}, dropLink, GConnectFlags{});
    };
    connect(page->window, "damage-event", G_CALLBACK(Signals::damaged));
    connect(page->web, "load-changed", G_CALLBACK(Signals::loadChanged));
    connect(page->web, "load-failed", G_CALLBACK(Signals::loadFailed));
    connect(page->web, "web-process-terminated", G_CALLBACK(Signals::crashed));
    connect(page->web, "script-dialog", G_CALLBACK(Signals::dialog));
    connect(page->web, "decide-policy", G_CALLBACK(Signals::decide));
  }
  pages_.push_back(page);
  return std::make_unique<View>(*this, page);
}

void DesktopWebViews::update(double scale) {
  scale_ = scale;
  if (!engine_) return;
  Engine& e = *engine_;
  // What the engine has to do now, and no more: the frame loop never waits here.
  for (int i = 0; i < 200 && e.g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  for (auto& p : pages_) {
    if (p->disposed || !p->window || !p->viewport) continue;
    // The page fills its view-port in window pixels, laid out in stage units.
    const int w = std::max(1, static_cast<int>(std::lround(p->viewport->w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(p->viewport->h * scale)));
    if (w != p->width || h != p->height) {
      const bool first = p->width == 0;
      p->width = w;
      p->height = h;
      e.gtk_widget_set_size_request(p->web, w, h);
      e.gtk_window_resize(reinterpret_cast<GtkWindow*>(p->window), w, h);
      e.webkit_web_view_set_zoom_level(reinterpret_cast<WebKitWebView*>(p->web), scale);
      if (first) e.gtk_widget_show_all(p->window);
    }
    if (!p->painted || !p->committed) continue;
    p->painted = false;
    GdkPixbuf* shot = e.gtk_offscreen_window_get_pixbuf(reinterpret_cast<GtkOffscreenWindow*>(p->window));
    if (!shot) continue;
    const int pw = e.gdk_pixbuf_get_width(shot), ph = e.gdk_pixbuf_get_height(shot);
    const Uint32 format =
        e.gdk_pixbuf_get_n_channels(shot) == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    if (!p->pixels || p->pixels->w != pw || p->pixels->h != ph) {
      if (p->pixels) SDL_FreeSurface(p->pixels);
      p->pixels = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGB888);
    }
    if (p->pixels) {
      SDL_ConvertPixels(pw, ph, format, e.gdk_pixbuf_get_pixels(shot), e.gdk_pixbuf_get_rowstride(shot),
                        p->pixels->format->format, p->pixels->pixels, p->pixels->pitch);
      ++p->serial;
    }
    e.g_object_unref(shot);
  }
}

void DesktopWebViews::mark(std::vector<platform::DrawOp>& out) const {
  for (const auto& p : pages_) {
    if (p->disposed || !p->viewport || !p->pixels) continue;
    // The least visible box there is, always covered by the page itself; its text changes with the
    // page's pixels, so the painter sees a change and redraws (and reports) the region.
    platform::DrawOp op;
    op.kind = platform::DrawOp::Kind::Box;
    op.rect = *p->viewport;
    op.fill = 0x01000000;
    op.text =
        "page " + std::to_string(reinterpret_cast<uintptr_t>(p.get())) + " " + std::to_string(p->serial);
    out.push_back(std::move(op));
  }
}

void DesktopWebViews::overlay(SDL_Surface* target, const platform::Viewport& stage, const SDL_Rect& screen,
                              std::vector<SDL_Rect>& regions) {
  if (!target || regions.empty()) return;
  std::vector<SDL_Rect> drawn;
  for (const auto& p : pages_) {
    if (p->disposed || !p->viewport || !p->pixels) continue;
    const platform::Rect r = stage.toPixels(*p->viewport);
    SDL_Rect dst{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                 static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h))};
    const bool touched = std::any_of(regions.begin(), regions.end(), [&](const SDL_Rect& region) {
      return SDL_HasIntersection(&region, &dst);
    });
    if (!touched) continue;
    SDL_SetClipRect(target, &screen);
    SDL_SetSurfaceBlendMode(p->pixels, SDL_BLENDMODE_NONE);
    if (p->pixels->w == dst.w && p->pixels->h == dst.h) {
      SDL_BlitSurface(p->pixels, nullptr, target, &dst);
    } else {
      SDL_BlitScaled(p->pixels, nullptr, target, &dst);  // until the page paints at its new size
    }
    SDL_SetClipRect(target, nullptr);
    SDL_Rect shown;
    if (SDL_IntersectRect(&dst, &screen, &shown)) drawn.push_back(shown);
  }
  regions.insert(regions.end(), drawn.begin(), drawn.end());
}

DesktopWebViews::Page* DesktopWebViews::pageAt(platform::Point point) const {
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
    Page& p = **it;
    if (!p.disposed && p.web && p.viewport && p.pixels && p.viewport->contains(point)) return &p;
  }
  return nullptr;
}

namespace {

// Sends one pointer event to a page, at a stage point in the page's own pixels.
void send(DesktopWebViews::Engine& e, Page& page, GdkEventType type, platform::Point point, double scale,
          bool held, double dx = 0, double dy = 0) {
  GdkWindow* window = e.gtk_widget_get_window(page.web);
  if (!window) return;
  GdkEvent* event = e.gdk_event_new(type);
  const double x = (point.x - page.viewport->x) * scale, y = (point.y - page.viewport->y) * scale;
  const guint state = held ? GDK_BUTTON1_MASK : 0;
  switch (type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      event->button.window = static_cast<GdkWindow*>((e.g_object_ref)(window));
      event->button.x = event->button.x_root = x;
      event->button.y = event->button.y_root = y;
      event->button.button = 1;
      event->button.state = state;
      event->button.time = GDK_CURRENT_TIME;
      break;
    case GDK_MOTION_NOTIFY:
      event->motion.window = static_cast<GdkWindow*>((e.g_object_ref)(window));
      event->motion.x = event->motion.x_root = x;
      event->motion.y = event->motion.y_root = y;
      event->motion.state = state;
      event->motion.time = GDK_CURRENT_TIME;
      break;
    default:
      event->scroll.window = static_cast<GdkWindow*>((e.g_object_ref)(window));
      event->scroll.x = event->scroll.x_root = x;
      event->scroll.y = event->scroll.y_root = y;
      event->scroll.direction = GDK_SCROLL_SMOOTH;
      event->scroll.delta_x = dx;
      event->scroll.delta_y = dy;
      event->scroll.time = GDK_CURRENT_TIME;
      break;
  }
  e.gdk_event_set_device(event,
                         e.gdk_seat_get_pointer(e.gdk_display_get_default_seat(e.gdk_display_get_default())));
  e.gtk_widget_event(page.web, event);
  e.gdk_event_free(event);
}

}  // namespace

bool DesktopWebViews::press(platform::Point point) {
  held_.reset();
  Page* page = pageAt(point);
  if (!page) return false;
  for (auto& p : pages_) {
    if (p.get() == page) held_ = p;
  }
  send(*engine_, *page, GDK_BUTTON_PRESS, point, scale_, false);
  return true;
}

bool DesktopWebViews::move(platform::Point point) {
  if (std::shared_ptr<Page> held = held_.lock()) {
    if (!held->disposed && held->web) send(*engine_, *held, GDK_MOTION_NOTIFY, point, scale_, true);
    return true;
  }
  Page* page = pageAt(point);
  if (!page) return false;
  send(*engine_, *page, GDK_MOTION_NOTIFY, point, scale_, false);
  return true;
}

bool DesktopWebViews::release(platform::Point point) {
  std::shared_ptr<Page> held = held_.lock();
  held_.reset();
  if (!held) return pageAt(point) != nullptr;
  if (!held->disposed && held->web) send(*engine_, *held, GDK_BUTTON_RELEASE, point, scale_, true);
  return true;
}

bool DesktopWebViews::wheel(platform::Point point, double dx, double dy) {
  Page* page = pageAt(point);
  if (!page) return false;
  send(*engine_, *page, GDK_SCROLL, point, scale_, false, dx, dy);
  return true;
}

}  // namespace frontend
