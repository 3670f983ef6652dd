// Tests of the pictures a look names: reading an SVG document's root, resizing a copy of it, and the
// asset loader's picture field with its checks of paths, boxes and files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Svg.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

struct AreaCase {
  const char* text;
  double x, y, w, h;
};

// The area shown is the viewBox when there is one, else 0 0 width height; a prologue of any of the
// forms XML allows comes first.
TEST(SvgRoot, ReadsTheAreaAPictureShows) {
  const AreaCase cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="500" viewBox="0 0 400 500"/>)", 0, 0,
       400, 500},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a > b -->\n<!DOCTYPE svg [ <!ENTITY e \"x>\"> ]>\n"
       "<svg viewBox=\"-10,-20 30 40\">",
       -10, -20, 30, 40},
      {"<svg\n  width='64px'\theight=\"32\" >", 0, 0, 64, 32},
      {R"(<svg width="100" height="50" viewBox="5 5 10 1e1" preserveAspectRatio="xMinYMin">)", 5, 5, 10, 10},
      {R"(<svg viewBox=" +1.5  2 ,3 4 ">)", 1.5, 2, 3, 4},
  };
  for (const AreaCase& c : cases) {
    const svg::Root root = svg::readRoot(c.text);
    EXPECT_EQ(root.x, c.x) << c.text;
    EXPECT_EQ(root.y, c.y) << c.text;
    EXPECT_EQ(root.w, c.w) << c.text;
    EXPECT_EQ(root.h, c.h) << c.text;
  }
}

// What is no SVG document, or no picture of a size the game can fill a box with, is refused saying
// why.
TEST(SvgRoot, RefusesWhatIsNoPictureOfAUsableSize) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "not an SVG document: it does not start with an element"},
      {"GIF89a", "not an SVG document: it does not start with an element"},
      {R"(<html><svg width="1" height="1"/></html>)", "the root element is <html>, not <svg>"},
      {R"(<svgx width="1" height="1"/>)", "the root element is <svgx>"},
      {"<!-- never closed <svg width=\"1\" height=\"1\">", "its prologue never ends"},
      {"<svg>", "no usable size: give it a width and a height, or a viewBox"},
      {R"(<svg width="10"/>)", "no usable size"},
      {R"(<svg width="10mm" height="10"/>)", "width \"10mm\": give it in plain numbers (or px)"},
      {R"(<svg width="100%" height="10"/>)", "plain numbers"},
      {R"(<svg width="0" height="10"/>)", "width \"0\": it must be above 0"},
      {R"(<svg viewBox="0 0 10"/>)", "viewBox \"0 0 10\": expected four numbers"},
      {R"(<svg viewBox="0 0 10 10 10"/>)", "expected four numbers"},
      {R"(<svg viewBox="0 0 -1 10"/>)", "its width and height must be above 0"},
      // A zero-size area would be stretched over a box by a scale of infinity.
      {R"(<svg viewBox="0 0 0 0"/>)", "viewBox \"0 0 0 0\": its width and height must be above 0"},
      {R"(<svg width="10" height="10" viewBox="0 0 0 10"/>)", "its width and height must be above 0"},
      {R"(<svg width="10" height="10" viewBox="0 0 10 0"/>)", "its width and height must be above 0"},
      {R"(<svg width="10" height="0"/>)", "height \"0\": it must be above 0"},
      {R"(<svg width="10" height="10")", "the root <svg> tag is broken: it never ends"},
      {R"(<svg width=10 height="10">)", "a value is not in quotes"},
      {R"(<svg width="10"height="10">)", "not separated by spaces"},
      {R"(<svg width="10" height="10>)", "quotes never close"},
  };
  for (const auto& [text, fragment] : cases) {
    try {
      svg::readRoot(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << text << ": " << e.what();
    }
  }
}

// A resized copy has the pixel size and the part asked for, stretched, and keeps every other
// attribute of the root and the rest of the document as it was.
TEST(SvgRoot, AResizedCopyShowsThePartAskedForAtThatSize) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"90\"\n"
      "     viewBox=\"0 0 60 90\" fill='#F00' preserveAspectRatio=\"xMidYMid\"><rect width=\"60\" "
      "height=\"90\"/></svg>";
  const svg::Root root = svg::readRoot(text);
  const std::string copy = svg::resized(text, root, 20, 30.5, 40, 59.5, 123, 181);
  const svg::Root again = svg::readRoot(copy);
  EXPECT_EQ(again.x, 20);
  EXPECT_EQ(again.y, 30.5);
  EXPECT_EQ(again.w, 40);
  EXPECT_EQ(again.h, 59.5);
  EXPECT_NE(copy.find(" width=\"123\" height=\"181\" "), std::string::npos) << copy;
  EXPECT_NE(copy.find("preserveAspectRatio=\"none\""), std::string::npos) << copy;
  EXPECT_EQ(copy.find("xMidYMid"), std::string::npos) << copy;
  EXPECT_NE(copy.find("xmlns=\"http://www.w3.org/2000/svg\" fill='#F00'"), std::string::npos) << copy;
  EXPECT_EQ(copy.rfind("<?xml version=\"1.0\"?>\n<svg ", 0), 0u) << copy;
  EXPECT_NE(copy.find("><rect width=\"60\" height=\"90\"/></svg>"), std::string::npos) << copy;
}

// A data folder in a fresh temporary directory: assets/ and pictures/.
class PictureDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kc-pictures-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::create_directories(dir + "/assets");
    fs::create_directories(dir + "/pictures");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Writes a file of the data folder (its folders made as needed).
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories(fs::path(dir + "/" + name).parent_path());
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }

  std::string dir;
};

constexpr const char* kPicture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="90"/>)";

// A symbol's picture is read with its box, its looks inherit it or name their own, and the library
// lists each picture once with the first place that names it.
TEST_F(PictureDirTest, LooksNameOrInheritTheirPictures) {
  write("pictures/people/boy.svg", kPicture);
  write("pictures/people/boy-smile.svg", kPicture);
  write("assets/a.json", R"({"symbols": {
    "Boy": {"frames": 3, "box": {"w": 60, "h": 90}, "picture": "people/boy.svg", "caption": "航",
            "looks": [{"frames": "2", "caption": "笑う"}, {"frames": "3", "picture": "people/boy-smile.svg"}]},
    "Boy2": {"box": {"w": 60, "h": 90}, "picture": "people/boy-smile.svg"}
  }})");
  const AssetLibrary library = AssetLibrary::loadDir(dir + "/assets");
  EXPECT_EQ(library.picturesDir(), dir + "/pictures");
  const Symbol& boy = library.get("Boy");
  EXPECT_EQ(boy.lookAt(1).picture, "people/boy.svg");
  EXPECT_EQ(boy.lookAt(2).picture, "people/boy.svg");
  EXPECT_EQ(boy.lookAt(2).caption, "笑う");
  EXPECT_EQ(boy.lookAt(3).picture, "people/boy-smile.svg");
  EXPECT_EQ(boy.lookAt(3).caption, "航");
  EXPECT_EQ(library.picturePath(boy.look.picture), dir + "/pictures/people/boy.svg");

  const std::vector<PictureUse> uses = library.pictures();
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[0].picture, "people/boy.svg");
  EXPECT_EQ(uses[0].file, dir + "/assets/a.json");
  EXPECT_EQ(uses[0].symbol, "Boy");
  EXPECT_EQ(uses[0].field, "picture");
  EXPECT_EQ(uses[1].picture, "people/boy-smile.svg");
  EXPECT_EQ(uses[1].symbol, "Boy");
  EXPECT_EQ(uses[1].field, "looks[1].picture");

  // A file of data/assets/ loaded alone finds the same folder.
  EXPECT_EQ(AssetLibrary::loadFile(dir + "/assets/a.json").picturesDir(), dir + "/pictures");
}

struct BadPictureCase {
  const char* symbol;                        // the symbol A, as JSON
  std::map<std::string, std::string> files;  // files of the data folder
  const char* message;                       // after "DIR/assets/a.json: symbol A: "; DIR is replaced
};

// A bad picture stops the load naming the file, the symbol and the field: a path that would leave
// pictures/ or is no .svg, a look without a box, and a file that is missing, no SVG picture or one
// whose area is empty.
TEST_F(PictureDirTest, BadPicturesNameTheFileTheSymbolAndTheField) {
  const BadPictureCase cases[] = {
      {R"({"box": {"w": 10, "h": 10}, "picture": "none.svg"})",
       {},
       "picture: DIR/pictures/none.svg: no such file"},
      {R"({"box": {"w": 10, "h": 10}, "looks": [{"frames": 1, "picture": "busts/gone.svg"}]})",
       {},
       "looks[0].picture: DIR/pictures/busts/gone.svg: no such file"},
      {R"({"box": {"w": 10, "h": 10}, "picture": ""})",
       {},
       "picture: \"\": a picture needs a path inside pictures/"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "/etc/x.svg"})",
       {},
       "picture: \"/etc/x.svg\": an absolute path"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "../x.svg"})",
       {},
       "picture: \"../x.svg\": a \"..\" segment"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "a/../../x.svg"})",
       {},
       "picture: \"a/../../x.svg\": a \"..\" segment"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "a\\x.svg"})",
       {},
       "picture: \"a\\x.svg\": holds a backslash"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "a//x.svg"})",
       {},
       "picture: \"a//x.svg\": an empty or \".\" segment"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "./x.svg"})",
       {},
       "picture: \"./x.svg\": an empty or \".\" segment"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "x.png"})", {}, "picture: \"x.png\": not an .svg file"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "x/.svg"})", {}, "picture: \"x/.svg\": not an .svg file"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "x.svg\u0000.png"})",
       {},
       "picture: \"x.svg\\x00.png\": holds a control character"},
      {R"({"box": {"w": 10, "h": 10}, "picture": 3})", {}, "picture: expected text, got a whole number"},
      {R"({"picture": "ok.svg"})", {{"pictures/ok.svg", kPicture}}, "picture: a picture needs a box to fill"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "page.svg"})",
       {{"pictures/page.svg", "<!DOCTYPE html><html><body>hi</body></html>"}},
       "picture: DIR/pictures/page.svg: not an SVG document: the root element is <html>, not <svg>"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "photo.svg"})",
       {{"pictures/photo.svg", "\x89PNG\r\n"}},
       "picture: DIR/pictures/photo.svg: not an SVG document: it does not start with an element"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "sizeless.svg"})",
       {{"pictures/sizeless.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>"}},
       "picture: DIR/pictures/sizeless.svg: the root <svg> has no usable size"},
      {R"({"box": {"w": 10, "h": 10}, "picture": "flat.svg"})",
       {{"pictures/flat.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 0"/>)"}},
       "picture: DIR/pictures/flat.svg: the root <svg> has the viewBox \"0 0 0 0\": its width and height "
       "must be above 0"},
      {R"({"box": {"w": 10, "h": 10}, "looks": [{"frames": 1, "picture": "thin.svg"}]})",
       {{"pictures/thin.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="5" height="5" viewBox="0 0 5 0"/>)"}},
       "looks[0].picture: DIR/pictures/thin.svg: the root <svg> has the viewBox \"0 0 5 0\""},
      {R"({"box": {"w": 10, "h": 10}, "picture": "folder.svg"})",
       {{"pictures/folder.svg/inside.svg", kPicture}},
       "picture: DIR/pictures/folder.svg: a folder, not a file"},
  };
  for (const BadPictureCase& c : cases) {
    fs::remove_all(dir);
    for (const auto& [name, text] : c.files) write(name, text);
    write("assets/a.json", std::string(R"({"symbols": {"A": )") + c.symbol + "}}");
    std::string message = c.message;
    if (const size_t at = message.find("DIR"); at != std::string::npos) message.replace(at, 3, dir);
    const std::string expected = dir + "/assets/a.json: symbol A: " + message;
    try {
      AssetLibrary::loadDir(dir + "/assets");
      ADD_FAILURE() << "accepted: " << c.symbol;
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u)
          << "expected \"" << expected << "\" in: " << e.what();
    }
  }
}

// A picture is found inside the data folder once symlinks are resolved: a link to another picture of
// the folder is read, one that leads out of it is refused by name, as is a link to a device.
TEST_F(PictureDirTest, APictureLinkLeadingOutOfTheDataFolderIsRefused) {
  write("pictures/ok.svg", kPicture);
  const std::string outside = dir + "-outside.svg";
  std::ofstream(outside) << kPicture;
  const struct {
    const char* target;
    const char* fault;  // empty: loads
  } cases[] = {
      {"ok.svg", ""}, {nullptr, "leads out of the data folder"}, {"/dev/zero", "not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target ? c.target : outside.c_str());
    fs::remove(dir + "/pictures/link.svg");
    fs::create_symlink(c.target ? std::string(c.target) : outside, dir + "/pictures/link.svg");
    write("assets/a.json", R"({"symbols": {"A": {"box": {"w": 10, "h": 10}, "picture": "link.svg"}}})");
    try {
      AssetLibrary::loadDir(dir + "/assets");
      EXPECT_EQ(*c.fault, 0) << "accepted";
    } catch (const AssetError& e) {
      const std::string expected = dir + "/assets/a.json: symbol A: picture: " + dir + "/pictures/link.svg: ";
      EXPECT_EQ(std::string(e.what()).rfind(expected + c.fault, 0), 0u) << e.what();
      EXPECT_NE(*c.fault, 0) << e.what();
    }
  }
  fs::remove(outside);
}

// Symbols built by code are held to the same rules when the library is checked, and a library with
// no pictures folder names none.
TEST_F(PictureDirTest, SymbolsBuiltByCodeAreCheckedToo) {
  write("pictures/ok.svg", kPicture);
  Symbol sign;
  sign.name = "Sign";
  sign.look.hasBox = true;
  sign.look.w = sign.look.h = 10;
  sign.look.picture = "ok.svg";
  Look broken = sign.look;
  broken.picture = "../ok.svg";
  sign.frameLooks.emplace_back(FrameSet::range(1, 1), broken);

  AssetLibrary library;
  library.add(sign);
  library.setPicturesDir(dir + "/pictures");
  try {
    library.check();
    ADD_FAILURE() << "accepted a look's path out of the folder";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("symbol Sign: looks[0].picture: \"../ok.svg\": a \"..\" segment"),
              std::string::npos)
        << e.what();
  }
  sign.frameLooks.clear();
  library.add(sign);
  EXPECT_NO_THROW(library.check());
  library.setPicturesDir("");
  try {
    library.check();
    ADD_FAILURE() << "accepted a picture with no folder to find it in";
  } catch (const AssetError& e) {
    EXPECT_NE(
        std::string(e.what()).find("symbol Sign: picture: \"ok.svg\": the library has no pictures folder"),
        std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace platform
