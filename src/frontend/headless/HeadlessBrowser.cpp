// The system browser's ledger.
#include "frontend/headless/HeadlessBrowser.h"

namespace frontend {

// Sorts each address by platform::isWebUrl into one of two lists, which ledger() returns as JSON;
// a repeated address is listed again.
bool HeadlessBrowser::open(const std::string& url) {
  if (!platform::isWebUrl(url)) {
    refused_.push_back(url);
    return false;
  }
  opened_.push_back(url);
  return true;
}

nlohmann::json HeadlessBrowser::ledger() const {
  return {{"opened", opened_}, {"refused", refused_}};
}

}  // namespace frontend
