// The desktop sound service on SDL's dummy audio device: real playback time, repeat counts,
// completions on the main loop, several streams at once, silent missing files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "FrontendFixture.h"
#include "frontend/desktop/SdlSound.h"

namespace {

// Writes a mono 16-bit WAV file of ms milliseconds of a quiet tone.
void writeWav(const std::filesystem::path& path, int ms) {
  const uint32_t rate = 44100, frames = rate * ms / 1000, bytes = frames * 2;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 100) * 20));
}

class SdlSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir = std::filesystem::temp_directory_path() / ("kc-sdlsound-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    writeWav(dir / "short.wav", 100);
    sound = std::make_unique<frontend::SdlSound>(dir.string());
    sound->attach(app.stage());
  }
  void TearDown() override {
    sound.reset();
    std::filesystem::remove_all(dir);
  }
  // Polls the service and runs frames for about ms of real time.
  void run(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      sound->update();
      app.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  frontend::HeadlessApp app{frontend_test::testGame(), frontend_test::testDevice()};
  std::filesystem::path dir;
  std::unique_ptr<frontend::SdlSound> sound;
};

// A 100 ms file played twice completes once, after both passes; another stream plays beside it;
// a missing file plays silence without end; a stopped stream never completes.
TEST_F(SdlSoundTest, RepeatsCompletesAndPlaysSeveralAtOnce) {
  int twice = 0, stopped = 0, missing = 0;
  auto a = sound->playMusic("short.wav", 2, [&] { ++twice; });
  auto b = sound->playMusic("short.wav", 50, [&] { ++stopped; });
  auto c = sound->playMusic("nothing.mp3", 1, [&] { ++missing; });
  run(120);
  EXPECT_EQ(twice, 0);
  EXPECT_TRUE(a->playing());
  EXPECT_TRUE(b->playing());
  b->stop();
  run(600);
  EXPECT_EQ(twice, 1);
  EXPECT_FALSE(a->playing());
  EXPECT_EQ(stopped, 0);
  EXPECT_FALSE(b->playing());
  EXPECT_EQ(missing, 0);
  EXPECT_TRUE(c->playing());
  sound->setVolume(0);
  EXPECT_DOUBLE_EQ(sound->volume(), 0);
  sound->playEffect("ClickSE");  // muted: nothing to hear, nothing fails
}

// The first track takes SDL_mixer's music stream and is decoded as it plays; one that starts beside
// it is decoded on the worker and held only while it plays: once both stop, nothing decoded is left.
TEST_F(SdlSoundTest, StreamsOneTrackAndDecodesOnlyWhatPlaysBesideIt) {
  auto main = sound->playMusic("short.wav", 50, [] {});
  EXPECT_TRUE(sound->held().streaming);
  EXPECT_EQ(sound->held().decoded, 0);
  auto rain = sound->playMusic("short.wav", 50, [] {});
  run(150);
  EXPECT_TRUE(rain->playing());
  EXPECT_EQ(sound->held().decoded, 1);
  EXPECT_GT(sound->held().decodedBytes, 0);
  main->stop();
  EXPECT_FALSE(sound->held().streaming);
  // Restarted at once: the stream is free again, the decoded track goes on beside it.
  main = sound->playMusic("short.wav", 50, [] {});
  EXPECT_TRUE(sound->held().streaming);
  rain->stop();
  main->stop();
  run(60);
  EXPECT_EQ(sound->held().decoded, 0);
  EXPECT_FALSE(sound->held().streaming);
}

// A music file that is no regular file of a sane size is refused before it is read, in either way
// of playing (streamed, or decoded beside another track): the stream stays silent, never completes,
// and the game goes on at once. Without the checks a link to /dev/zero decoded without end and a
// FIFO blocked the frame that opened it.
TEST_F(SdlSoundTest, RefusesFilesThatAreNoRegularFileOfASaneSize) {
  std::filesystem::create_symlink("/dev/zero", dir / "zero.mp3");
  ASSERT_EQ(mkfifo((dir / "fifo.mp3").c_str(), 0600), 0);
  {
    std::ofstream big(dir / "big.mp3", std::ios::binary);  // sparse: nothing is written to disk
  }
  std::filesystem::resize_file(dir / "big.mp3", frontend::kMusicFileLimit + 1);
  std::ofstream(dir / "junk.mp3") << "no audio in here";
  // A link to a file that lies outside the music folder.
  const std::filesystem::path outside = dir.string() + "-outside.mp3";
  std::ofstream(outside) << "ID3";
  std::filesystem::create_symlink(outside, dir / "out.mp3");
  for (const char* file : {"zero.mp3", "fifo.mp3", "big.mp3", "out.mp3", "junk.mp3"}) {
    SCOPED_TRACE(file);
    std::string fault;
    if (std::string(file) != "junk.mp3") {
      SDL_RWops* in = frontend::openMusicFile(dir.string(), file, fault);
      EXPECT_EQ(in, nullptr);
      if (in) SDL_RWclose(in);
      EXPECT_FALSE(fault.empty());
    }
    int completed = 0;
    auto streamed = sound->playMusic(file, 1, [&] { ++completed; });
    auto beside = sound->playMusic(file, 1, [&] { ++completed; });
    run(100);
    EXPECT_TRUE(streamed->playing());
    EXPECT_TRUE(beside->playing());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(sound->held().decoded, 0);
  }
  std::filesystem::remove(outside);
}

}  // namespace
