// The MIDI writer, read back: the header, the conductor's tempo, each track's set-up and its notes
// over both passes, and the ends of the tracks after the tail.
#include "score/Midi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "score/Score.h"

namespace {

// One event read back: its absolute tick and bytes (status first; meta events as FF type data).
struct ReadEvent {
  int64_t tick = 0;
  std::vector<int> bytes;
};

// A Standard MIDI File read back: format, division and every track's events.
struct ReadFile {
  int format = -1, division = 0;
  std::vector<std::vector<ReadEvent>> tracks;
};

// Reads a big-endian number.
uint32_t big(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// Reads the bytes the writer makes (no running status); fails the test on anything else.
ReadFile readBack(const std::string& s) {
  ReadFile f;
  EXPECT_EQ(s.substr(0, 4), "MThd");
  EXPECT_EQ(big(s, 4, 4), 6u);
  f.format = static_cast<int>(big(s, 8, 2));
  const uint32_t count = big(s, 10, 2);
  f.division = static_cast<int>(big(s, 12, 2));
  size_t at = 14;
  for (uint32_t t = 0; t < count; ++t) {
    EXPECT_EQ(s.substr(at, 4), "MTrk");
    const size_t end = at + 8 + big(s, at + 4, 4);
    at += 8;
    std::vector<ReadEvent> events;
    int64_t tick = 0;
    while (at < end) {
      uint64_t delta = 0;
      unsigned char b;
      do {
        b = static_cast<unsigned char>(s[at++]);
        delta = (delta << 7) | (b & 0x7F);
      } while (b & 0x80);
      tick += static_cast<int64_t>(delta);
      ReadEvent e{tick, {}};
      const int status = static_cast<unsigned char>(s[at++]);
      e.bytes.push_back(status);
      if (status == 0xFF) {
        e.bytes.push_back(static_cast<unsigned char>(s[at++]));
        const int length = static_cast<unsigned char>(s[at++]);
        for (int i = 0; i < length; ++i) e.bytes.push_back(static_cast<unsigned char>(s[at++]));
      } else {
        const int data = (status & 0xF0) == 0xC0 ? 1 : 2;
        for (int i = 0; i < data; ++i) e.bytes.push_back(static_cast<unsigned char>(s[at++]));
      }
      events.push_back(e);
    }
    EXPECT_EQ(at, end);
    f.tracks.push_back(events);
  }
  return f;
}

// A two-bar tune of two tracks played twice with a one-second tail: the header, the tempo, the
// set-up of each channel, every note twice (offs before ons on a shared tick) and the track ends.
TEST(MidiWriter, TwoPassesAndATail) {
  const score::Score tune = score::parseScore(
      "title Two\ntempo 150\nbars 2\n"
      "track lead program 74 volume 90 pan 20 reverb 70 gate 1\n  c5/h c5 | e5/w |\n"
      "track drums drums\n  kick/q r r r | r/w |\n",
      "two.score");
  const ReadFile f = readBack(score::midiFile(tune, 2, 1.0));
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.division, 480);
  ASSERT_EQ(f.tracks.size(), 3u);

  const int64_t loop = 2 * 4 * 480;
  const int64_t tail = 1'000'000 * 480 / 400'000;  // one second of quarters at 400,000 us each
  const int64_t end = 2 * loop + tail;
  bool tempoSeen = false;
  for (const ReadEvent& e : f.tracks[0]) {
    if (e.bytes[0] == 0xFF && e.bytes[1] == 0x51) {
      tempoSeen = true;
      EXPECT_EQ((e.bytes[2] << 16) | (e.bytes[3] << 8) | e.bytes[4], 400000);
    }
  }
  EXPECT_TRUE(tempoSeen);
  for (const auto& track : f.tracks) {
    ASSERT_FALSE(track.empty());
    EXPECT_EQ(track.back().tick, end);
    EXPECT_EQ(track.back().bytes, (std::vector<int>{0xFF, 0x2F}));
  }

  // The lead: program 74 is byte 73; volume, pan and reverb as given; chorus off.
  std::vector<std::vector<int>> setUp;
  std::vector<std::pair<int64_t, std::vector<int>>> noteEvents;
  for (const ReadEvent& e : f.tracks[1]) {
    if ((e.bytes[0] & 0xF0) == 0x80 || (e.bytes[0] & 0xF0) == 0x90) {
      noteEvents.emplace_back(e.tick, e.bytes);
    } else if (e.bytes[0] != 0xFF) {
      EXPECT_EQ(e.tick, 0);
      setUp.push_back(e.bytes);
    }
  }
  EXPECT_EQ(setUp, (std::vector<std::vector<int>>{
                       {0xC0, 73}, {0xB0, 7, 90}, {0xB0, 10, 20}, {0xB0, 91, 70}, {0xB0, 93, 0}}));
  const std::vector<std::pair<int64_t, std::vector<int>>> expected = {
      {0, {0x90, 72, 90}},          {960, {0x80, 72, 0}},          {960, {0x90, 72, 90}},
      {1920, {0x80, 72, 0}},        {1920, {0x90, 76, 90}},        {loop, {0x80, 76, 0}},
      {loop, {0x90, 72, 90}},       {loop + 960, {0x80, 72, 0}},   {loop + 960, {0x90, 72, 90}},
      {loop + 1920, {0x80, 72, 0}}, {loop + 1920, {0x90, 76, 90}}, {2 * loop, {0x80, 76, 0}},
  };
  EXPECT_EQ(noteEvents, expected);

  // The drums play on channel 10 (byte 9) and take no program.
  int kicks = 0;
  for (const ReadEvent& e : f.tracks[2]) {
    EXPECT_NE(e.bytes[0] & 0xF0, 0xC0);
    if (e.bytes[0] == 0x99) {
      EXPECT_EQ(e.bytes[1], 36);
      ++kicks;
    }
  }
  EXPECT_EQ(kicks, 2);
}

// A note held past the loop's end (gate above 1) still ends before its track does.
TEST(MidiWriter, NotesHeldPastTheLoopEndBeforeTheTrackEnds) {
  const score::Score tune = score::parseScore(
      "tempo 120\nbars 8\ntrack pad program 1 gate 4\n  r/w r r r r r r c4\n", "held.score");
  const ReadFile f = readBack(score::midiFile(tune, 2, 0.5));
  const int64_t loop = 8 * 1920, heldTo = loop + 7 * 1920 + 4 * 1920;
  int64_t lastOff = 0;
  for (const ReadEvent& e : f.tracks[1]) {
    if ((e.bytes[0] & 0xF0) == 0x80) lastOff = e.tick;
  }
  EXPECT_EQ(lastOff, heldTo);
  EXPECT_EQ(f.tracks[1].back().tick, heldTo + 480);
}

}  // namespace
