// The desktop's services without a window: the video countdown, the browser's refusals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "FrontendFixture.h"
#include "frontend/desktop/DesktopVideo.h"
#include "frontend/desktop/SystemBrowser.h"
#include "platform/Stage.h"
#include "support/ScopedEnv.h"

namespace {

// The video placeholder shows for its length, counting down, then reports the finish; a service
// that fails to start throws and never has a video.
TEST(DesktopVideo, CountsDownThenFinishes) {
  frontend::HeadlessApp app(frontend_test::testGame(), frontend_test::testDevice());
  frontend::DesktopVideo video(app.clock(), false);
  video.attach(app.stage());
  int finished = 0;
  app.root().addAppListener(platform::AppEvent::VideoFinished, "t", [&] { ++finished; });
  EXPECT_FALSE(video.isAvailable());
  video.start({"a", "b"});
  ASSERT_TRUE(video.isAvailable());
  video.showIncentivised();
  EXPECT_TRUE(video.showing());
  EXPECT_FALSE(video.isAvailable());  // one at a time
  app.wait(1000);
  std::vector<platform::DrawOp> ops;
  video.draw({0, 0, 640, 960}, ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_NE(ops[1].text.find("あと 4 秒"), std::string::npos) << ops[1].text;
  video.update();
  EXPECT_EQ(finished, 0);
  app.wait(frontend::DesktopVideo::kLengthMs);
  video.update();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(video.showing());

  frontend::DesktopVideo failing(app.clock(), true);
  EXPECT_THROW(failing.start({"a", "b"}), std::runtime_error);
  EXPECT_FALSE(failing.isAvailable());
}

// The system browser refuses what is not a web address, without starting anything.
TEST(SystemBrowser, RefusesNonWebAddresses) {
  frontend::SystemBrowser browser;
  EXPECT_FALSE(browser.open("file:///etc/passwd"));
  EXPECT_FALSE(browser.open("--help"));
  EXPECT_FALSE(browser.open("javascript:alert(1)"));
}

// The opener gets a web address as its one argument, never through a shell: quotes, `$( )`, back
// quotes and semicolons in the address reach it as they are, and nothing of them runs.
TEST(SystemBrowser, HandsTheAddressToXdgOpenAsOneArgument) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kc-browser-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path log = dir / "args.txt", ran = dir / "ran";
  {
    std::ofstream opener(dir / "xdg-open");
    opener << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " << (dir / "args.tmp").string() << "\nmv "
           << (dir / "args.tmp").string() << " " << log.string() << "\n";
  }
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  std::optional<test_support::ScopedEnv> path(std::in_place, "PATH", dir.string() + ":" + oldPath);

  // No blanks (the filter refuses them); a shell would still split "${IFS}" and run the commands.
  const std::string touch = "touch${IFS}" + ran.string();
  const std::string url = "https://example.com/a?q=';" + touch + ";'$(" + touch + ")`" + touch + "`&x=1";
  frontend::SystemBrowser browser;
  EXPECT_TRUE(browser.open(url));
  for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  path.reset();
  std::ifstream in(log);
  std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "1|" + url + "|");
  EXPECT_FALSE(std::filesystem::exists(ran));
  std::filesystem::remove_all(dir);
}

// When the browser cannot be opened, one line on standard error names the address: no opener on
// PATH (told at once), or an opener that fails (told when it ends).
TEST(SystemBrowser, SaysWhichAddressItCouldNotOpen) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kc-browser-fail-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "none");
  std::filesystem::create_directories(dir / "failing");
  {
    std::ofstream opener(dir / "failing" / "xdg-open");
    opener << "#!/bin/sh\nexit 3\n";
  }
  std::filesystem::permissions(dir / "failing" / "xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  frontend::SystemBrowser browser;

  std::optional<test_support::ScopedEnv> path(std::in_place, "PATH", (dir / "none").string());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(browser.open("https://example.com/a"));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("browser: cannot open https://example.com/a: xdg-open cannot start", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  path.emplace("PATH", (dir / "failing").string() + ":" + oldPath);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(browser.open("https://example.com/b"));  // it started; its failure comes later
  for (int i = 0; i < 150; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  said = testing::internal::GetCapturedStderr();
  path.reset();
  EXPECT_EQ(said, "browser: cannot open https://example.com/b: xdg-open failed (exit 3)\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
