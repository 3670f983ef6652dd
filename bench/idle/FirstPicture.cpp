// How long a program takes to put a picture on the screen: it starts the program and watches the
// screen file of the virtual X server it runs on (Xvfb -fbdir, XWD format) until the screen holds at
// least COLOURS different colours, then prints the milliseconds from its start and ends it.
// scripts/idle_cpu.sh times the game's title (its first frame with pictures) and the bare window's
// first line with it, each the same way.
//   kc_first_picture SCREEN COLOURS PROGRAM [ARGS...]
// A screen showing only plain fills (an empty root window, a window cleared to one colour) holds a
// few colours; antialiased text or a picture holds dozens. Exit 1 when none shows within 20 seconds.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

uint32_t bigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The number of different colours among every other pixel of every other row, counted up to `most`.
int colours(const unsigned char* file, size_t size, int most) {
  if (size < 100) return 0;
  const uint32_t headerSize = bigEndian(file), width = bigEndian(file + 16), height = bigEndian(file + 20);
  const uint32_t bitsPerPixel = bigEndian(file + 44), bytesPerLine = bigEndian(file + 48);
  const uint32_t mapEntries = bigEndian(file + 76);
  const size_t pixels = size_t{headerSize} + size_t{mapEntries} * 12;
  if (bitsPerPixel != 32 || pixels + size_t{bytesPerLine} * height > size) return 0;
  std::vector<uint32_t> seen;
  for (uint32_t y = 0; y < height; y += 2) {
    const unsigned char* row = file + pixels + size_t{bytesPerLine} * y;
    for (uint32_t x = 0; x < width; x += 2) {
      uint32_t c = 0;
      std::memcpy(&c, row + size_t{x} * 4, 4);
      c &= 0xFFFFFF;
      bool known = false;
      for (uint32_t s : seen) known = known || s == c;
      if (known) continue;
      seen.push_back(c);
      if (static_cast<int>(seen.size()) >= most) return most;
    }
  }
  return static_cast<int>(seen.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kc_first_picture SCREEN COLOURS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int most = std::stoi(argv[2]);
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || status.st_size <= 0) {
    std::fprintf(stderr, "kc_first_picture: cannot read the screen file %s\n", argv[1]);
    return 2;
  }
  const size_t size = static_cast<size_t>(status.st_size);
  // The server's own pages: what it draws is seen as it draws it.
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    std::fprintf(stderr, "kc_first_picture: cannot map the screen file %s\n", argv[1]);
    return 2;
  }
  const auto* file = static_cast<const unsigned char*>(mapped);
  if (colours(file, size, most) >= most) {
    std::fprintf(stderr, "kc_first_picture: the screen already shows a picture\n");
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  if (child < 0) return 2;
  int result = 1;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    if (colours(file, size, most) >= most) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
      std::printf("%.1f\n", static_cast<double>(ms.count()) / 1000);
      result = 0;
      break;
    }
    int ended = 0;
    if (waitpid(child, &ended, WNOHANG) == child) {
      std::fprintf(stderr, "kc_first_picture: %s ended before showing a picture\n", argv[3]);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (result != 0) std::fprintf(stderr, "kc_first_picture: %s showed no picture in 20 s\n", argv[3]);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return result;
}
