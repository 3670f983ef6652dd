// The episode records: the shipped ones against the table of all 44 episodes, Boy1's pages against
// his story's speakers, and the loader's check of the notation, the placement and the pages, each
// fault named by file, episode and frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/common/TextLayout.h"
#include "game/Game.h"
#include "game/episodes/EpisodeBook.h"
#include "game/episodes/EpisodeSymbols.h"
#include "game/shell/Bust.h"
#include "game/shell/TypingTextBox.h"
#include "game/text/BoyLabels.h"
#include "game/text/TextFile.h"
#include "platform/Utf8.h"

namespace {

namespace fs = std::filesystem;
using game::EpisodeBook;
using game::EpisodeFrame;
using game::EpisodeRecord;
using game::Speaker;
using Kind = EpisodeRecord::Kind;

// The shipped library with the talk scenes it places (generated from their records), without the
// episodes: the tests add those themselves.
platform::AssetLibrary talkLibrary() {
  // The same data folder serves twice: as the root of the asset files below and, through this
  // config, as the place the talk scenes are generated from, so both come from one set of shipped
  // data.
  game::Config config;
  config.dataDir = KC_DATA_DIR;
  // The callback adds the talk scenes to the library being loaded, so one library comes back
  // holding both. It is returned by value, and a test may add to its own copy without touching
  // another test's.
  return platform::AssetLibrary::loadDir(
      std::string(KC_DATA_DIR) + "/assets",
      [&](platform::AssetLibrary& library) { game::generateTalkSymbols(library, config); });
}

// The folder EpisodeBook::load reads: episodes.txt with the frame maps, and one boyN.json of pages
// for each boy whose pages are written.
std::string episodesDir() {
  return std::string(KC_DATA_DIR) + "/episodes";
}

game::PlaceBook shippedPlaces() {
  return game::PlaceBook::load(std::string(KC_DATA_DIR) + "/places.txt");
}

game::BoyLabels shippedLabels() {
  return game::BoyLabels::load(std::string(KC_DATA_DIR) + "/text/boys.json");
}

// Reads the file as one text with its line ends kept, which the edits below search for. A file
// that cannot be opened gives an empty text rather than an error; an edit of it then reports the
// piece it could not find.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(EpisodeRecords, EveryRecordMatchesTheTableOfEpisodes) {
  // One episode as it must load. tap and trans are frame numbers, with 0 for an episode that has
  // no such frame. The counts hang together in each row: frames = pages + intro + end + one for
  // each of tap and trans that is set, so boy 1's present 2 has 10 + 2 + 2 = 14.
  struct Row {
    int boy;
    Kind kind;
    int number;
    const char* symbol;
    int frames, pages, tap, trans;
    bool firstMeeting;
    const char* endMusic;
  };
  const Row rows[] = {
      {1, Kind::LevelStory, 1, "シンボル835_226", 17, 15, 0, 0, false, "bgm"},
      {1, Kind::LevelStory, 2, "シンボル956_227", 20, 17, 9, 0, true, "bgm"},
      {1, Kind::LevelStory, 3, "シンボル1149_228", 15, 13, 0, 0, false, "bgm"},
      {1, Kind::LevelStory, 4, "シンボル1150_229", 20, 17, 11, 0, false, "bgm"},
      {1, Kind::LevelStory, 5, "シンボル1152_230", 14, 12, 0, 0, false, "bgm"},
      {1, Kind::LevelStory, 6, "シンボル1153_231", 15, 13, 0, 0, false, "bgm"},
      {1, Kind::LevelStory, 7, "シンボル1156_232", 22, 19, 13, 0, false, "bgm8"},
      {1, Kind::Present, 1, "シンボル1078_217", 14, 11, 9, 0, false, "bgm"},
      {1, Kind::Present, 2, "シンボル1080_220", 14, 10, 10, 6, false, "bgm"},
      {1, Kind::Present, 3, "シンボル1082_222", 15, 12, 10, 0, false, "bgm"},
      {1, Kind::Present, 4, "シンボル1084_223", 15, 12, 10, 0, false, "bgm"},
      {1, Kind::Present, 5, "シンボル1086_224", 16, 13, 11, 0, false, "bgm"},
      {2, Kind::LevelStory, 1, "シンボル954_241", 23, 21, 0, 0, false, "bgm"},
      {2, Kind::LevelStory, 2, "シンボル955_242", 23, 20, 15, 0, true, "bgm"},
      {2, Kind::LevelStory, 3, "シンボル1160_243", 19, 17, 0, 0, false, "bgm"},
      {2, Kind::LevelStory, 4, "シンボル1161_244", 24, 21, 12, 0, false, "bgm"},
      {2, Kind::LevelStory, 5, "シンボル1163_245", 15, 13, 0, 0, false, "bgm"},
      {2, Kind::LevelStory, 6, "シンボル1165_246", 17, 14, 13, 0, false, "bgm12"},
      {2, Kind::LevelStory, 7, "シンボル1170_248", 18, 16, 0, 0, false, "bgm"},
      {2, Kind::Present, 1, "シンボル538_235", 16, 13, 9, 0, false, "bgm"},
      {2, Kind::Present, 2, "シンボル843_236", 16, 13, 10, 0, false, "bgm"},
      {2, Kind::Present, 3, "シンボル1062_237", 19, 15, 14, 11, false, "bgm"},
      {2, Kind::Present, 4, "シンボル1065_238", 17, 13, 13, 10, false, "bgm"},
      {2, Kind::Present, 5, "シンボル1068_239", 19, 15, 13, 9, false, "bgm"},
      {3, Kind::LevelStory, 1, "シンボル1195_256", 19, 17, 0, 0, false, "bgm"},
      {3, Kind::LevelStory, 2, "シンボル1196_257", 20, 17, 12, 0, true, "bgm"},
      {3, Kind::LevelStory, 3, "シンボル1198_258", 17, 14, 12, 0, false, "bgm"},
      {3, Kind::LevelStory, 4, "シンボル1200_259", 15, 13, 0, 0, false, "bgm"},
      {3, Kind::LevelStory, 5, "シンボル1201_260", 23, 21, 0, 0, false, "bgm"},
      {3, Kind::Present, 1, "シンボル1121_250", 16, 13, 10, 0, false, "bgm"},
      {3, Kind::Present, 2, "シンボル1124_251", 15, 12, 9, 0, false, "bgm"},
      {3, Kind::Present, 3, "シンボル1126_252", 13, 10, 7, 0, false, "bgm"},
      {3, Kind::Present, 4, "シンボル1128_253", 16, 12, 12, 6, false, "bgm"},
      {3, Kind::Present, 5, "シンボル1123_254", 14, 11, 9, 0, false, "bgm"},
      {4, Kind::LevelStory, 1, "シンボル1203_268", 19, 16, 15, 0, false, "bgm"},
      {4, Kind::LevelStory, 2, "シンボル1205_269", 16, 14, 0, 0, true, "bgm"},
      {4, Kind::LevelStory, 3, "シンボル1206_270", 22, 19, 13, 0, false, "bgm"},
      {4, Kind::LevelStory, 4, "シンボル1208_271", 18, 15, 12, 0, false, "bgm"},
      {4, Kind::LevelStory, 5, "シンボル1210_272", 17, 15, 0, 0, false, "bgm"},
      {4, Kind::Present, 1, "シンボル1098_262", 19, 16, 13, 0, false, "bgm"},
      {4, Kind::Present, 2, "シンボル1100_263", 17, 14, 10, 0, false, "bgm"},
      {4, Kind::Present, 3, "シンボル1102_264", 17, 14, 9, 0, false, "bgm"},
      {4, Kind::Present, 4, "シンボル1104_265", 15, 12, 8, 0, false, "bgm"},
      {4, Kind::Present, 5, "シンボル1106_266", 20, 17, 10, 0, false, "bgm"},
  };
  const EpisodeBook book = EpisodeBook::load(episodesDir());
  // Equal sizes here and a successful find for each row below together prove that the book holds
  // these episodes and no others. A check of the rows alone would let an extra record pass.
  ASSERT_EQ(book.records.size(), std::size(rows));
  for (const Row& row : rows) {
    const EpisodeRecord* r = book.find(row.boy, row.kind, row.number);
    // This has to stop the test, since the next line already reads through the pointer.
    ASSERT_NE(r, nullptr) << row.symbol;
    SCOPED_TRACE(r->title());
    EXPECT_EQ(r->symbol, row.symbol);
    EXPECT_EQ(r->frameCount(), row.frames);
    EXPECT_EQ(r->pageCount(), row.pages);
    EXPECT_EQ(r->frameOf(EpisodeFrame::TapStill), row.tap);
    EXPECT_EQ(r->frameOf(EpisodeFrame::Transition), row.trans);
    EXPECT_EQ(r->firstMeeting, row.firstMeeting);
    // endMusic is the player that is running when the episode ends. For boy 2's level story 6 that
    // is bgm12, which takes over from bgm on frame 5; where the music does not change it is the
    // episode's one player.
    EXPECT_EQ(r->endMusic(), row.endMusic);
    // A boy's pages are written once his file is there.
    EXPECT_EQ(r->written, std::filesystem::exists(std::filesystem::path(episodesDir()) /
                                                  ("boy" + std::to_string(row.boy) + ".json")));
    // These three places are fixed whatever the map holds between them. The set-up frame also
    // carries the first page, which is why a 17-frame episode without tap or trans has 15 pages:
    // frames 2 to 16.
    EXPECT_EQ(r->frame(1), EpisodeFrame::Intro);
    EXPECT_EQ(r->frame(2), EpisodeFrame::SetUp);
    EXPECT_EQ(r->frame(row.frames), EpisodeFrame::End);
  }
}

// Boy1 speaks as "少年" through his first meeting and the first page after it, under his label
// from then on; only the first half has narration; her five thoughts stand where her pages put them.
TEST(EpisodeRecords, Boy1sPagesKeepHisStorysSpeakers) {
  const EpisodeBook book = EpisodeBook::load(episodesDir());
  int plain = 0, thoughts = 0, level = 0, present = 0;
  for (const EpisodeRecord& r : book.records) {
    if (r.boy != 1) continue;
    SCOPED_TRACE(r.title());
    (r.kind == Kind::LevelStory ? level : present) += r.pageCount();
    // Frame numbers start at 1, so this runs from the set-up frame to the one before the end. The
    // intro and the end hold no page to ask for.
    for (int k = 2; k < r.frameCount(); ++k) {
      const EpisodeFrame kind = r.frame(k);
      // A tap-still or transition frame lies inside the range but has no page, so it is passed
      // over before page(k) is called.
      if (kind != EpisodeFrame::Page && kind != EpisodeFrame::SetUp) continue;
      const game::PageRecord& page = r.page(k);
      // The stretch in which he is still unnamed: the whole of level stories 1 and 2, and in level
      // story 3 the set-up page alone. Frame 4 of level story 3 is already under his label.
      const bool firstMeeting = r.kind == Kind::LevelStory && (r.number <= 2 || (r.number == 3 && k == 2));
      if (page.speaker == Speaker::Boy || page.speaker == Speaker::PlainBoy) {
        // An equality, so it fails both ways: the plain speaker after the first meeting, and his
        // label during it.
        EXPECT_EQ(page.speaker == Speaker::PlainBoy, firstMeeting) << "frame " << k;
        plain += page.speaker == Speaker::PlainBoy;
      }
      // Reads as "narration implies level story 1". On a page that is not narration both sides are
      // false and the check passes; on a narration page the right side is true, so the left must
      // be too.
      EXPECT_EQ(page.speaker == Speaker::Narration && r.kind == Kind::LevelStory && r.number == 1,
                page.speaker == Speaker::Narration)
          << "frame " << k;
      EXPECT_NE(page.speaker, Speaker::Other);
      EXPECT_FALSE(page.namesHeroine());
      // A thought can stand in the page's own thought field or inside the line in full-width
      // brackets. Either form counts once, and a page with both still counts once.
      if (page.speaker == Speaker::Heroine &&
          (!page.thought.empty() || page.line.source().find("（") != std::string::npos))
        ++thoughts;
    }
  }
  // Guards the speaker check above: with no plain page at all, half of that equality would have
  // had nothing to test.
  EXPECT_GT(plain, 0);
  // The sums of the pages column in the table above for boy 1: 15 + 17 + 13 + 17 + 12 + 13 + 19 =
  // 106 for the level stories, and 11 + 10 + 12 + 12 + 13 = 58 for the presents.
  EXPECT_EQ(level, 106);
  EXPECT_EQ(present, 58);
  EXPECT_EQ(thoughts, 5);
  // page() takes the frame number, not the position among the pages. Frame 6 is therefore the
  // fifth page of this episode, the first one standing on frame 2.
  const EpisodeRecord* first = book.find(1, Kind::LevelStory, 1);
  EXPECT_EQ(first->page(6).line.source(), "いっ、いらっしゃいませ！");
  EXPECT_EQ(first->page(6).thought.source(), "び、びっくりした……いつの間に！？");
  const EpisodeRecord* second = book.find(1, Kind::LevelStory, 2);
  // He gives his name on this page while still speaking under the plain label; the label itself
  // changes only in level story 3.
  EXPECT_EQ(second->page(17).speaker, Speaker::PlainBoy);
  EXPECT_NE(second->page(17).line.source().find("『遠野航（とおのわたる）』"), std::string::npos);
  EXPECT_EQ(book.find(1, Kind::LevelStory, 3)->page(4).speaker, Speaker::Boy);
  EXPECT_EQ(book.find(1, Kind::LevelStory, 7)->music, "bgm8");
}

// A measure without fonts: ASCII half an em, everything else one em (the box's text is full-width).
double fixedAdvance(std::string_view text, double size) {
  // Counts code points, not bytes, since a full-width character takes several bytes in UTF-8. For
  // example "ab花" at size 20 measures (0.5 + 0.5 + 1) × 20 = 40. The result does not depend on a
  // font being loaded, so the fit test gives the same answer on each machine.
  double ems = 0;
  for (char32_t cp : platform::utf8::decode(text)) ems += cp < 0x80 ? 0.5 : 1;
  return ems * size;
}

// Every written page, with the longest given name the heroine can have, stays inside the text box's
// field as the game lays it out.
TEST(EpisodeRecords, EveryWrittenPageFitsTheTextBox) {
  const platform::AssetLibrary assets = talkLibrary();
  // The box's symbol is taken from the class's own member table, so the test measures the field
  // the game's text box is built on and not a size copied into the test.
  const platform::Symbol& box = assets.get(game::TypingTextBox::members().front().symbol);
  const platform::TextFieldDef* field = nullptr;
  for (const platform::TextFieldDef& f : box.textFields) {
    if (f.name == "myField") field = &f;
  }
  // Without the field there is no size to lay out against, and the loop below reads through this
  // pointer.
  ASSERT_NE(field, nullptr);
  const game::BoyLabels labels = game::BoyLabels::load(std::string(KC_DATA_DIR) + "/text/boys.json");
  const EpisodeBook book = EpisodeBook::load(episodesDir());
  // Two counts of the same pages by different roads: written adds up what each record says it has,
  // checked counts the pages really laid out. They are compared after the loop.
  int checked = 0, written = 0;
  for (const EpisodeRecord& r : book.records) {
    // An unwritten episode holds placeholders, whose fit says nothing about real text.
    if (!r.written) continue;
    written += r.pageCount();
    for (int k = 2; k < r.frameCount(); ++k) {
      // codes has one entry per frame and starts at 0, so frame k is at k - 1. An empty code marks
      // a frame without a page, such as a tap-still.
      if (r.codes[static_cast<size_t>(k - 1)].empty()) continue;
      // The page is composed as the box would get it, speaker label included, because the label
      // takes up a line of the field too. The doubled name is four characters long and makes each
      // line that names her as wide as it can get.
      const std::string text = r.page(k).compose({"花子花子", "", labels.of(r.boy)});
      const frontend::TextLayout layout =
          frontend::layoutText(text, field->size, field->w, field->h, false, fixedAdvance);
      // The field's width went into the layout, so text too wide for it shows up here as more
      // lines. That leaves the height as the one thing to compare: lines × line height against the
      // field's height, exactly full being allowed.
      EXPECT_LE(static_cast<double>(layout.lines.size()) * layout.lineHeight, field->h)
          << r.title() << " frame " << k << ": " << text;
      ++checked;
    }
  }
  // Fails if the loop passed over a page that its record counts, which would otherwise leave that
  // page unmeasured without notice.
  EXPECT_EQ(checked, written);  // every page of every written episode
  // 106 level-story pages and 58 present pages. It is a lower bound so that pages written for the
  // other boys do not break it, while a data folder with nothing written cannot pass by checking
  // nothing.
  EXPECT_GE(written, 164);      // Boy1's at least
}

// The records make each episode's timeline and its place on its router.
TEST(EpisodeRecords, EachRecordGeneratesItsTimelineAndItsPlaceOnItsRouter) {
  // Not const, because the generator writes the episode symbols and their placements into this
  // library.
  platform::AssetLibrary assets = talkLibrary();
  const EpisodeBook book = EpisodeBook::load(episodesDir());
  // The last argument is the name the generator cites as the source of its symbols in an error
  // message; it does not open that file here, the records being loaded already.
  game::generateEpisodeSymbols(assets, book, shippedPlaces(), shippedLabels(), "episodes.txt");
  // Run after the generation, so that the check covers the episode symbols as well as the shipped
  // ones.
  EXPECT_NO_THROW(assets.check());
  // Where an instance of a symbol sits: its frames as text, "" when it is not placed.
  auto frames = [&](const std::string& symbol, const std::string& name, const std::string& placed = "") {
    // The first placement that fits is the answer. The optional third argument narrows it by
    // symbol, which a router needs: it places its episodes under the one instance name "episode",
    // and the name alone could find another episode's placement.
    for (const platform::Placement& p : assets.get(symbol).placements) {
      if (p.name == name && (placed.empty() || p.symbol == placed)) return p.frames.toString();
    }
    return std::string();
  };
  // Each symbol stands for one shape of episode. The first is present 2 with a transition on 6 and
  // 14 frames, so its box spans 2-13 and its music 1-14. シンボル1156_232 plays bgm8 in place of bgm,
  // hence the empty span. In シンボル1165_246 bgm12 joins on frame 5, while bgm stays placed to the
  // end: the changeover does not show in bgm's span.
  struct Case {
    const char* symbol;
    const char* instance;
    const char* frames;
  } cases[] = {
      {"シンボル1080_220", "intro", "1"},    {"シンボル1080_220", "textBox", "2-13"},
      {"シンボル1080_220", "trans", "6"},    {"シンボル1080_220", "bgm", "1-14"},
      {"シンボル1156_232", "bgm8", "1-22"},  {"シンボル1156_232", "bgm", ""},
      {"シンボル1156_232", "trans", ""},     {"シンボル1165_246", "bgm", "1-17"},
      {"シンボル1165_246", "bgm12", "5-17"}, {"シンボル835_226", "textBox", "2-16"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frames(c.symbol, c.instance), c.frames) << c.symbol << " " << c.instance;
  }
  // The heroine's bust and the episode's boy's, with the text box, behind it and hidden until a page
  // shows them.
  for (const game::EpisodeRecord& r : book.records) {
    // From the set-up frame to the last before the end, the same frames as the text box: an
    // episode of 17 frames gives "2-16".
    const std::string span = "2-" + std::to_string(r.frameCount() - 1);
    EXPECT_EQ(frames(r.symbol, game::Bust::kHeroine, game::Bust::symbolOf(0)), span) << r.title();
    EXPECT_EQ(frames(r.symbol, game::Bust::kBoy, game::Bust::symbolOf(r.boy)), span) << r.title();
    // The box's depth is found in a pass of its own, so the comparison below does not depend on
    // whether the busts are placed before or after the box.
    int boxDepth = 0;
    for (const platform::Placement& p : assets.get(r.symbol).placements)
      boxDepth = p.name == "textBox" ? p.depth : boxDepth;
    for (const platform::Placement& p : assets.get(r.symbol).placements) {
      if (p.name != game::Bust::kHeroine && p.name != game::Bust::kBoy) continue;
      EXPECT_FALSE(p.visible) << r.title();
      // A lower depth is drawn first, so this is what keeps a bust from covering the text.
      EXPECT_LT(p.depth, boxDepth) << r.title();
    }
  }
  EXPECT_EQ(assets.get("シンボル1080_220").frames, 14);
  // The third argument picks the episode out of the router's placements. In both of these lines an
  // episode sits one frame after its number: "ep2" on frame 3 and "ep5" on frame 6. The first
  // router holds boy 1's presents, the second boy 4's level stories.
  EXPECT_EQ(frames("シンボル424_261_k1b", "episode", "シンボル1080_220"), "3");  // "ep2"
  EXPECT_EQ(frames("シンボル406_255_k4c", "episode", "シンボル1210_272"), "6");  // "ep5"
  for (const game::EpisodeRecord& r : book.records) {
    EXPECT_EQ(assets.get(r.symbol).frames, r.frameCount()) << r.title();
  }
}

// The generated symbols are the records' own: an asset file that still defines one is refused.
TEST(EpisodeRecords, AnEpisodeSymbolInTheAssetFilesIsRefused) {
  // The stale symbol must be in the library before the generator runs, since the refusal comes
  // from finding the name already taken. The file it names is not created; it serves to show that
  // the message points to where the old definition stands.
  platform::AssetLibrary assets = talkLibrary();
  platform::Symbol stale;
  stale.name = "シンボル956_227";
  stale.file = "data/assets/old.json";
  assets.add(stale);
  const EpisodeBook book = EpisodeBook::load(episodesDir());
  // Caught by hand rather than with EXPECT_THROW, because the wording is what is tested: it has to
  // tell which file to edit and which record now makes the symbol. An exception of another type is
  // not caught here and fails the test.
  try {
    game::generateEpisodeSymbols(assets, book, shippedPlaces(), shippedLabels(), "episodes.txt");
    ADD_FAILURE() << "accepted";
  } catch (const platform::AssetError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "data/assets/old.json: symbol シンボル956_227: is generated from episodes.txt (boy 1 LS2); remove it "
        "from the asset files");
  }
}

// One record line broken each way: the message names the file, the episode and the frame.
TEST(EpisodeRecords, TheLoaderRefusesALineThatBreaksTheNotation) {
  struct Case {
    const char* line;
    const char* fault;  // after "episodes.txt: "
  };
  // The frame in a message is where reading the map went wrong. Eleven codes for 3–14 are reported
  // at frame 3, where the run starts, but a bad code at its own place: "Q" is the seventh, so 3 +
  // 6 = frame 9. A transition is refused both after a tap-still and with no tap-still at all. The
  // last two lines fail before their episode is known, so they are named by line number instead.
  const Case cases[] = {
      {"1 LS3 シンボル1149_228 bgm: 2 set-up (B0) · 3–14 (P B P B B P B B P B P B) · 15 end (pflag 1 → "
       "\"cm\")",
       "boy 1 LS3: frame 2: the map goes on at frame 2 where frame 1 comes next"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2–3 (B0 P) · 4–14 (B P B B P B B P B P B) · 15 end (pflag 1 → "
       "\"cm\")",
       "boy 1 LS3: frame 2: frames 1 and 2 are the intro and the set-up frame"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–14 (P B P B B P B B P B P B)",
       "boy 1 LS3: frame 14: the map does not close with the end frame"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–6 (P B P B) · 7 tap · 8 (P) · 9 tap · 10–14 "
       "(B P B P B) "
       "· 15 end (pflag 1 → \"cm\")",
       "boy 1 LS3: frame 9: a second tap-still frame (an episode has at most one)"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–6 (P B P B) · 7 tap · 8 (P) · 9 trans · "
       "10–14 (B P B P "
       "B) · 15 end (pflag 1 → \"cm\")",
       "boy 1 LS3: frame 9: a transition frame comes before a tap-still frame of the same episode"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–6 (P B P B) · 7 trans · 8–14 (P B P B P B P) "
       "· 15 end "
       "(pflag 1 → \"cm\")",
       "boy 1 LS3: frame 7: a transition frame comes before a tap-still frame of the same episode"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–6 (P B P B) · 7 trans · 8 tap · 9–14 (B P B "
       "P B P) · 15 "
       "end (pflag 1 → \"cm\")",
       "boy 1 LS3: frame 8: a page must follow the tap-still or transition frame 7"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–13 (P B P B B P B B P B P) · 14 tap · 15 end "
       "(pflag 1 → "
       "\"cm\")",
       "boy 1 LS3: frame 15: a page must follow the tap-still or transition frame 14"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–14 (P B P B B P B B P B P) · 15 end (pflag 1 "
       "→ \"cm\")",
       "boy 1 LS3: frame 3: 11 speaker codes for 12 frames"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–14 (P B P B B P Q B P B P B) · 15 end (pflag "
       "1 → \"cm\")",
       "boy 1 LS3: frame 9: \"Q\" is no speaker code (N, P, B, B0, X, with m or not)"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–10 (P B P B B P B B) · 12–14 (B P B) · 15 "
       "end (pflag 1 → "
       "\"cm\")",
       "boy 1 LS3: frame 12: the map goes on at frame 12 where frame 11 comes next"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–14 (P B P B B P B B P B P B) · 15 end (pflag "
       "2 → \"cm\")",
       "boy 1 LS3: frame 15: \"end (pflag 2 → \"cm\")\" is no end of boy 1 (expected end (pflag 1 → \"cm\") "
       "or the "
       "first meeting's end)"},
      {"1 LS3 シンボル1149_228 bgm: 1 intro · 2 set-up (B0) · 3–14 (P B P B B P B B P B P B) · 15 end, first "
       "meeting "
       "(pflag 1; live → bflag, \"game\"; album → \"cm\")",
       "boy 1 LS3: frame 15: only level story 2 ends on the first meeting's end"},
      {"1 LS2 シンボル956_227 bgm: 1 intro · 2 set-up (P) · 3–8 (B0 P B0 B0 P B0) · 9 tap · 10–19 (B0 B0 B0 "
       "P B0 P B0 B0 "
       "P P) · 20 end (pflag 1 → \"cm\")",
       "boy 1 LS2: frame 20: level story 2 ends on the first meeting's end"},
      {"1 LS3 シンボル1149_228 bgm9: 1 intro · 2 set-up (B0) · 3–14 (P B P B B P B B P B P B) · 15 end "
       "(pflag 1 → \"cm\")",
       "boy 1 LS3: music: \"bgm9\" is no music player an episode can hold"},
      {"1 LS3 シンボル1149_228 bgm>bgm12@15: 1 intro · 2 set-up (B0) · 3–14 (P B P B B P B B P B P B) · 15 "
       "end (pflag 1 → "
       "\"cm\")",
       "boy 1 LS3: frame 15: the music changes on a page frame only"},
      {"5 LS3 シンボル1149_228 bgm: 1 intro", "line 7: boy \"5\": expected 1 to 4"},
      {"1 LS3 シンボル1149_228 bgm 1 intro", "line 7: expected BOY EPISODE CLASS MUSIC: MAP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      // The file name and the line number 7 are handed in, not read from anywhere; they come back
      // in the messages and have no other part in the test.
      EpisodeBook::parseLine(c.line, "episodes.txt", 7);
      ADD_FAILURE() << "accepted";
    } catch (const game::TextError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("episodes.txt: ") + c.fault);
    }
  }
}

// A data folder of its own: the shipped records and Boy1's pages, edited by each case.
class EpisodeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the folders apart, both between test programs
    // running at once and between the tests of this fixture.
    dir = fs::temp_directory_path() / ("episode_files_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // Held as text, so that each case edits a copy and the shipped files stay as they are.
    records = readFile(fs::path(episodesDir()) / "episodes.txt");
    pages = readFile(fs::path(episodesDir()) / "boy1.json");
  }
  void TearDown() override { fs::remove_all(dir); }
  // The loader's message for the two texts, or "" when they load.
  std::string error(const std::string& recordsText, const std::string& pagesText) {
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the loader opens it. Opening also empties the file, which lets one test call this
    // again with other texts.
    std::ofstream(dir / "episodes.txt") << recordsText;
    std::ofstream(dir / "boy1.json") << pagesText;
    try {
      // The book itself is dropped; only whether it loads, and with what message, matters here. An
      // exception other than TextError passes through and fails the test.
      EpisodeBook::load(dir.string());
    } catch (const game::TextError& e) {
      return e.what();
    }
    return "";
  }
  // The text with one piece replaced (it must occur).
  static std::string edit(std::string text, const std::string& from, const std::string& to) {
    // Replaces the first occurrence only. A piece that turns up more than once must therefore be
    // given with enough text around it to hit the right one first.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // The check above does not stop the test, and replace at npos would throw. A missing piece is
    // reported and the text goes back unchanged.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  // The loader is given the full folder, and its messages start with the full path of the file at
  // fault.
  std::string file(const char* name) const { return (dir / name).string(); }

  fs::path dir;
  std::string records, pages;
};

// The ground for the tests below: as the untouched texts load, a message there comes from the edit
// made. It also shows that the other boys may go without a pages file, since the folder holds boy
// 1's alone.
TEST_F(EpisodeFiles, TheShippedFilesLoadAsTheyStand) {
  EXPECT_EQ(error(records, pages), "");
}

TEST_F(EpisodeFiles, ARecordOffItsRouterOrMissingOrGivenTwiceIsRefused) {
  const std::string ls3 = "1 LS3 シンボル1149_228 bgm: ";
  const size_t at = records.find(ls3);
  ASSERT_NE(at, std::string::npos);
  // The + 1 takes the line's own newline along. Removing the line then leaves no blank one behind,
  // and appending it gives a complete line of its own, provided the records text ends with a
  // newline.
  const std::string line = records.substr(at, records.find('\n', at) - at + 1);
  const int lineNumber =
      static_cast<int>(std::count(records.begin(), records.begin() + static_cast<long>(at), '\n')) + 1;
  // The class put in belongs to level story 4, so it is a real episode symbol, just not the one
  // the router holds on this frame.
  EXPECT_EQ(error(edit(records, ls3, "1 LS3 シンボル1150_229 bgm: "), pages),
            file("episodes.txt") +
                ": boy 1 LS3: class シンボル1150_229: the router's frame ep3 holds シンボル1149_228");
  EXPECT_EQ(error(edit(records, line, ""), pages),
            file("episodes.txt") + ": boy 1 LS3: missing (router k1c frame ep3 holds シンボル1149_228)");
  // The message gives the line of the first record, not of the repeat at the end, so its number is
  // worked out above from the newlines before it.
  EXPECT_EQ(error(records + line, pages), file("episodes.txt") + ": boy 1 LS3: given twice (first on line " +
                                              std::to_string(lineNumber) + ")");
  // Boy 3 has five level stories, so the router has no frame for a sixth. The edit also leaves his
  // fifth without a record, yet the record that fits nowhere is the fault reported.
  EXPECT_EQ(error(edit(records, "3 LS5 シンボル1201_260", "3 LS6 シンボル1201_260"), pages),
            file("episodes.txt") + ": boy 3 LS6: no frame of the boy's router holds it");
}

TEST_F(EpisodeFiles, AWrittenBoysPagesMustHoldEveryPageAsItsMapSays) {
  // Must match the pages file to the letter, comma included. Taking it out, or putting an entry
  // after it, then leaves the rest valid JSON, and the loader gets as far as the check under test.
  const std::string page5 =
      R"("LS1.5": {"speaker": "B0", "line": "なあ、姉ちゃん。この店、ガラガラじゃん。"},)";
  struct Case {
    std::string pages;
    std::string fault;  // after the pages file's name
  } cases[] = {
      {edit(pages, page5 + "\n", ""), ": LS1.5: missing"},
      {edit(pages, R"("LS1.5": {"speaker": "B0")", R"("LS1.5": {"speaker": "B")"),
       ": LS1.5: speaker: is B, but the frame map of boy 1 LS1 says B0"},
      {edit(pages, "この店、ガラガラじゃん。", "{mname}の店、ガラガラじゃん。"),
       ": LS1.5: line: holds {mname}, but the frame map does not mark this page with m"},
      {edit(pages, "この店、ガラガラじゃん。", "{fname}の店"),
       ": LS1.5: line: holds the slot {fname}, which this page does not fill"},
      {edit(pages, page5, page5 + R"( "LS1.99": {"speaker": "N", "line": "余分"},)"),
       ": LS1.99: unknown entry (the file holds LS1.2, LS1.3"},
      {edit(pages, "ガラガラじゃん。\"}", "ガラガラじゃん。\", \"mood\": \"angry\"}"),
       ": LS1.5: mood: \"angry\" is not one of neutral, smile, shy, sad, surprised"},
      {edit(pages, R"("LS1.2": {"speaker": "N", )", R"("LS1.2": {"speaker": "N", "mood": "smile", )"),
       ": LS1.2: mood: narration shows no bust"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The records stay as shipped in these cases, so each fault lies in the pages and the message
    // has to start with the pages file.
    const std::string message = error(records, c.pages);
    // Compares the beginning only: rfind from position 0 finds a match there or nowhere. The
    // message for an unknown entry goes on to list what the file holds, which is not spelled out
    // in the case.
    EXPECT_EQ(message.rfind(file("boy1.json") + c.fault, 0), 0u) << message;
  }
  // A page the map marks with m must name her.
  EXPECT_EQ(error(edit(records, "3–16 (N P B0 P B0 B0", "3–16 (N P B0m P B0 B0"), pages),
            file("boy1.json") +
                ": LS1.5: line: the frame map marks this page with m, but no {mname} stands in its "
                "line or thought");
}

// Without his pages file a boy's episodes play with placeholders under the map's speakers.
TEST_F(EpisodeFiles, ABoyWithoutAPagesFileGetsPlaceholderPages) {
  // Writes the records and nothing else, so no boy has a pages file in this folder.
  std::ofstream(dir / "episodes.txt") << records;
  const EpisodeBook book = EpisodeBook::load(dir.string());
  const EpisodeRecord* r = book.find(1, Kind::LevelStory, 1);
  EXPECT_FALSE(r->written);
  // Frame 2 is narration, which has no speaker line, so the placeholder stands alone. The speakers
  // come from the map and survive without the pages file.
  EXPECT_EQ(r->page(2).compose({"花子", "", "航"}), "(未執筆)");
  EXPECT_EQ(r->page(5).compose({"花子", "", "航"}), "少年\n(未執筆)");
  // The label passed in does not appear: the map gives this page to the unknown speaker, who shows
  // as "？？" whoever the boy is.
  EXPECT_EQ(book.find(3, Kind::LevelStory, 1)->page(4).compose({"花子", "", "男の子3"}), "？？\n(未執筆)");
}

}  // namespace
