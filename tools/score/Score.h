// Scores: the game's music written as text, read into tracks of timed notes or layers of noise.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace score {

// MIDI ticks a quarter note lasts in every score.
inline constexpr int kTicksPerQuarter = 480;
// The sample rate every piece is rendered at.
inline constexpr int kSampleRate = 44100;

// A fault in a score file. The message starts with the file and, where there is one, the line:
// "floor.score:12: ...".
class ScoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One sounding note of a track, in ticks from the start of the loop.
struct Note {
  int64_t tick = 0;
  int64_t length = 0;  // ticks between its start and its release
  int key = 60;        // MIDI key, 60 = c4
  int velocity = 90;
};

// One track: an instrument on a MIDI channel of its own, with the notes of one pass of the loop.
struct Track {
  std::string name;
  int line = 0;        // the line of its header
  bool drums = false;  // the General MIDI percussion channel; program is then unused
  int program = 1;     // General MIDI program, 1 to 128
  int channel = 0;     // 0-based MIDI channel (9 for drums)
  int volume = 100;    // channel volume, 0 to 127
  int pan = 64;        // 0 left, 64 centre, 127 right
  int reverb = 40;     // reverb send, 0 to 127
  std::vector<Note> notes;
};

// One layer of a noise piece: filtered noise, steady (with an optional slow swell) or in drops.
struct NoiseLayer {
  std::string name;
  int line = 0;
  double lowpass = 0;   // Hz, 0: none
  double highpass = 0;  // Hz, 0: none
  double gain = 0.1;    // linear
  double swell = 0;     // seconds a slow rise and fall of loudness takes, 0: steady
  double drops = 0;     // drops a second, 0: a steady layer
};

// A whole score: either a tune (tempo, meter, bars and tracks, rendered through MIDI) or a noise
// piece (length and layers, rendered by the tool itself).
struct Score {
  std::string file;    // as named to the reader, for messages
  std::string title;   // free text
  double level = -20;  // the piece's loudness once rendered, RMS in dB below full scale

  // A tune.
  double tempo = 0;  // quarter notes a minute
  int beatsPerBar = 4;
  int beatUnit = 4;  // the note value of a beat: 2, 4 or 8
  int bars = 0;
  std::vector<Track> tracks;

  // A noise piece.
  double lengthSeconds = 0;
  double crossfadeSeconds = 2;
  uint32_t seed = 1;
  std::vector<NoiseLayer> noise;

  // True for a noise piece.
  bool isNoise() const { return !noise.empty(); }
  // Ticks one bar lasts.
  int64_t ticksPerBar() const;
  // Ticks one pass of the loop lasts (tunes).
  int64_t loopTicks() const;
  // Microseconds a quarter note lasts, as the MIDI file states it (whole microseconds).
  int64_t microsPerQuarter() const;
  // Sample frames one pass of the loop lasts at kSampleRate, tunes and noise pieces alike.
  int64_t loopFrames() const;
};

// Reads a score from text; file names it in messages. Throws ScoreError "FILE:LINE: what".
Score parseScore(const std::string& text, const std::string& file);
// Reads a score file. Throws ScoreError naming the file (and the line) when it cannot be read or is
// wrong.
Score readScore(const std::string& path);

}  // namespace score
