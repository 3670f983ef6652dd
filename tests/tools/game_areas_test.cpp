// The build's check of the game's includes against its areas' order (tools/CheckGameAreas.cmake), run
// on small source trees: what it refuses, naming the file, the include and the rule, and what it lets
// by.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// A part of the game's order: the bottom areas, the web-advert component, the floor above it, the
// adverts above the floor, and the boys beside the floor.
constexpr const char* kAreas =
    "config:|text:config|shell:config,text|webadvert:config,text,shell|floor:config,text,shell,webadvert|"
    "ads:config,text,shell,webadvert,floor|boys:config,text,shell";

struct Outcome {
  bool passed;
  std::string output;
};

// Writes the files (paths under src/game/, each with its one line) into a fresh tree and checks it.
Outcome check(const std::map<std::string, std::string>& files) {
  std::string pattern = (fs::temp_directory_path() / "kc-areas-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {false, "no temporary folder"};
  const fs::path dir = pattern;
  for (const auto& [path, line] : files) {
    const fs::path file = dir / "src" / "game" / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "// a file of the tree\n" << line << "\n";
  }
  const fs::path stamp = dir / "ok";
  const std::string command = std::string("'") + KC_CMAKE + "' -DSOURCE_DIR='" + dir.string() +
                              "' '-DAREAS=" + kAreas + "' -DSTAMP='" + stamp.string() + "' -P '" +
                              KC_SOURCE_DIR + "/tools/CheckGameAreas.cmake' 2>&1";
  Outcome out{false, ""};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 512> chunk{};
    while (fgets(chunk.data(), chunk.size(), pipe) != nullptr) out.output += chunk.data();
    const int status = pclose(pipe);
    out.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(stamp);
  }
  fs::remove_all(dir);
  return out;
}

// The message without CMake's line breaks, so a fragment can be looked for whole.
std::string joined(std::string text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == ' ') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

TEST(GameAreas, AnIncludeAgainstTheOrderStopsTheBuildNamingTheFileTheIncludeAndTheRule) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    const char* said;  // nullptr: the tree passes
  };
  const Case cases[] = {
      {"down the order", {{"shell/A.cpp", "#include \"game/text/T.h\""}, {"text/T.h", ""}}, nullptr},
      {"the runtime and the standard library",
       {{"text/T.cpp", "#include \"platform/Clip.h\"\n#include <string>"}},
       nullptr},
      {"the web-advert component from the floor",
       {{"floor/F.cpp", "#include \"game/ads/WebAdvert.h\""}},
       nullptr},
      {"up the order",
       {{"shell/A.cpp", "#include \"game/floor/F.h\""}},
       "src/game/shell/A.cpp: includes \"game/floor/F.h\" (area floor); area shell may include only shell, "
       "config, "
       "text"},
      {"sideways",
       {{"boys/B.cpp", "  #  include \"game/floor/F.h\""}},
       "src/game/boys/B.cpp: includes \"game/floor/F.h\""},
      {"the adverts from the floor",
       {{"floor/F.h", "#include \"game/ads/RequestPanel.h\""}},
       "src/game/floor/F.h: includes \"game/ads/RequestPanel.h\" (area ads)"},
      {"a path from the file's folder",
       {{"shell/A.cpp", "#include \"../floor/F.h\""}},
       "src/game/shell/A.cpp: includes \"../floor/F.h\""},
      {"a path that climbs out of its area",
       {{"shell/A.cpp", "#include \"game/shell/../floor/F.h\""}},
       "src/game/shell/A.cpp: includes \"game/shell/../floor/F.h\""},
      {"angle brackets",
       {{"shell/A.cpp", "#include <game/floor/F.h>"}},
       "src/game/shell/A.cpp: includes <game/floor/F.h>"},
      {"a front end's header",
       {{"floor/F.cpp", "#include \"frontend/common/Painter.h\""}},
       "src/game/floor/F.cpp: includes \"frontend/common/Painter.h\""},
      {"a folder with no row", {{"shop/S.cpp", ""}}, "src/game/shop/S.cpp: its area \"shop\" has no row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome out = check(c.files);
    if (c.said == nullptr) {
      EXPECT_TRUE(out.passed) << out.output;
    } else {
      EXPECT_FALSE(out.passed);
      EXPECT_NE(joined(out.output).find(c.said), std::string::npos) << out.output;
    }
  }
}

}  // namespace
