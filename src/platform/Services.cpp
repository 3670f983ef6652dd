// The one rule the services share: which addresses may leave the game for the system browser.
#include "platform/Services.h"

#include <cctype>
#include <utility>

#include "platform/Stage.h"

namespace platform {

bool isWebUrl(std::string_view url) {
  // The scheme, compared without regard to case, then "//" and a host of at least one character.
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  size_t rest = 0;
  if (startsWithNoCase("https://")) {
    rest = 8;
  } else if (startsWithNoCase("http://")) {
    rest = 7;
  } else {
    return false;
  }
  // Whitespace and control characters never belong in an address handed to another program.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  size_t hostEnd = url.find_first_of("/?#", rest);
  std::string_view authority =
      url.substr(rest, hostEnd == std::string_view::npos ? std::string_view::npos : hostEnd - rest);
  // Drop user info; what is left before an optional port is the host.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority.substr(0, authority.find(':'));
  if (!authority.empty() && authority.front() == '[') host = authority.substr(0, authority.find(']') + 1);
  return !host.empty();
}

WebViewHandle::WebViewHandle(Clip& owner, std::unique_ptr<WebView> view)
    : owner_(&owner), view_(std::move(view)) {
  if (view_) owner.own(view_.get());  // a discarded owner disposes it at once
}

WebViewHandle::WebViewHandle(WebViewHandle&& other) noexcept
    : owner_(std::exchange(other.owner_, {})), view_(std::move(other.view_)) {}

WebViewHandle& WebViewHandle::operator=(WebViewHandle&& other) noexcept {
  if (this != &other) {
    reset();
    owner_ = std::exchange(other.owner_, {});
    view_ = std::move(other.view_);
  }
  return *this;
}

WebViewHandle::~WebViewHandle() {
  reset();
}

WebView* WebViewHandle::get() const {
  return view_ && !view_->disposed() ? view_.get() : nullptr;
}

void WebViewHandle::reset() {
  if (!view_) return;
  Clip* owner = owner_.get();
  owner_.reset();
  if (owner != nullptr) owner->disown(view_.get());
  view_->dispose();
  if (owner != nullptr) {
    // The owner is still in the tree, so this may run inside one of the view's own events: the
    // object goes once that event has returned.
    owner->stage().post([view = std::shared_ptr<WebView>(std::move(view_))] {});
  }
  view_.reset();
}

}  // namespace platform
