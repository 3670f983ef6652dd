// A loopback host of still advert pages for scripts/idle_cpu.sh's live-banner measure: prints its
// address, then serves the floor's advert pages (one colour, a line of text, no script) on 127.0.0.1
// until it is killed or two minutes have passed.
#include <cstdio>
#include <string>
#include <thread>

#include "engine/EngineSupport.h"

int main() {
  const std::string page =
      "<html><body style='margin:0;background:#ffe08a;font:40px sans-serif'>キッチンカー</body></html>";
  std::map<std::string, std::string> pages;
  for (const char* name : {"ad.html", "ad2.html", "ad9.html", "cm1.html", "ad7.html"}) {
    pages[std::string("/ad/android/velkorn/") + name] = page;
  }
  engine_test::PageServer server(pages);
  std::printf("%s\n", server.url("").c_str());
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::minutes(2));
}
