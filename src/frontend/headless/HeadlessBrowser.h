// The headless system browser: a ledger of the pages the game opened and the addresses refused.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace frontend {

// Owns the lists of opened and refused addresses; only http and https addresses are opened.
class HeadlessBrowser : public platform::Browser {
 public:
  // Records the address as opened or refused.
  bool open(const std::string& url) override;
  // Addresses opened, in order.
  const std::vector<std::string>& opened() const { return opened_; }
  // Addresses refused, in order.
  const std::vector<std::string>& refused() const { return refused_; }
  // Both lists as JSON.
  nlohmann::json ledger() const;

 private:
  std::vector<std::string> opened_;
  std::vector<std::string> refused_;
};

}  // namespace frontend
