// Entries, journals, devices and failures.
#include "monkey/Play.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace monkey {

std::string journalLine(const Entry& entry) {
  return entry.isRelaunch() ? std::string(kRelaunchLine) : entry.line;
}

// Turns journalLine()'s text back into entries. An empty file gives an empty play, which run()
// allows for when it names a hung entry.
Play readJournal(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  Play play;
  for (std::string line; std::getline(in, line);) {
    play.push_back(line == kRelaunchLine ? Entry::relaunch() : Entry::of(line));
  }
  return play;
}

std::vector<std::vector<std::string>> launchesOf(const Play& play) {
  // Starts with one empty launch and opens another at each relaunch: a, relaunch, b gives {a} and
  // {b}, and a play ending in a relaunch gives an empty last launch.
  std::vector<std::vector<std::string>> launches(1);
  for (const Entry& e : play) {
    if (e.isRelaunch()) {
      launches.emplace_back();
    } else {
      launches.back().push_back(e.line);
    }
  }
  return launches;
}

int64_t lineMs(std::string_view line) {
  const bool wait = line.rfind("wait ", 0) == 0;
  if (!wait && line.rfind("swipe ", 0) != 0) return 0;
  // The duration is the last field: "wait 500" gives 500. When no number follows the last space,
  // from_chars leaves ms at 0.
  const size_t last = line.find_last_of(' ');
  int64_t ms = 0;
  std::from_chars(line.data() + last + 1, line.data() + line.size(), ms);
  return ms;
}

JournalWriter::JournalWriter(const std::string& path) {
  // Written with plain system calls, not a stream, so no text waits in a buffer of the process
  // that a crash would lose.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::runtime_error("cannot write " + path);
}

JournalWriter::~JournalWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void JournalWriter::append(const Entry& entry) {
  const std::string text = journalLine(entry) + "\n";
  size_t done = 0;
  // write() may take fewer bytes than asked for, so the loop goes on from where it stopped.
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write the journal");
    done += static_cast<size_t>(n);
  }
}

frontend::DeviceOptions Device::options(const std::string& savePath) const {
  frontend::DeviceOptions o;
  o.screenWidth = width;
  o.screenHeight = height;
  o.ios = ios;
  o.offline = offline;
  o.video = videoFails ? frontend::VideoMode::FailToStart : frontend::VideoMode::Available;
  o.savePath = savePath;
  return o;
}

std::string Device::flags() const {
  // Screen and device are always written, the other two flags only when they differ from the
  // defaults parse() starts from.
  std::string f = "--screen " + std::to_string(width) + "x" + std::to_string(height) + " --device " +
                  (ios ? "ios" : "android");
  if (offline) f += " --offline";
  if (videoFails) f += " --video fail";
  return f;
}

std::optional<Device> Device::parse(std::string_view flags) {
  std::istringstream in{std::string(flags)};
  Device d;
  for (std::string word; in >> word;) {
    std::string value;
    if (word == "--offline") {
      d.offline = true;
    } else if (word == "--screen" && in >> value) {
      const size_t x = value.find('x');
      if (x == std::string::npos) return std::nullopt;
      auto w = std::from_chars(value.data(), value.data() + x, d.width);
      auto h = std::from_chars(value.data() + x + 1, value.data() + value.size(), d.height);
      if (w.ec != std::errc() || h.ec != std::errc() || d.width <= 0 || d.height <= 0) return std::nullopt;
    } else if (word == "--device" && in >> value) {
      if (value != "ios" && value != "android") return std::nullopt;
      d.ios = value == "ios";
    } else if (word == "--video" && in >> value) {
      if (value != "ok" && value != "fail") return std::nullopt;
      d.videoFails = value == "fail";
    } else {
      // Also reached when a flag lacks its value: the read fails, its test is false and no later
      // one matches, so a list cut short is refused like an unknown flag.
      return std::nullopt;
    }
  }
  return d;
}

namespace {

// The text with tabs and line ends turned into spaces, so it fits one field of a line.
std::string oneField(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

std::string Failure::serialize() const {
  return oneField(kind) + "\t" + oneField(key) + "\t" + oneField(message);
}

std::optional<Failure> Failure::deserialize(std::string_view line) {
  // serialize() leaves no tabs inside a field, so the first two tabs are the separators and the
  // rest is the message.
  const size_t first = line.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  Failure f;
  f.kind = std::string(line.substr(0, first));
  f.key = std::string(line.substr(first + 1, second - first - 1));
  f.message = std::string(line.substr(second + 1));
  while (!f.message.empty() && (f.message.back() == '\n' || f.message.back() == '\r')) f.message.pop_back();
  return f;
}

std::string maskNumbers(std::string_view text) {
  // One # stands for a whole run of digits whatever its length: "frame 120 of 7" becomes "frame #
  // of #", and "0x5f3" becomes "#x#f#".
  std::string out;
  bool inNumber = false;
  for (char c : text) {
    // isdigit() is undefined for most negative values, which a plain char outside ASCII can hold,
    // hence the cast.
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (digit && !inNumber) out += '#';
    if (!digit) out += c;
    inNumber = digit;
  }
  return out;
}

}  // namespace monkey
