// The places table: its checks, and what the story screens take from it (backdrops, washes, title
// cards, the album's titles, the transition cards and the stills).
#include <gtest/gtest.h>

#include <string>

#include "game/Game.h"
#include "game/episodes/EpisodeBook.h"
#include "game/episodes/EpisodeSymbols.h"
#include "game/text/BoyLabels.h"
#include "game/text/PlaceBook.h"
#include "game/text/TextFile.h"

namespace {

using game::EpisodeBook;
using game::EpisodeRecord;
using game::PlaceBook;
using Kind = EpisodeRecord::Kind;

const std::string kPlaces = "place park day title/park.svg\nplace roof evening places/rooftop-sunset.svg\n";

// Gives the message of the TextError that parsing throws, or an empty string when the text is
// accepted. An exception of another type is not caught here and fails the calling test.
std::string refusal(const std::string& text) {
  try {
    // The text is parsed from memory; the file name serves as the prefix of the messages.
    PlaceBook::parse(text, "places.txt");
  } catch (const game::TextError& e) {
    return e.what();
  }
  return "";
}

// Each broken row is refused with the file, the row's entry and the field.
TEST(PlaceBook, ABrokenRowIsRefusedNamingItsEntry) {
  struct Case {
    const char* rows;
    const char* message;
  } cases[] = {
      {"episode 1 LS1 yard day - | 出会い", "places.txt: boy 1 LS1: place: \"yard\" is no place named above"},
      {"episode 1 LS1 roof day - | 出会い",
       "places.txt: boy 1 LS1: time: day: place roof is drawn at evening and shows at that time only"},
      {"episode 1 LS1 park noon - | 出会い",
       "places.txt: boy 1 LS1: time: \"noon\": expected day, evening or night"},
      {"episode 1 LS1 park day who | 出会い", "places.txt: boy 1 LS1: name: \"who\": expected name or -"},
      {"episode 1 LS1 park day - | ", "places.txt: boy 1 LS1: title: is empty"},
      {"episode 1 LS1 park day -",
       "places.txt: line 3: expected episode BOY EPISODE PLACE TIME NAME | TITLE [| PASSAGE]"},
      {"episode 1 LS1 park day - | a\nepisode 1 LS1 park day - | b",
       "places.txt: boy 1 LS1: given twice (first on line 3)"},
      {"talk 2 tk9 park day", "places.txt: line 3: topic: \"tk9\": expected tk1 to tk8"},
      {"talk 5 tk1 park day", "places.txt: line 3: boy: \"5\": expected 1 to 4"},
      {"place park day other.svg", "places.txt: place park: given twice (first on line 1)"},
      {"stage 1 LS1", "places.txt: line 3: \"stage\": expected place, episode or talk"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(kPlaces + c.rows + "\n"), c.message) << c.rows;
  // The accepted counterparts: the roof at its own evening, and the park at night although it is
  // drawn by day. Two rows are enough here because parsing alone doesn't ask for every episode and
  // talk; the checks in the next test do.
  EXPECT_EQ(refusal(kPlaces + "episode 1 LS7 roof evening name | 秘密の屋上\ntalk 1 tk1 park night\n"), "");
}

// Against the records: every episode and talk has its row, and a transition card is given exactly
// where the episode has a transition frame.
TEST(PlaceBook, EveryEpisodeAndTalkHasItsRowAndEveryTransitionItsCard) {
  const EpisodeBook book = EpisodeBook::load(std::string(KC_DATA_DIR) + "/episodes");
  const PlaceBook shipped = PlaceBook::load(std::string(KC_DATA_DIR) + "/places.txt");
  EXPECT_NO_THROW(game::checkEpisodePlaces(shipped, book));
  // Four boys with eight topics each make the 32 pairs that must have a row.
  std::vector<std::pair<int, int>> talks;
  for (int boy = 1; boy <= 4; ++boy)
    for (int topic = 1; topic <= 8; ++topic) talks.emplace_back(boy, topic);
  EXPECT_NO_THROW(shipped.checkTalks(talks));

  // An empty string means that the table matches the records. The check stops at its first fault,
  // so the calls below mend one fault at a time to bring up the next.
  auto message = [&](const PlaceBook& places) {
    try {
      game::checkEpisodePlaces(places, book);
    } catch (const game::TextError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  std::string rows = kPlaces;
  for (const EpisodeRecord& r : book.records) {
    // Three faults go into one table: this episode gets no row, boy 3 PE4 loses the passage its
    // transition needs, and boy 1 PE1 gets a passage without having a transition.
    if (r.title() == "boy 2 LS3") continue;
    rows += "episode " + std::to_string(r.boy) + " " + r.name() + " park day name | t";
    if (r.title() != "boy 3 PE4" && r.frameOf(game::EpisodeFrame::Transition) != 0) rows += " | しばらくして";
    if (r.title() == "boy 1 PE1") rows += " | しばらくして";
    rows += "\n";
  }
  EXPECT_EQ(message(PlaceBook::parse(rows, "places.txt")),
            "places.txt: boy 1 PE1: passage: given, but its frame map has no transition frame");
  // The search text must match the row built above exactly, because replace throws if find returns
  // npos. Both count in bytes, so the Japanese text needs no special care.
  const size_t at = rows.find("episode 1 PE1 park day name | t | しばらくして");
  rows.replace(at, std::string("episode 1 PE1 park day name | t | しばらくして").size(),
               "episode 1 PE1 park day name | t");
  EXPECT_EQ(message(PlaceBook::parse(rows, "places.txt")), "places.txt: boy 2 LS3: missing");
  // The row goes in at the end, out of its turn: episodes are looked up by boy and name, not by
  // row order.
  rows += "episode 2 LS3 park day name | t\n";
  EXPECT_EQ(message(PlaceBook::parse(rows, "places.txt")),
            "places.txt: boy 3 PE4: passage: missing: its frame map has a transition frame (6)");
}

// A place drawn at day shown at night: a wash of the night lies over every frame, behind all else.
TEST(PlaceBook, APlaceDrawnAtDayShownAtNightLiesUnderItsWash) {
  const EpisodeBook book = EpisodeBook::load(std::string(KC_DATA_DIR) + "/episodes");
  std::string rows = kPlaces;
  for (const EpisodeRecord& r : book.records) {
    // Only boy 1 LS1 is shown at another time than the park is drawn for, so it alone needs a
    // wash.
    rows += "episode " + std::to_string(r.boy) + " " + r.name() +
            (r.title() == "boy 1 LS1" ? " park night" : " park day");
    rows += " name | t";
    // A passage goes exactly where the record has a transition frame, as the table check demands.
    if (r.frameOf(game::EpisodeFrame::Transition) != 0) rows += " | しばらくして";
    rows += "\n";
  }
  game::Config config;
  config.dataDir = KC_DATA_DIR;
  platform::AssetLibrary library =
      platform::AssetLibrary::loadDir(std::string(KC_DATA_DIR) + "/assets", [&](platform::AssetLibrary& lib) {
        game::generateTalkSymbols(lib, config);
        game::generateEpisodeSymbols(lib, book, PlaceBook::parse(rows, "places.txt"),
                                     game::BoyLabels::load(std::string(KC_DATA_DIR) + "/text/boys.json"),
                                     "episodes.txt");
      });
  ASSERT_NO_THROW(library.check());
  // Finds the first placement of the night wash in a symbol, or null. The pointer leads into the
  // library, which has to outlive it.
  auto wash = [&](const std::string& symbol) -> const platform::Placement* {
    for (const platform::Placement& p : library.get(symbol).placements) {
      if (p.symbol == game::storyWashSymbol(game::TimeOfDay::Night)) return &p;
    }
    return nullptr;
  };
  const platform::Placement* night = wash("シンボル835_226");  // boy 1 LS1
  ASSERT_NE(night, nullptr);
  EXPECT_EQ(night->frames.toString(), "1-17");
  // A lower depth lies further back. The loop also meets the wash itself, hence "greater or
  // equal".
  for (const platform::Placement& p : library.get("シンボル835_226").placements)
    EXPECT_GE(p.depth, night->depth);
  // The top byte of the fill is its opacity; at zero the wash would be placed but invisible.
  EXPECT_GT(library.get(game::storyWashSymbol(game::TimeOfDay::Night)).look.fill >> 24, 0u);
  EXPECT_EQ(wash("シンボル956_227"), nullptr);  // boy 1 LS2, by day
}

// The shipped game: the screens take their places, titles and cards from the table.
TEST(PlaceBook, TheStoryScreensShowTheirPlacesTitlesAndCards) {
  game::Config config;
  config.dataDir = KC_DATA_DIR;
  const platform::AssetLibrary library = platform::AssetLibrary::loadDir(
      std::string(KC_DATA_DIR) + "/assets",
      [&](platform::AssetLibrary& lib) { game::generateGameSymbols(lib, config); });
  ASSERT_NO_THROW(library.check());
  const EpisodeBook book = EpisodeBook::load(std::string(KC_DATA_DIR) + "/episodes");
  // Records and table are loaded again beside the library, so the generated symbols are compared
  // with their sources.
  const PlaceBook places = PlaceBook::load(std::string(KC_DATA_DIR) + "/places.txt");
  // Finds the symbol placed on the given frame whose name starts with the prefix, or null. The
  // rest of the name varies by episode, as in "ストーリー_題_boy1-LS3".
  auto placed = [&](const std::string& symbol, const std::string& prefix,
                    int frame) -> const platform::Symbol* {
    for (const platform::Placement& p : library.get(symbol).placements) {
      if (p.symbol.rfind(prefix, 0) == 0 && p.frames.contains(frame)) return &library.get(p.symbol);
    }
    return nullptr;
  };
  for (const EpisodeRecord& r : book.records) {
    // Relies on each record having its row, since the result is dereferenced at once.
    const game::EpisodeStage& stage = *places.episode(r.boy, r.kind, r.number);
    const platform::Symbol& s = library.get(r.symbol);
    // Frame 1 belongs to the title card, so the backdrop is read on frame 2.
    EXPECT_EQ(s.lookAt(2).picture, stage.setting.place.picture) << r.title();
    // Compared as an equivalence, so a needless evening wash fails just as a missing one does.
    EXPECT_EQ(placed(r.symbol, "ストーリー_夕方", 2) != nullptr,
              stage.setting.time == game::TimeOfDay::Evening && stage.setting.washed())
        << r.title();
    // The card: the title on its plate, the boy's label above it once he has given his name.
    const platform::Symbol* card = placed(r.symbol, "ストーリー_題_", 1);
    ASSERT_NE(card, nullptr) << r.title();
    // Searched rather than compared whole, because a caption can carry a chapter line above the
    // title, as boy 1 LS2 does below.
    EXPECT_NE(card->look.caption.find(stage.title), std::string::npos) << r.title();
    // The title is on the card alone; a caption on the frame too would show it twice.
    EXPECT_EQ(s.lookAt(1).caption, "") << r.title();
    EXPECT_EQ(card->placements.size(), stage.named ? 1u : 0u) << r.title();
    // The transition: a colour fades in and out around its card.
    if (const int trans = r.frameOf(game::EpisodeFrame::Transition)) {
      // The frames below count from the passage's own start, not the episode's.
      const platform::Symbol* passage = placed(r.symbol, "ストーリー_転換_", trans);
      ASSERT_NE(passage, nullptr) << r.title();
      EXPECT_EQ(passage->frames, 30);
      // Opacity stays under 0x40 of 0xFF, about a quarter, at both ends and is full on frame 15.
      EXPECT_LT(passage->lookAt(1).fill >> 24, 0x40u);
      EXPECT_EQ(passage->lookAt(15).fill >> 24, 0xFFu);
      ASSERT_EQ(passage->placements.size(), 1u) << r.title();
      // Of the 30 frames the card leaves out 1 to 7 and 24 to 30, seven at each end, so it shows
      // around the opaque middle.
      EXPECT_EQ(passage->placements[0].frames.toString(), "8-23") << r.title();
      EXPECT_EQ(library.get(passage->placements[0].symbol).look.caption, stage.passage) << r.title();
      EXPECT_LT(passage->lookAt(30).fill >> 24, 0x40u);
    }
  }
  // Named only once the story knows the name; the label is the boys' own.
  const platform::Symbol* ribbon =
      &library.get(library.get("ストーリー_題_boy1-LS3").placements.at(0).symbol);
  EXPECT_EQ(ribbon->look.caption, "航");
  // A story episode has its chapter line above the title, while the PE1 card below has the title
  // alone.
  EXPECT_EQ(library.get("ストーリー_題_boy1-LS2").look.caption, "第2話\n出会い（後編）");
  EXPECT_EQ(library.get("ストーリー_題_boy1-PE1").look.caption, "手作りサンドイッチ");
  // The album's entries read the same titles.
  EXPECT_EQ(library.get("アルバム_ストーリー_1_3").look.caption, "第3話\xE3\x80\x80ひとりの散歩");
  EXPECT_EQ(library.get("アルバム_プレゼント_4_5").look.caption, "季節のパフェ");
  // The places the scenes are set in.
  EXPECT_EQ(library.get("シンボル1156_232").look.picture, "places/rooftop-sunset.svg");  // Boy1 LS7
  EXPECT_EQ(library.get("シンボル1165_246").look.picture, "places/hall.svg");            // Boy2 LS6
  EXPECT_EQ(library.get("シンボル1106_266").look.picture, "places/cafe.svg");            // Boy4 PE5
  EXPECT_EQ(library.get("シンボル930_181").look.picture, "places/truck-rain.svg");       // Boy2 tk5
}

}  // namespace
