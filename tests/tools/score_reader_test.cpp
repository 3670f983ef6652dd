// The score reader: what a tune's lines become (notes, channels, the loop's length) and the faults it
// refuses, each named by file and line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "score/Score.h"

namespace {

using score::Note;
using score::parseScore;
using score::Score;
using score::ScoreError;

// Notes as comparable tuples.
std::vector<std::vector<int64_t>> notes(const score::Track& t) {
  // Each row is tick, length, key, velocity, in that order. Channel and program belong to the
  // track, so the tests check them apart from these rows.
  std::vector<std::vector<int64_t>> out;
  for (const Note& n : t.notes) out.push_back({n.tick, n.length, n.key, n.velocity});
  return out;
}

// Every kind of word a body may hold lands on the tick, key, length and velocity it means.
TEST(ScoreReader, WordsBecomeTimedNotes) {
  // A word without a duration keeps the last one given: d4 in pattern up is an eighth because c4/e
  // came before it. @100 holds for the notes after it, including those a pattern plays later in
  // the track. Each body fills two bars of 3/4, since a bar line is accepted only where a bar
  // ends.
  const Score s = parseScore(
      "title Test # a comment after a word\n"
      "tempo 93.75\n"
      "meter 3/4\n"
      "bars 2\n"
      "pattern up\n"
      "  c4/e d4\n"
      "track lead program 74 velocity 80 gate 0.5   # halves every note\n"
      "  c#4/q. bb3/e @100 r/q | $up*3 |\n"
      "track pad program 49\n"
      "  c4+e4+g9/h~q | n60/q3 e4 e4 c-1/q |\n"
      "track drums drums\n"
      "  kick/h. | hat+snare/h. |\n",
      "test.score");
  // The # after a space starts a comment, while the # inside c#4 on the lead track is still read
  // as a sharp.
  EXPECT_EQ(s.title, "Test");
  // Two bars of three quarters at 480 ticks each make 2880 ticks.
  EXPECT_EQ(s.loopTicks(), 2 * 3 * 480);
  // An assertion that stops the test, because the lines below index the tracks.
  ASSERT_EQ(s.tracks.size(), 3u);
  // c#4/q. lasts 480 * 1.5 = 720 ticks, and the gate of 0.5 sounds 360 of them. The gate shortens
  // the sound but not the step, so bb3 still starts at 720. It takes 240 ticks and the rest 480,
  // which puts the bar line at 1440. The pattern's two eighths, played three times, then fill 1440
  // to 2880 at velocity 100.
  EXPECT_EQ(notes(s.tracks[0]), (std::vector<std::vector<int64_t>>{{0, 360, 61, 80},
                                                                   {720, 120, 58, 80},
                                                                   {1440, 120, 60, 100},
                                                                   {1680, 120, 62, 100},
                                                                   {1920, 120, 60, 100},
                                                                   {2160, 120, 62, 100},
                                                                   {2400, 120, 60, 100},
                                                                   {2640, 120, 62, 100}}));
  // A chord tied over the bar's three beats, then triplet quarters and the lowest key; the default
  // gate (0.92) shortens each.
  EXPECT_EQ(notes(s.tracks[1]), (std::vector<std::vector<int64_t>>{{0, 1325, 60, 90},
                                                                   {0, 1325, 64, 90},
                                                                   {0, 1325, 127, 90},
                                                                   {1440, 294, 60, 90},
                                                                   {1760, 294, 64, 90},
                                                                   {2080, 294, 64, 90},
                                                                   {2400, 442, 0, 90}}));
  // One kick, then hat and snare as two notes of one chord.
  EXPECT_EQ(s.tracks[2].notes.size(), 3u);
  EXPECT_EQ(s.tracks[2].notes[0].key, 36);
  // Programmed tracks take channels in order; drums take the percussion channel.
  EXPECT_EQ(s.tracks[0].channel, 0);
  EXPECT_EQ(s.tracks[1].channel, 1);
  // Channels count from 0 here, so 9 is the one MIDI calls channel 10.
  EXPECT_EQ(s.tracks[2].channel, 9);
  // The program stays as written in the score, from 1 to 128, and is not shifted to count from 0.
  EXPECT_EQ(s.tracks[0].program, 74);
  // Six quarters of 0.64 s.
  EXPECT_EQ(s.loopFrames(), 6 * 64 * score::kSampleRate / 100);
}

// The tenth programmed track skips the percussion channel.
TEST(ScoreReader, ProgrammedTracksLeaveThePercussionChannelFree) {
  std::string text = "tempo 120\nbars 8\n";
  // Eight whole rests fill the eight bars of 4/4, so no track is refused as short. At tempo 120
  // the loop lasts 16 s, which is 25 times 0.64 s and so passes the check on loop length too.
  for (int i = 0; i < 11; ++i) text += "track t" + std::to_string(i) + " program 1\n  r/w r r r r r r r\n";
  const Score s = parseScore(text, "many.score");
  EXPECT_EQ(s.tracks[8].channel, 8);
  EXPECT_EQ(s.tracks[9].channel, 10);
  EXPECT_EQ(s.tracks[10].channel, 11);
}

// A noise piece holds its layers and the loop's length in frames.
TEST(ScoreReader, NoisePieces) {
  // 4.5 s is no whole number of 0.64 s, so that rule for tracks does not bind a noise piece. The
  // first word after noise names the layer and the options follow as pairs, which is why the
  // second layer can be called drops and also set drops to 10. Lowpass may be given before
  // highpass.
  const Score s = parseScore(
      "length 4.5\ncrossfade 1\nseed 3\nlevel -24\nnoise wash lowpass 900 highpass 100 gain 0.5 swell 6\n"
      "noise drops drops 10\n",
      "rain.score");
  ASSERT_TRUE(s.isNoise());
  // Four seconds and a half second are added as whole frames, which keeps the expected value in
  // integers.
  EXPECT_EQ(s.loopFrames(), 4 * score::kSampleRate + score::kSampleRate / 2);
  ASSERT_EQ(s.noise.size(), 2u);
  EXPECT_DOUBLE_EQ(s.noise[0].lowpass, 900);
  EXPECT_DOUBLE_EQ(s.noise[0].swell, 6);
  EXPECT_DOUBLE_EQ(s.noise[1].drops, 10);
  EXPECT_EQ(s.seed, 3u);
  EXPECT_DOUBLE_EQ(s.level, -24);
}

// One broken score and the exact message it must give.
struct BadScore {
  // Becomes the end of the test's name, so it must be unique and hold only characters GoogleTest
  // accepts there.
  const char* name;
  const char* text;
  // Compared whole. A fault of the score as a whole, such as a missing tempo, carries the file
  // name without a line number.
  const char* message;
};

class ScoreFaults : public ::testing::TestWithParam<BadScore> {};

// Each fault stops the reader with one message naming the file and the line that holds it.
TEST_P(ScoreFaults, AreNamedByFileAndLine) {
  try {
    parseScore(GetParam().text, "bad.score");
    // Reached only when nothing was thrown. An exception of another type is not caught here, and
    // GoogleTest reports it as a failure.
    FAIL() << "read a broken score";
  } catch (const ScoreError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, ScoreFaults,
    ::testing::Values(
        BadScore{"UnknownDirective", "tempo 120\nbars 8\nwobble 3\n",
                 "bad.score:3: unknown directive \"wobble\""},
        BadScore{"MisplacedBarLine", "tempo 120\nbars 8\ntrack a program 1\n  c4/w |\n  c4/h | r/h\n",
                 "bad.score:5: bar line after 1 bars and 2 beats of track a"},
        BadScore{"ShortTrack", "tempo 120\nbars 8\n\ntrack lead program 1\n  c4/w r r r r r r\n",
                 "bad.score:4: track lead lasts 7 bars; the loop is 8 bars"},
        BadScore{"NotANote", "tempo 120\nbars 8\ntrack a program 1\n  c4/w h4\n",
                 "bad.score:4: \"h4\" is not a note (such as c4, f#3, bb5)"},
        BadScore{"NotADrum", "tempo 120\nbars 8\ntrack a drums\n  kick/w bang\n",
                 "bad.score:4: \"bang\" is not a note or drum name (kick, snare, hat, ...)"},
        BadScore{"OutsideTheKeys", "tempo 120\nbars 8\ntrack a program 1\n  a9/w\n",
                 "bad.score:4: \"a9\" lies outside the MIDI keys (c-1 to g9)"},
        BadScore{"BadDuration", "tempo 120\nbars 8\ntrack a program 1\n  c4/x\n",
                 "bad.score:4: duration \"x\": use w h q e s t, with . or 3 after"},
        BadScore{"UnknownPattern", "tempo 120\nbars 8\ntrack a program 1\n  $nope\n",
                 "bad.score:4: no pattern \"nope\""},
        BadScore{"PatternPlaysItself", "tempo 120\nbars 8\npattern a\n  c4/q $a\ntrack t program 1\n  $a\n",
                 "bad.score:4: pattern \"a\" plays itself"},
        BadScore{"ProgramOutOfRange", "tempo 120\nbars 8\ntrack a program 0\n",
                 "bad.score:3: program: 0 is outside 1 to 128"},
        BadScore{"NoProgram", "tempo 120\nbars 8\ntrack a volume 90\n",
                 "bad.score:3: track a needs program N (1 to 128) or drums"},
        BadScore{"UnknownTrackOption", "tempo 120\nbars 8\ntrack a program 1 loud 3\n",
                 "bad.score:3: unknown track option \"loud\""},
        BadScore{"TakenName", "tempo 120\nbars 8\npattern a\n  c4/w\ntrack a program 1\n",
                 "bad.score:5: track name \"a\" is taken already"},
        BadScore{"IndentedLineAlone", "  c4/q\n",
                 "bad.score:1: an indented line belongs under a track or pattern line"},
        BadScore{"TempoTwice", "tempo 120\ntempo 100\n", "bad.score:2: tempo is given twice"},
        BadScore{"TempoNotANumber", "tempo fast\n", "bad.score:1: tempo: \"fast\" is not a number"},
        BadScore{"BadMeter", "meter 5/3\n", "bad.score:1: meter unit: 3 is not 2, 4 or 8"},
        BadScore{"SharedPercussionSettings",
                 "tempo 120\nbars 8\ntrack a drums\n  r/w r r r r r r r\ntrack b drums pan 10\n  r/w r r r r "
                 "r r r\n",
                 "bad.score:5: track b: pan of the percussion channel is set by the first drums track"},
        BadScore{"NoTempo", "bars 8\ntrack a program 1\n  c4/w r r r r r r r\n",
                 "bad.score: no tempo line (quarter notes a minute)"},
        BadScore{"NoTrack", "tempo 120\nbars 8\n", "bad.score: no track"},
        BadScore{
            "LoopOffTheGrain", "tempo 90\nbars 8\ntrack a program 1\n  c4/w r r r r r r r\n",
            "bad.score: the loop lasts 21.3333 s; it must last a whole number of 0.64 s (in 4/4: any number "
            "of bars at tempo 75 or 125, 2-bar steps at 150, 4-bar steps at 100, 8-bar steps at 120)"},
        BadScore{"TracksAndNoise", "tempo 120\nbars 8\nlength 3\nnoise a gain 1\n",
                 "bad.score: a score holds tracks or noise layers, not both"},
        BadScore{"NoiseWithoutLength", "noise a gain 1\n",
                 "bad.score: a noise piece needs a length line (seconds)"},
        BadScore{"NoiseBandUpsideDown", "length 4\nnoise a highpass 900 lowpass 300\n",
                 "bad.score:2: noise layer a: highpass must lie below lowpass"},
        BadScore{"CrossfadeTooLong", "length 4\ncrossfade 3\nnoise a gain 1\n",
                 "bad.score: the crossfade must be at most half the length"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened is named, and so is one that is no file: nothing hangs on a FIFO or
// reads a device without end.
TEST(ScoreReader, AFileThatCannotBeReadIsNamed) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::string dir = testing::TempDir() + "score-files-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. Mode 0600
  // lets the owner read it, so permissions are not what makes it unreadable.
  ASSERT_EQ(mkfifo((dir + "/fifo.score").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end. The link gives it an ordinary score name, so the name
  // alone cannot tell the reader what it opens.
  std::filesystem::create_symlink("/dev/zero", dir + "/zero.score");
  for (const std::string& path :
       {std::string("/no/such/folder/tune.score"), dir + "/fifo.score", dir + "/zero.score"}) {
    try {
      score::readScore(path);
      // Records the failure and goes on, so the other paths are still tried and the folder is
      // still removed.
      ADD_FAILURE() << "read " << path;
    } catch (const ScoreError& e) {
      // rfind from position 0 matches only at the start of the message, so whatever follows the
      // prefix is left open.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot be read", 0), 0u) << e.what();
    }
  }
  // Removes the link itself and not the device it points to.
  std::filesystem::remove_all(dir);
}

// A score cannot make the reader hang, overflow or fill memory: nesting, the words a track plays once
// its patterns are played out and the length of a word are bounded, and numbers are checked; each
// fault is named by file and line.
TEST(ScoreReader, HostileScoresAreRefusedByFileAndLine) {
  const std::string head = "tempo 120\nbars 8\n";
  // Eight patterns each playing the next 64 times: 64^8 words.
  std::string deep = head + "pattern p0\n  |\n";
  for (int i = 1; i < 8; ++i)
    deep += "pattern p" + std::to_string(i) + "\n  $p" + std::to_string(i - 1) + "*64\n";
  deep += "track t program 1\n  $p7*64\n";
  // A chain of 100,000 patterns, each playing the next.
  std::string chain = head;
  for (int i = 0; i < 100'000; ++i)
    chain += "pattern q" + std::to_string(i) + "\n  $q" + std::to_string(i + 1) + "\n";
  chain += "pattern q100000\n  c4/w\ntrack t program 1\n  $q0\n";
  // The octaves are the largest int and one below the smallest, so turning either into a key with
  // plain int arithmetic would overflow. The last word is c4/w and 296 more characters, 300 in
  // all, and its message gives the length instead of repeating the word.
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"patterns 8 deep, each 64 times", deep,
       "bad.score:4: track t plays more than 1000000 words once its patterns are played out"},
      {"a chain of 100,000 patterns", chain, "bad.score:34: patterns nested more than 16 deep"},
      {"an octave past an int", head + "track a program 1\n  c2147483647/w\n",
       "bad.score:4: \"c2147483647\" lies outside the MIDI keys (c-1 to g9)"},
      {"an octave below an int", head + "track a program 1\n  c-2147483649/w\n",
       "bad.score:4: \"c-2147483649\" lies outside the MIDI keys (c-1 to g9)"},
      {"a word of 300 characters", head + "track a program 1\n  c4/w" + std::string(296, '~') + "\n",
       "bad.score:4: a word of 300 characters; at most 256"},
  };
  for (const auto& c : cases) {
    // Adds the case's description to any failure below, since all the cases share these lines.
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    try {
      parseScore(c.text, "bad.score");
      ADD_FAILURE() << "read a hostile score";
    } catch (const ScoreError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Read once the reader has returned or thrown, so a refusal that comes only after long work
    // fails as well. The limit is generous to allow for slow machines and builds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

}  // namespace
