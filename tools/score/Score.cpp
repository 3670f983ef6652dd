// The score reader: lines of directives and indented note lines, checked bar by bar.
#include "score/Score.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/DataFile.h"

namespace score {

namespace {

// One word of a track or pattern body and the line it stands on.
struct Token {
  std::string text;
  int line = 0;
};

// A track as written: its header's values and the words of its body, before they are timed.
struct TrackDraft {
  Track track;
  int velocity = 90;
  double gate = 0.92;
  std::set<std::string> options;  // the header options given
  std::vector<Token> body;
};

// A pattern: words played in place wherever a body names it.
struct PatternDraft {
  int line = 0;
  std::vector<Token> body;
};

// A tune's loop lasts a whole number of these microseconds (see Reader::finish).
constexpr int64_t kLoopGrainMicros = 640'000;

// Bounds of what a score may ask for, far beyond any tune (512 bars of 32nd notes are 65,536 words):
// how deep patterns nest, how many words a track plays once its patterns are played out, how many
// notes it makes, and how long one word is.
constexpr size_t kMaxNesting = 16;
constexpr int64_t kMaxWordsPlayed = 1'000'000;
constexpr size_t kMaxNotes = 1'000'000;
constexpr size_t kMaxWordLength = 256;
// The largest score file read.
constexpr std::uintmax_t kMaxScoreBytes = 1u << 20;

// General MIDI percussion keys by the names scores use.
const std::map<std::string, int>& drumKeys() {
  static const std::map<std::string, int> keys = {
      {"kick", 36},         {"rim", 37},      {"snare", 38},   {"clap", 39},    {"lowtom", 45},
      {"hat", 42},          {"pedalhat", 44}, {"openhat", 46}, {"midtom", 47},  {"hitom", 50},
      {"crash", 49},        {"ride", 51},     {"bell", 53},    {"tamb", 54},    {"cowbell", 56},
      {"bongo", 60},        {"lowbongo", 61}, {"conga", 63},   {"shaker", 70},  {"cabasa", 69},
      {"guiro", 73},        {"claves", 75},   {"wood", 76},    {"lowwood", 77}, {"triangle", 81},
      {"mutetriangle", 80}, {"chimes", 84},
  };
  return keys;
}

// Reads and checks every line of one score text.
class Reader {
 public:
  Reader(const std::string& text, const std::string& file) : text_(text) { score_.file = file; }

  // The whole score, or a ScoreError at the first fault.
  Score read() {
    std::istringstream in(text_);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
      line_ = ++number;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      const std::string text = raw.substr(0, commentAt(raw));
      std::vector<std::string> words = split(text);
      if (words.empty()) continue;
      if (text[0] == ' ' || text[0] == '\t') {
        body(words);
      } else {
        directive(words, text);
      }
    }
    line_ = 0;
    finish();
    return std::move(score_);
  }

 private:
  // Fails with the file and the current line.
  [[noreturn]] void fail(const std::string& what) const { failAt(line_, what); }
  // Fails with the file and a given line (0: the file alone).
  [[noreturn]] void failAt(int line, const std::string& what) const {
    std::string where = score_.file;
    if (line > 0) where += ":" + std::to_string(line);
    throw ScoreError(where + ": " + what);
  }

  // Where a comment starts: a '#' at the start of a word (a sharp, as in c#4, stays).
  static size_t commentAt(const std::string& raw) {
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) return i;
    }
    return std::string::npos;
  }

  // The words of a line, split at spaces and tabs.
  static std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
  }

  // A number of the current line within [low, high], named in the message as what.
  double number(const std::string& word, const std::string& what, double low, double high) const {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v)) {
      fail(what + ": \"" + word + "\" is not a number");
    }
    if (v < low || v > high) {
      std::ostringstream range;
      range << what << ": " << word << " is outside " << low << " to " << high;
      fail(range.str());
    }
    return v;
  }
  // A whole number of the current line within [low, high].
  int whole(const std::string& word, const std::string& what, int low, int high) const {
    const double v = number(word, what, low, high);
    if (v != std::floor(v)) fail(what + ": \"" + word + "\" is not a whole number");
    return static_cast<int>(v);
  }
  // The one value a directive takes.
  const std::string& single(const std::vector<std::string>& words) const {
    if (words.size() != 2) fail(words[0] + " takes one value");
    return words[1];
  }
  // A name of a track, pattern or layer: letters, digits, '-' and '_'.
  void checkName(const std::string& name, const std::string& what) const {
    bool ok = !name.empty();
    for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    if (!ok) fail(what + " name \"" + name + "\": only letters, digits, - and _");
    if (names_.contains(name)) fail(what + " name \"" + name + "\" is taken already");
  }

  // A line that starts at its first column.
  void directive(const std::vector<std::string>& words, const std::string& text) {
    const std::string& d = words[0];
    block_ = Block::None;
    if (d == "title") {
      score_.title = text.substr(text.find("title") + 5);
      score_.title.erase(0, score_.title.find_first_not_of(" \t"));
      score_.title.erase(score_.title.find_last_not_of(" \t") + 1);
    } else if (d == "tempo") {
      score_.tempo = number(single(words), "tempo", 20, 300);
      seen("tempo");
    } else if (d == "meter") {
      meter(single(words));
    } else if (d == "bars") {
      score_.bars = whole(single(words), "bars", 1, 512);
      seen("bars");
    } else if (d == "level") {
      score_.level = number(single(words), "level", -40, -6);
    } else if (d == "track") {
      trackHeader(words);
    } else if (d == "pattern") {
      if (words.size() != 2) fail("pattern takes a name and nothing else");
      checkName(words[1], "pattern");
      names_.insert(words[1]);
      patterns_[words[1]].line = line_;
      pattern_ = words[1];
      block_ = Block::Pattern;
    } else if (d == "length") {
      score_.lengthSeconds = number(single(words), "length", 1, 600);
      seen("length");
    } else if (d == "crossfade") {
      score_.crossfadeSeconds = number(single(words), "crossfade", 0.01, 30);
    } else if (d == "seed") {
      score_.seed = static_cast<uint32_t>(whole(single(words), "seed", 0, 2147483647));
    } else if (d == "noise") {
      noiseLayer(words);
    } else {
      fail("unknown directive \"" + d + "\"");
    }
  }

  // Notes a directive that may be given once.
  void seen(const std::string& what) {
    if (!given_.insert(what).second) fail(what + " is given twice");
  }

  // meter A/B.
  void meter(const std::string& word) {
    const size_t slash = word.find('/');
    if (slash == std::string::npos) fail("meter: \"" + word + "\" is not BEATS/UNIT, such as 3/4");
    score_.beatsPerBar = whole(word.substr(0, slash), "meter beats", 1, 16);
    score_.beatUnit = whole(word.substr(slash + 1), "meter unit", 2, 8);
    if (score_.beatUnit != 2 && score_.beatUnit != 4 && score_.beatUnit != 8) {
      fail("meter unit: " + word.substr(slash + 1) + " is not 2, 4 or 8");
    }
    seen("meter");
  }

  // track NAME (program N | drums) [option value]...
  void trackHeader(const std::vector<std::string>& words) {
    if (words.size() < 3) fail("track takes a name, then program N or drums");
    checkName(words[1], "track");
    names_.insert(words[1]);
    TrackDraft draft;
    draft.track.name = words[1];
    draft.track.line = line_;
    size_t i = 2;
    if (words[2] == "drums") {
      draft.track.drums = true;
      i = 3;
    }
    for (; i < words.size(); i += 2) {
      const std::string& key = words[i];
      if (i + 1 >= words.size()) fail("track option " + key + " has no value");
      const std::string& value = words[i + 1];
      if (!draft.options.insert(key).second) fail("track option " + key + " is given twice");
      if (key == "program" && !draft.track.drums) {
        draft.track.program = whole(value, "program", 1, 128);
      } else if (key == "volume") {
        draft.track.volume = whole(value, "volume", 0, 127);
      } else if (key == "pan") {
        draft.track.pan = whole(value, "pan", 0, 127);
      } else if (key == "reverb") {
        draft.track.reverb = whole(value, "reverb", 0, 127);
      } else if (key == "velocity") {
        draft.velocity = whole(value, "velocity", 1, 127);
      } else if (key == "gate") {
        draft.gate = number(value, "gate", 0.05, 4);
      } else {
        fail("unknown track option \"" + key + "\"");
      }
    }
    if (!draft.track.drums && !draft.options.contains("program")) {
      fail("track " + draft.track.name + " needs program N (1 to 128) or drums");
    }
    tracks_.push_back(std::move(draft));
    block_ = Block::Track;
  }

  // noise NAME [option value]...
  void noiseLayer(const std::vector<std::string>& words) {
    if (words.size() < 2) fail("noise takes a name, then its options");
    checkName(words[1], "noise layer");
    names_.insert(words[1]);
    NoiseLayer layer;
    layer.name = words[1];
    layer.line = line_;
    std::set<std::string> given;
    for (size_t i = 2; i < words.size(); i += 2) {
      const std::string& key = words[i];
      if (i + 1 >= words.size()) fail("noise option " + key + " has no value");
      const std::string& value = words[i + 1];
      if (!given.insert(key).second) fail("noise option " + key + " is given twice");
      if (key == "lowpass") {
        layer.lowpass = number(value, "lowpass", 20, 20000);
      } else if (key == "highpass") {
        layer.highpass = number(value, "highpass", 20, 20000);
      } else if (key == "gain") {
        layer.gain = number(value, "gain", 0, 4);
      } else if (key == "swell") {
        layer.swell = number(value, "swell", 0.5, 300);
      } else if (key == "drops") {
        layer.drops = number(value, "drops", 0.1, 200);
      } else {
        fail("unknown noise option \"" + key + "\"");
      }
    }
    if (layer.lowpass > 0 && layer.highpass > 0 && layer.highpass >= layer.lowpass) {
      fail("noise layer " + layer.name + ": highpass must lie below lowpass");
    }
    score_.noise.push_back(layer);
  }

  // An indented line: more words of the track or pattern above.
  void body(const std::vector<std::string>& words) {
    std::vector<Token>* into = nullptr;
    if (block_ == Block::Track) into = &tracks_.back().body;
    if (block_ == Block::Pattern) into = &patterns_[pattern_].body;
    if (!into) fail("an indented line belongs under a track or pattern line");
    for (const std::string& w : words) {
      if (w.size() > kMaxWordLength) {
        fail("a word of " + std::to_string(w.size()) + " characters; at most " +
             std::to_string(kMaxWordLength));
      }
      into->push_back(Token{w, line_});
    }
  }

  // Checks what the whole file must hold and times every track.
  void finish() {
    const bool tune = !tracks_.empty() || given_.contains("tempo") || given_.contains("bars");
    if (tune && score_.isNoise()) failAt(0, "a score holds tracks or noise layers, not both");
    if (score_.isNoise()) {
      if (!given_.contains("length")) failAt(0, "a noise piece needs a length line (seconds)");
      if (score_.crossfadeSeconds * 2 > score_.lengthSeconds) {
        failAt(0, "the crossfade must be at most half the length");
      }
      return;
    }
    if (given_.contains("length")) failAt(0, "length is for noise pieces; a tune's length is its bars");
    if (!given_.contains("tempo")) failAt(0, "no tempo line (quarter notes a minute)");
    if (!given_.contains("bars")) failAt(0, "no bars line (the loop's length in bars)");
    if (tracks_.empty()) failAt(0, "no track");
    // The synthesiser reads its clock in whole milliseconds and starts notes on blocks of 64 frames:
    // only a loop of a whole number of 0.64 s (64 frames and whole milliseconds at once) starts every
    // note of every pass on the same frame, so that the second pass is the first one repeated.
    const int64_t loopMicros = score_.loopTicks() * score_.microsPerQuarter();
    if (loopMicros % (int64_t{kTicksPerQuarter} * kLoopGrainMicros) != 0) {
      std::ostringstream what;
      what << "the loop lasts " << static_cast<double>(loopMicros) / kTicksPerQuarter / 1e6
           << " s; it must last a whole number of 0.64 s (in 4/4: any number of bars at tempo 75 or 125, "
              "2-bar steps at 150, 4-bar steps at 100, 8-bar steps at 120)";
      failAt(0, what.str());
    }
    int channel = 0, drumTracks = 0;
    for (TrackDraft& draft : tracks_) {
      Track& t = draft.track;
      if (t.drums) {
        t.channel = 9;
        if (drumTracks++ > 0) {
          for (const char* shared : {"volume", "pan", "reverb"}) {
            if (draft.options.contains(shared)) {
              failAt(t.line, std::string("track ") + t.name + ": " + shared +
                                 " of the percussion channel is set by the first drums track");
            }
          }
        }
      } else {
        if (channel == 9) ++channel;
        if (channel > 15) failAt(t.line, "track " + t.name + ": more than 15 tracks with a program");
        t.channel = channel++;
      }
      time(draft);
      score_.tracks.push_back(std::move(t));
    }
  }

  // Plays a track's words into notes, checking bar lines and the loop's length.
  void time(TrackDraft& draft) {
    Timing at;
    at.velocity = draft.velocity;
    play(draft, at);
    const int64_t loop = score_.loopTicks();
    if (at.tick != loop) {
      failAt(draft.track.line, "track " + draft.track.name + " lasts " + position(at.tick) +
                                   "; the loop is " + std::to_string(score_.bars) + " bars");
    }
  }

  // Where a track has got to while its words are played.
  struct Timing {
    int64_t tick = 0;
    int64_t duration = kTicksPerQuarter;
    int velocity = 90;
  };

  // A tick as "N bars and M beats".
  std::string position(int64_t tick) const {
    const int64_t bar = score_.ticksPerBar();
    const int64_t beat = kTicksPerQuarter * 4 / score_.beatUnit;
    std::ostringstream out;
    out << tick / bar << " bars";
    const int64_t rest = tick % bar;
    if (rest != 0) out << " and " << static_cast<double>(rest) / static_cast<double>(beat) << " beats";
    return out.str();
  }

  // Plays a track's body into the draft's notes, patterns in place. Iterative, with its own stack of
  // the patterns being played: a chain of patterns however long cannot exhaust the call stack, and
  // the nesting, the words played and the notes made are bounded, so a score cannot hang the tool
  // or fill memory.
  void play(TrackDraft& draft, Timing& at) {
    struct Open {
      const std::vector<Token>* words;
      size_t next = 0;
      int timesLeft = 1;  // passes still to play after this one
      std::string name;   // the pattern's (empty for the body)
      int line = 0;       // the line that named it
    };
    std::vector<Open> stack;
    stack.push_back(Open{&draft.body, 0, 0, "", 0});
    int64_t played = 0;
    while (!stack.empty()) {
      Open& top = stack.back();
      if (top.next == top.words->size()) {
        if (top.timesLeft > 0) {
          --top.timesLeft;
          top.next = 0;
        } else {
          stack.pop_back();
        }
        continue;
      }
      const Token& token = (*top.words)[top.next++];
      line_ = token.line;
      if (++played > kMaxWordsPlayed) {
        fail("track " + draft.track.name + " plays more than " + std::to_string(kMaxWordsPlayed) +
             " words once its patterns are played out");
      }
      const std::string& w = token.text;
      if (w == "|") {
        if (at.tick % score_.ticksPerBar() != 0) {
          fail("bar line after " + position(at.tick) + " of track " + draft.track.name);
        }
      } else if (w[0] == '@') {
        at.velocity = whole(w.substr(1), "velocity", 1, 127);
      } else if (w[0] == '$') {
        const size_t star = w.find('*');
        const std::string name = w.substr(1, star == std::string::npos ? std::string::npos : star - 1);
        int times = 1;
        if (star != std::string::npos) times = whole(w.substr(star + 1), "repeat count", 1, 64);
        auto it = patterns_.find(name);
        if (it == patterns_.end()) fail("no pattern \"" + name + "\"");
        for (const Open& open : stack) {
          if (open.name == name) fail("pattern \"" + name + "\" plays itself");
        }
        if (stack.size() > kMaxNesting) {
          fail("patterns nested more than " + std::to_string(kMaxNesting) + " deep");
        }
        if (it->second.body.empty()) continue;
        stack.push_back(Open{&it->second.body, 0, times - 1, name, line_});
      } else {
        note(draft, w, at);
        if (draft.track.notes.size() > kMaxNotes) {
          fail("track " + draft.track.name + " holds more than " + std::to_string(kMaxNotes) + " notes");
        }
      }
    }
  }

  // A note, chord or rest with an optional duration: c5/q, c4+e4+g4/h., r/e, kick+hat.
  void note(TrackDraft& draft, const std::string& w, Timing& at) {
    const size_t slash = w.find('/');
    const std::string what = w.substr(0, slash);
    if (slash != std::string::npos) at.duration = duration(w.substr(slash + 1));
    if (what == "r") {
      at.tick += at.duration;
      return;
    }
    std::vector<int> keys;
    size_t from = 0;
    while (true) {
      const size_t plus = what.find('+', from);
      keys.push_back(key(what.substr(from, plus - from), draft.track.drums));
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
    const auto sounding = std::max<int64_t>(1, std::llround(static_cast<double>(at.duration) * draft.gate));
    for (int k : keys) draft.track.notes.push_back(Note{at.tick, sounding, k, at.velocity});
    at.tick += at.duration;
  }

  // A duration: w h q e s t, each with an optional dot and triplet mark (q. e3), tied with ~ (h~e).
  int64_t duration(const std::string& word) const {
    int64_t total = 0;
    size_t from = 0;
    while (true) {
      const size_t tie = word.find('~', from);
      const std::string part = word.substr(from, tie - from);
      static const std::map<char, int64_t> base = {{'w', kTicksPerQuarter * 4}, {'h', kTicksPerQuarter * 2},
                                                   {'q', kTicksPerQuarter},     {'e', kTicksPerQuarter / 2},
                                                   {'s', kTicksPerQuarter / 4}, {'t', kTicksPerQuarter / 8}};
      auto b = part.empty() ? base.end() : base.find(part[0]);
      if (b == base.end()) fail("duration \"" + word + "\": use w h q e s t, with . or 3 after");
      int64_t d = b->second;
      size_t i = 1;
      if (i < part.size() && part[i] == '.') {
        d += d / 2;
        ++i;
      }
      if (i < part.size() && part[i] == '3') {
        d = d * 2 / 3;
        ++i;
      }
      if (i != part.size()) fail("duration \"" + word + "\": use w h q e s t, with . or 3 after");
      total += d;
      if (tie == std::string::npos) break;
      from = tie + 1;
    }
    return total;
  }

  // A key: a pitch name (c4 is 60; c#4, eb4), n followed by a MIDI key, or in drums a drum name.
  int key(const std::string& word, bool drums) const {
    if (word.empty()) fail("a note without a pitch");
    if (drums) {
      auto it = drumKeys().find(word);
      if (it != drumKeys().end()) return it->second;
    }
    if (word[0] == 'n' && word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1]))) {
      return whole(word.substr(1), "key", 0, 127);
    }
    static const std::map<char, int> steps = {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5},
                                              {'g', 7}, {'a', 9}, {'b', 11}};
    const std::string notANote =
        "\"" + word + "\" is not a note" +
        (drums ? " or drum name (kick, snare, hat, ...)" : " (such as c4, f#3, bb5)");
    auto step = steps.find(word[0]);
    if (step == steps.end()) fail(notANote);
    int semitone = step->second;
    size_t i = 1;
    if (i < word.size() && (word[i] == '#' || word[i] == 'b')) semitone += word[i++] == '#' ? 1 : -1;
    const std::string octave = word.substr(i);
    bool digits = !octave.empty();
    for (size_t j = 0; j < octave.size(); ++j) {
      digits =
          digits && (std::isdigit(static_cast<unsigned char>(octave[j])) || (j == 0 && octave[j] == '-'));
    }
    if (!digits || octave == "-") fail(notANote);
    // The octave is read as a checked number: a long one lies outside the keys, not past an int.
    int number = 0;
    const auto [end, ec] = std::from_chars(octave.data(), octave.data() + octave.size(), number);
    const bool read =
        ec == std::errc() && end == octave.data() + octave.size() && number >= -2 && number <= 10;
    const int k = read ? (number + 1) * 12 + semitone : -1;
    if (k < 0 || k > 127) fail("\"" + word + "\" lies outside the MIDI keys (c-1 to g9)");
    return k;
  }

  enum class Block { None, Track, Pattern };

  const std::string& text_;
  Score score_;
  int line_ = 0;
  Block block_ = Block::None;
  std::string pattern_;
  std::vector<TrackDraft> tracks_;
  std::map<std::string, PatternDraft> patterns_;
  std::set<std::string> names_;
  std::set<std::string> given_;
};

}  // namespace

int64_t Score::ticksPerBar() const {
  return static_cast<int64_t>(beatsPerBar) * kTicksPerQuarter * 4 / beatUnit;
}

int64_t Score::loopTicks() const {
  return ticksPerBar() * bars;
}

int64_t Score::microsPerQuarter() const {
  return tempo > 0 ? std::llround(60'000'000.0 / tempo) : 0;
}

int64_t Score::loopFrames() const {
  if (isNoise()) return std::llround(lengthSeconds * kSampleRate);
  const double seconds =
      static_cast<double>(loopTicks()) / kTicksPerQuarter * static_cast<double>(microsPerQuarter()) / 1e6;
  return std::llround(seconds * kSampleRate);
}

Score parseScore(const std::string& text, const std::string& file) {
  return Reader(text, file).read();
}

Score readScore(const std::string& path) {
  // A regular file of bounded size (a FIFO or a device in its place neither hangs nor fills memory).
  std::string fault;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const std::optional<std::string> text = platform::readDataFile(path, folder, kMaxScoreBytes, fault);
  if (!text) throw ScoreError(path + ": cannot be read: " + fault);
  return parseScore(*text, path);
}

}  // namespace score
