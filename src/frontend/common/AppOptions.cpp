// Command-line parsing with messages that name the flag and what it expects.
#include "frontend/common/AppOptions.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Services.h"

namespace frontend {

namespace {

// Parses a whole decimal number of type T, or throws naming the flag.
template <class T>
T number(std::string_view flag, std::string_view text, std::string_view expected) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: ec reports empty text, text that does not start with a number and a
  // value too big for T, while end catches leftovers, as in "12ab", where parsing stops at the a.
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument(std::string(flag) + ": expected " + std::string(expected) + ", got \"" +
                                std::string(text) + "\"");
  }
  return value;
}

}  // namespace

// Fills a local object flag by flag, so a throw hands back no half-read options. A flag given
// twice keeps its last value, and i starts at 0, so the program name must already be left out.
AppOptions AppOptions::parse(int argc, const char* const* argv) {
  AppOptions o;
  DeviceOptions& d = o.device;
  for (int i = 0; i < argc; ++i) {
    std::string_view flag = argv[i];
    // The value of a flag that takes one.
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) throw std::invalid_argument(std::string(flag) + ": missing value");
      // Moves i onto the value, so the loop's own ++i then goes on to the next flag.
      return argv[++i];
    };
    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--script") {
      o.scriptPath = value();
    } else if (flag == "--screen") {
      std::string_view v = value();
      size_t x = v.find_first_of("xX");
      // Without this stop "640" would pass as 640x640: x + 1 wraps round to 0 and both substr
      // calls return the whole text.
      if (x == std::string_view::npos)
        throw std::invalid_argument("--screen: expected WxH, got \"" + std::string(v) + "\"");
      d.screenWidth = number<int>("--screen", v.substr(0, x), "WxH");
      // A second x fails here: "640x960x2" leaves "960x2", which does not parse to its end.
      d.screenHeight = number<int>("--screen", v.substr(x + 1), "WxH");
      if (d.screenWidth <= 0 || d.screenHeight <= 0 || d.screenWidth > 8192 || d.screenHeight > 8192) {
        throw std::invalid_argument("--screen: each side must be 1 to 8192 pixels");
      }
    } else if (flag == "--device") {
      std::string_view v = value();
      if (v != "ios" && v != "android") throw std::invalid_argument("--device: expected ios or android");
      d.ios = v == "ios";
    } else if (flag == "--save") {
      d.savePath = value();
      // An empty path would otherwise fall back to the default save without a word.
      if (d.savePath.empty()) throw std::invalid_argument("--save: expected a file path, got an empty one");
    } else if (flag == "--seed") {
      // The unsigned type makes number refuse a minus sign, so -1 cannot wrap to a huge seed.
      d.seed = number<uint64_t>("--seed", value(), "a whole number");
    } else if (flag == "--clock") {
      const std::string_view v = value();
      // Built before parsing so that unreadable text and a number out of range give the same
      // message.
      const std::string expected =
          "seconds since 1970, 0 to " + std::to_string(kLatestClockSeconds) + " (up to the end of year 9999)";
      const int64_t seconds = number<int64_t>("--clock", v, expected);
      if (seconds < 0 || seconds > kLatestClockSeconds) {
        throw std::invalid_argument("--clock: expected " + expected + ", got \"" + std::string(v) + "\"");
      }
      // Once set, even 0 counts as a chosen start; without the flag the optional stays empty.
      d.clockStartSeconds = seconds;
    } else if (flag == "--offline") {
      d.offline = true;
    } else if (flag == "--video") {
      std::string_view v = value();
      if (v != "ok" && v != "fail") throw std::invalid_argument("--video: expected ok or fail");
      // Two of the three modes can be picked here; VideoMode::None has no word on the command
      // line.
      d.video = v == "fail" ? VideoMode::FailToStart : VideoMode::Available;
    } else if (flag == "--data") {
      d.dataDir = value();
      // As for --save: an empty folder would otherwise mean another one without a word.
      if (d.dataDir.empty()) throw std::invalid_argument("--data: expected a folder, got an empty path");
    } else if (flag == "--shots") {
      d.shotsDir = value();
      if (d.shotsDir.empty()) throw std::invalid_argument("--shots: expected a folder, got an empty path");
    } else if (flag == "--text-layout") {
      o.textLayout = true;
    } else if (flag == "--ad-host") {
      o.adHost = value();
      // A page host, without a closing slash: the advert paths follow it.
      if (!platform::isWebUrl(o.adHost) || o.adHost.back() == '/')
        throw std::invalid_argument("--ad-host: expected an http or https address without a closing slash");
    } else if (flag == "--help" || flag == "-h") {
      // Only noted: parsing goes on, so a bad flag after --help still throws.
      o.help = true;
    } else {
      throw std::invalid_argument("unknown flag " + std::string(flag));
    }
  }
  return o;
}

std::string AppOptions::usage() {
  // The brackets tie --script and --shots to --headless in this text only; parse accepts them
  // without it.
  return "usage: kitchencar [--headless [--script FILE] [--shots DIR]] [--screen WxH] [--device "
         "ios|android]\n"
         "                  [--save PATH] [--seed N] [--clock SECONDS] [--offline] [--video ok|fail]\n"
         "                  [--data DIR] [--ad-host URL]\n"
         "       kitchencar --text-layout [--data DIR]\n";
}

}  // namespace frontend
