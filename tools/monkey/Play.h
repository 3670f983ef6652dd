// What the monkey plays and what it finds: the entries of a play (script lines and relaunches), the
// device a play runs on, and a failure with the signature that tells one kind from another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/common/DeviceOptions.h"

namespace monkey {

// One step of a play: a line of the headless script language, or a relaunch (the game ends and a
// new instance of it starts on the same save, as when the phone kills the app and the player opens
// it again). In a journal file a relaunch is the line "@relaunch".
struct Entry {
  enum class Kind { Line, Relaunch };
  Kind kind = Kind::Line;
  std::string line;

  static Entry of(std::string line) { return {Kind::Line, std::move(line)}; }
  static Entry relaunch() { return {Kind::Relaunch, {}}; }
  bool isRelaunch() const { return kind == Kind::Relaunch; }
  bool operator==(const Entry&) const = default;
};
using Play = std::vector<Entry>;

// The journal line of a relaunch.
inline constexpr const char* kRelaunchLine = "@relaunch";

// The text of one entry as the journal holds it.
std::string journalLine(const Entry& entry);
// Reads a journal file: one entry a line. Throws std::runtime_error when it cannot be read.
Play readJournal(const std::string& path);
// The launches of a play: the script of each, in order (a play always has a first launch).
std::vector<std::vector<std::string>> launchesOf(const Play& play);
// The milliseconds of virtual time a script line runs frames for (its wait or swipe), else 0.
int64_t lineMs(std::string_view line);

// Appends entries to a journal file as they are played, each written through to the file before it
// runs, so the play up to a crash is on disk even when the process dies in the middle of a line.
class JournalWriter {
 public:
  // Creates (or empties) the file; throws std::runtime_error when it cannot.
  explicit JournalWriter(const std::string& path);
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;
  // Writes one entry and its line feed.
  void append(const Entry& entry);

 private:
  int fd_ = -1;
};

// The device of a run: the emulated screen and maker, and the services' modes, as the flags of the
// headless player give them.
struct Device {
  int width = 640;
  int height = 960;
  bool ios = false;
  bool offline = false;
  bool videoFails = false;

  // The options of a headless app on a save file (the game's own random source seeded with 1, the
  // clock starting at the player's default, so a launch script replays with these flags alone).
  frontend::DeviceOptions options(const std::string& savePath) const;
  // The flags that give the same device to build/kitchencar ("--screen 640x960 --device android").
  std::string flags() const;
  // Parses flags() back; nullopt when the text is not such a list.
  static std::optional<Device> parse(std::string_view flags);
};

// What went wrong, and how to tell whether another run failed the same way. kind is one of
// "invariant", "defect", "exception", "crash", "sanitizer", "hang", "deadend" and "refused" (the
// player refused a line: in a replay the line does not apply any more); key names which invariant,
// defect or report it was, with its numbers masked; message is for a person.
struct Failure {
  std::string kind;
  std::string key;
  std::string message;

  // Kind and key: two failures of one signature are the same fault.
  std::string signature() const { return kind + ":" + key; }
  // One line: kind, key and message separated by tabs (tabs and line ends inside become spaces).
  std::string serialize() const;
  // Reads serialize()'s line back.
  static std::optional<Failure> deserialize(std::string_view line);
};

// The text with every run of digits replaced by "#", so that failures that differ only in numbers
// (addresses, frame counts, times) have one key.
std::string maskNumbers(std::string_view text);

}  // namespace monkey
