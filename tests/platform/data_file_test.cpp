// The one reader of data files: only a regular file of bounded size inside its data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/DataFile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Lays out a data folder with one good file in text/, and a second good file beside the data
// folder. Reading the second has to fail because of where it is, not because of what it holds.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kc-data-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    top = pattern;
    data = top + "/data";
    fs::create_directories(data + "/text");
    std::ofstream(top + "/outside.json") << "{}";
    std::ofstream(data + "/text/real.json") << R"({"a": "b"})";
  }
  void TearDown() override { fs::remove_all(top); }
  std::string top, data;
};

TEST_F(DataFileTest, OnlyARegularFileOfBoundedSizeInsideTheDataFolderIsRead) {
  // One thing that may stand at the probed path. An empty make means that nothing is created and a
  // path with ".." is used instead.
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* fault;  // empty: read
  };
  // The relative link "real.json" is resolved from the folder that holds the link, so it stays in
  // text/. The last row writes 4097 bytes, one more than the limit passed below.
  const Case cases[] = {
      {"a regular file", [](const std::string& p) { std::ofstream(p) << "{}"; }, ""},
      {"a link to a file inside the folder", [](const std::string& p) { fs::create_symlink("real.json", p); },
       ""},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "a folder, not a file"},
      {"a link out of the data folder",
       [this](const std::string& p) { fs::create_symlink(top + "/outside.json", p); },
       "leads out of the data folder"},
      {"a path out of the data folder", nullptr, "leads out of the data folder"},
      {"a missing file", [](const std::string&) {}, "no such file"},
      {"a file over the limit", [](const std::string& p) { std::ofstream(p) << std::string(4097, 'x'); },
       "larger than 4096 bytes"},
  };
  // One reader for all the cases as well, as a start reads many files of one folder: what it
  // remembers of the folders read so far changes no answer.
  const DataFolder shared(data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = data + "/text/probe.json";
    // Clears what the previous row left, be it a file, a folder or a link. For a link, remove_all
    // deletes the link and not its target.
    fs::remove_all(path);
    if (c.make) {
      c.make(path);
    } else {
      // Leads to top/outside.json, which exists, so the refusal can't come from a missing file.
      path = data + "/text/../../outside.json";
    }
    std::string fault;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> read = readDataFile(path, data, 4096, fault);
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so the
    // kind of file has to be found out without waiting or reading on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "nothing blocks";
    // The free functions and the shared reader have to give the same text, and a good file must
    // still be accepted after each refusal.
    EXPECT_EQ(dataFileFault(path, data, 4096), fault);
    EXPECT_EQ(shared.fault(path, 4096), fault);
    EXPECT_EQ(shared.fault(data + "/text/real.json", 4096), "");
    if (*c.fault == 0) {
      EXPECT_TRUE(read) << fault;
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
  }
}

TEST_F(DataFileTest, AFileInALinkedFolderIsReadWhereTheLinkLeads) {
  fs::create_directories(top + "/elsewhere");
  std::ofstream(top + "/elsewhere/x.json") << "{}";
  fs::create_directory_symlink(top + "/elsewhere", data + "/out");
  fs::create_directory_symlink("text", data + "/alias");
  const DataFolder shared(data);
  for (int round = 0; round < 2; ++round) {  // the second time from what the reader remembers
    SCOPED_TRACE(round);
    std::string fault;
    EXPECT_TRUE(shared.read(data + "/alias/real.json", 4096, fault)) << fault;
    EXPECT_FALSE(shared.read(data + "/out/x.json", 4096, fault));
    EXPECT_NE(fault.find("leads out of the data folder"), std::string::npos) << fault;
    // The message names where the link leads, not only the path that was asked for.
    EXPECT_NE(fault.find("elsewhere/x.json"), std::string::npos) << fault;
    EXPECT_EQ(dataFileFault(data + "/out/x.json", data, 4096), fault);
  }
}

TEST_F(DataFileTest, TheDataFolderOfAFileIsTheFolderAboveItsOwn) {
  EXPECT_EQ(dataFolderOf("data/text/boys.json"), "data");
  // With only one folder in the path nothing is left above it, so the answer is the current
  // folder.
  EXPECT_EQ(dataFolderOf("text/boys.json"), ".");
  std::string fault;
  const std::string cwd = fs::current_path();
  fs::current_path(data);
  // EXPECT and not ASSERT, so a failure still reaches the line below. The working folder belongs
  // to the whole process and would stay changed for later tests.
  EXPECT_TRUE(readDataFile("text/real.json", dataFolderOf("text/real.json"), 4096, fault)) << fault;
  fs::current_path(cwd);
}

}  // namespace
}  // namespace platform
