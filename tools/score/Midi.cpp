// Writing Standard MIDI Files: variable-length delta times, one chunk per track.
#include "score/Midi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace score {

namespace {

// One event of a track: its tick, its bytes and its order among events of the same tick.
struct Event {
  int64_t tick = 0;
  int order = 0;  // 0 set-up, 1 note off, 2 note on, 3 end of track
  std::string bytes;
};

// Appends a big-endian number of n bytes.
void bigEndian(std::string& out, uint64_t value, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Appends a MIDI variable-length quantity.
void variableLength(std::string& out, uint64_t value) {
  char bytes[10];
  int n = 0;
  bytes[n++] = static_cast<char>(value & 0x7F);
  while ((value >>= 7) != 0) bytes[n++] = static_cast<char>(0x80 | (value & 0x7F));
  while (n > 0) out.push_back(bytes[--n]);
}

// A meta event's bytes.
std::string meta(int type, const std::string& data) {
  std::string e = {static_cast<char>(0xFF), static_cast<char>(type)};
  variableLength(e, data.size());
  return e + data;
}

// A channel event's bytes.
std::string channelEvent(int status, int channel, int a, int b) {
  return {static_cast<char>(status | channel), static_cast<char>(a), static_cast<char>(b)};
}

// An MTrk chunk of events, sorted by tick and order.
std::string chunk(std::vector<Event> events) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string data;
  int64_t last = 0;
  for (const Event& e : events) {
    variableLength(data, static_cast<uint64_t>(e.tick - last));
    data += e.bytes;
    last = e.tick;
  }
  std::string out = "MTrk";
  bigEndian(out, data.size(), 4);
  return out + data;
}

}  // namespace

std::string midiFile(const Score& tune, int passes, double tailSeconds) {
  const int64_t loop = tune.loopTicks();
  const auto tail = static_cast<int64_t>(
      std::ceil(tailSeconds * 1e6 / static_cast<double>(tune.microsPerQuarter()) * kTicksPerQuarter));
  // Notes held past the loop's end (gate above 1) ring into the next pass; the tracks end after them.
  int64_t lastRelease = loop * passes;
  for (const Track& t : tune.tracks) {
    for (const Note& n : t.notes)
      lastRelease = std::max(lastRelease, loop * (passes - 1) + n.tick + n.length);
  }
  const int64_t end = lastRelease + tail;

  std::string file = "MThd";
  bigEndian(file, 6, 4);
  bigEndian(file, 1, 2);  // format 1: tracks played together
  bigEndian(file, tune.tracks.size() + 1, 2);
  bigEndian(file, kTicksPerQuarter, 2);

  std::vector<Event> conductor;
  std::string tempo;
  bigEndian(tempo, static_cast<uint64_t>(tune.microsPerQuarter()), 3);
  conductor.push_back({0, 0, meta(0x03, tune.title)});
  conductor.push_back({0, 0, meta(0x51, tempo)});
  int unitPower = 0;
  for (int u = tune.beatUnit; u > 1; u /= 2) ++unitPower;
  const std::string meter = {static_cast<char>(tune.beatsPerBar), static_cast<char>(unitPower), 24, 8};
  conductor.push_back({0, 0, meta(0x58, meter)});
  conductor.push_back({end, 3, meta(0x2F, "")});
  file += chunk(std::move(conductor));

  bool percussionSet = false;
  for (const Track& t : tune.tracks) {
    std::vector<Event> events;
    events.push_back({0, 0, meta(0x03, t.name)});
    const int ch = t.channel;
    if (!t.drums) events.push_back({0, 0, {static_cast<char>(0xC0 | ch), static_cast<char>(t.program - 1)}});
    if (!t.drums || !percussionSet) {
      events.push_back({0, 0, channelEvent(0xB0, ch, 7, t.volume)});
      events.push_back({0, 0, channelEvent(0xB0, ch, 10, t.pan)});
      events.push_back({0, 0, channelEvent(0xB0, ch, 91, t.reverb)});
      events.push_back({0, 0, channelEvent(0xB0, ch, 93, 0)});  // no chorus: its sweep would not loop
      percussionSet = percussionSet || t.drums;
    }
    for (int pass = 0; pass < passes; ++pass) {
      const int64_t offset = loop * pass;
      for (const Note& n : t.notes) {
        events.push_back({offset + n.tick, 2, channelEvent(0x90, ch, n.key, n.velocity)});
        events.push_back({offset + n.tick + n.length, 1, channelEvent(0x80, ch, n.key, 0)});
      }
    }
    events.push_back({end, 3, meta(0x2F, "")});
    file += chunk(std::move(events));
  }
  return file;
}

}  // namespace score
