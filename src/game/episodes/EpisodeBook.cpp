// Reading the episode records: the frame-map notation, its rules, the placement of each record on its
// boy's router, and the pages of every written episode checked against the map's speaker codes.
#include "game/episodes/EpisodeBook.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/boys/EpisodeRouter.h"
#include "game/shell/MusicPlayer.h"
#include "game/text/Split.h"
#include "game/text/TextFile.h"
#include "platform/DataFile.h"

namespace game {

namespace {

// The separator includes its two spaces, so a middle dot without them does not split the map.
// These marks are spelled as UTF-8 bytes and span more than one char, so code that steps past one
// must add its size, not 1.
constexpr std::string_view kSeparator = " \xC2\xB7 ";  // " · "
constexpr std::string_view kDash = "\xE2\x80\x93";     // "–"
constexpr std::string_view kArrow = "\xE2\x86\x92";    // "→"

// Faults of one record line: every message names the file and the episode (or the line, until the
// episode is known).
class LineReader {
 public:
  // path_ is a reference, so the path string must outlive the reader; both users build the reader
  // as a local beside their own path parameter.
  LineReader(const std::string& path, int line) : path_(path), entry_("line " + std::to_string(line)) {}

  // Needs the record's boy, kind and number already set, because the title is built from them and
  // copied here.
  void named(const EpisodeRecord& record) { entry_ = record.title(); }

  // Callers go on without a return after a failed check and rely on this never coming back.
  [[noreturn]] void fail(const std::string& what) const {
    throw TextError(TextFile::message(path_, entry_, "", what));
  }
  [[noreturn]] void failAt(int frame, const std::string& what) const {
    throw TextError(TextFile::message(path_, entry_, "frame " + std::to_string(frame), what));
  }

 private:
  const std::string& path_;
  std::string entry_;
};

// A whole number of decimal digits (no sign), or -1.
int number(std::string_view text) {
  // Four digits at most keeps the sum at 9999 or below, so it can't overflow. Empty text is
  // refused here because the loop would otherwise give 0. Leading zeros pass: "03" reads as 3.
  if (text.empty() || text.size() > 4) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// substr clamps the length, so a text shorter than the prefix compares unequal instead of
// throwing.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The speaker of a code of the notation ("B0m" → the plain boy); false when it is none.
bool speakerOf(std::string_view code, Speaker& speaker, bool& mark) {
  // A lone "m" is not taken as a suffix, since stripping it would leave an empty code.
  mark = code.size() > 1 && code.back() == 'm';
  if (mark) code.remove_suffix(1);
  return speakerOfCode(code, speaker);
}

// The looping music players an episode may hold, by instance name.
bool isEpisodeMusic(std::string_view name) {
  for (const MusicPlayer::Member& m : MusicPlayer::members()) {
    if (m.instance == name && !m.rush) return true;
  }
  return false;
}

// The router of a boy's episodes of a kind, or nullptr.
const EpisodeRouter::Member* routerOf(int boy, EpisodeRecord::Kind kind) {
  // The records and the routers each have their own kind enum, so the kind is translated before
  // the lookup.
  const auto wanted = kind == EpisodeRecord::Kind::LevelStory ? EpisodeRouter::Kind::LevelStory
                                                              : EpisodeRouter::Kind::Present;
  for (const EpisodeRouter::Member& m : EpisodeRouter::members()) {
    if (m.boy == boy && m.kind == wanted) return &m;
  }
  return nullptr;
}

// The page shown for a frame whose text is not written yet: the speaker as the map gives it, the
// placeholder as its line.
PageRecord unwrittenPage(Speaker speaker) {
  PageRecord page;
  page.speaker = speaker;
  if (speaker == Speaker::Other) page.label = EpisodeBook::kUnwrittenLabel;
  page.line = SlotText::parse(EpisodeBook::kUnwritten);
  page.brackets = false;
  return page;
}

// The header's music: "NAME" or "FIRST>SECOND@K".
void readMusic(std::string_view text, EpisodeRecord& record, const LineReader& reader) {
  // "a>b@7" gives music "a", laterMusic "b" and switchFrame 7. The '@' is searched only from the
  // '>' on; without a '>' the whole text is one player name.
  const size_t gt = text.find('>');
  if (gt == std::string_view::npos) {
    record.music = std::string(text);
  } else {
    const size_t at = text.find('@', gt);
    if (at == std::string_view::npos)
      reader.fail("music \"" + std::string(text) + "\": expected FIRST>SECOND@FRAME");
    record.music = std::string(text.substr(0, gt));
    record.laterMusic = std::string(text.substr(gt + 1, at - gt - 1));
    record.switchFrame = number(text.substr(at + 1));
    // Refuses both -1 for bad digits and a written 0, which the record keeps for "no switch". The
    // upper bound has to wait until the map is read, so parseLine checks it.
    if (record.switchFrame < 1) reader.fail("music \"" + std::string(text) + "\": the frame is not a number");
    if (record.laterMusic == record.music)
      reader.fail("music: \"" + record.music + "\" cannot follow itself");
  }
  for (const std::string* name : {&record.music, &record.laterMusic}) {
    if (name == &record.laterMusic && name->empty()) continue;
    if (!isEpisodeMusic(*name))
      reader.fail("music: \"" + *name + "\" is no music player an episode can hold");
  }
}

// Reads the frame map into the record's frames and codes, checking the notation's rules.
void readMap(std::string_view map, EpisodeRecord& record, const LineReader& reader) {
  // Between items, frames and codes both hold next - 1 entries. For "1 intro · 2 set-up (P) · 3–8
  // (…)" next runs 1, 2, 3, 9. Each branch below must append the same number of entries to both
  // lists, or codes would be matched to the wrong frames.
  int next = 1;  // the frame the next item must start at
  bool ended = false;
  for (std::string_view item : split(map, kSeparator)) {
    if (ended) reader.failAt(next, "comes after the end frame");
    // Only the first space divides the item, so the body keeps its own: "2 set-up (P)" becomes "2"
    // and "set-up (P)".
    const size_t space = item.find(' ');
    if (space == std::string_view::npos)
      reader.failAt(next, "\"" + std::string(item) + "\" is no item of a frame map");
    const std::string_view range = item.substr(0, space);
    std::string_view body = item.substr(space + 1);
    int first = 0, last = 0;
    // Only the en dash makes a range. "3-8" with a plain hyphen goes to number() whole, gives -1
    // and is refused below.
    if (const size_t dash = range.find(kDash); dash != std::string_view::npos) {
      first = number(range.substr(0, dash));
      last = number(range.substr(dash + kDash.size()));
    } else {
      first = last = number(range);
    }
    // One test covers a bad start, a bad end and a reversed range: a bad end is -1, which is less
    // than any valid first.
    if (first < 1 || last < first)
      reader.failAt(next, "\"" + std::string(range) + "\" is no frame or range of frames");
    // Catches gaps and overlaps alike: after "3–8" the next item must start at 9, so both 8 and 10
    // fail.
    if (first != next)
      reader.failAt(first, "the map goes on at frame " + std::to_string(first) + " where frame " +
                               std::to_string(next) + " comes next");
    next = last + 1;
    // Captures first and last by reference, so it judges the current item's range.
    auto single = [&](const char* what) {
      if (first != last) reader.failAt(first, std::string(what) + " is one frame, not a range");
    };
    auto pages = [&](std::string_view codes) {
      const std::vector<std::string_view> list = split(codes, " ");
      // A range needs one code a frame: "3–8" takes exactly six.
      if (static_cast<int>(list.size()) != last - first + 1)
        reader.failAt(first, std::to_string(list.size()) + " speaker codes for " +
                                 std::to_string(last - first + 1) + " frames");
      for (size_t i = 0; i < list.size(); ++i) {
        Speaker speaker;
        bool mark = false;
        if (!speakerOf(list[i], speaker, mark))
          reader.failAt(
              first + static_cast<int>(i),
              "\"" + std::string(list[i]) + "\" is no speaker code (N, P, B, B0, X, with m or not)");
        // The code is stored as written, with its m, because parse decodes it again to compare
        // both speaker and mark with the page.
        record.codes.push_back(std::string(list[i]));
      }
    };
    if (body == "intro") {
      single("the intro");
      if (first != 1) reader.failAt(first, "the intro is frame 1 only");
      record.frames.push_back(EpisodeFrame::Intro);
      // An empty code keeps the two lists in step and tells parse that this frame has no page.
      record.codes.emplace_back();
    } else if (startsWith(body, "set-up (") && body.back() == ')') {
      single("the set-up frame");
      if (first != 2) reader.failAt(first, "the set-up frame is frame 2 only");
      record.frames.push_back(EpisodeFrame::SetUp);
      // "set-up (" is 8 characters and the closing bracket one more: "set-up (P)" has 10, so
      // substr(8, 1) leaves "P". The test above guarantees at least 9, so the subtraction can't
      // wrap.
      pages(body.substr(8, body.size() - 9));
    } else if (startsWith(body, "(") && body.back() == ')') {
      if (first < 3) reader.failAt(first, "frames 1 and 2 are the intro and the set-up frame");
      record.frames.insert(record.frames.end(), static_cast<size_t>(last - first + 1), EpisodeFrame::Page);
      pages(body.substr(1, body.size() - 2));
    } else if (body == "tap" || body == "trans") {
      const EpisodeFrame kind = body == "tap" ? EpisodeFrame::TapStill : EpisodeFrame::Transition;
      single(body == "tap" ? "a tap-still frame" : "a transition frame");
      if (first < 3) reader.failAt(first, "frames 1 and 2 are the intro and the set-up frame");
      // Asked before the frame is appended; afterwards frameOf would find the new frame itself.
      if (record.frameOf(kind) != 0)
        reader.failAt(first, std::string("a second ") + (body == "tap" ? "tap-still" : "transition") +
                                 " frame (an episode has at most one)");
      record.frames.push_back(kind);
      record.codes.emplace_back();
    } else if (startsWith(body, "end")) {
      single("the end");
      // The end text must match one of two forms character for character, with the record's own
      // boy number in it, so record.boy has to be set before the map is read. For boy 1 the plain
      // form is: end (pflag 1 → "cm").
      const std::string d = std::to_string(record.boy);
      const std::string plain = "end (pflag " + d + " " + std::string(kArrow) + " \"cm\")";
      const std::string meeting = "end, first meeting (pflag " + d + "; live " + std::string(kArrow) +
                                  " bflag, \"game\"; album " + std::string(kArrow) + " \"cm\")";
      if (body == meeting) {
        record.firstMeeting = true;
      } else if (body != plain) {
        reader.failAt(first, "\"" + std::string(body) + "\" is no end of boy " + d + " (expected " + plain +
                                 " or the first meeting's end)");
      }
      record.frames.push_back(EpisodeFrame::End);
      record.codes.emplace_back();
      ended = true;
    } else {
      reader.failAt(first, "\"" + std::string(body) + "\" is no item of a frame map");
    }
    // The other kinds have already checked their frame numbers, so these two tests are what stops
    // an end item at frame 1 or 2.
    if (record.frames.size() == 1 && record.frames[0] != EpisodeFrame::Intro)
      reader.failAt(1, "frame 1 must be the intro");
    if (record.frames.size() >= 2 && record.frames[1] != EpisodeFrame::SetUp)
      reader.failAt(2, "frame 2 must be the set-up frame");
  }
  // Past this point the map has at least an intro, a set-up frame and an end, so the frame(count -
  // 1) lookups below stay in range.
  if (!ended) reader.failAt(next - 1, "the map does not close with the end frame");
  const int count = record.frameCount();
  // The scene hides the text box on these two kinds, and its page frame shows it again by looking
  // one frame back. Without a page directly after, the box would stay hidden. The loop stops
  // before the last frame so that k + 1 exists.
  for (int k = 3; k < count; ++k) {
    const EpisodeFrame kind = record.frame(k);
    if ((kind == EpisodeFrame::TapStill || kind == EpisodeFrame::Transition) &&
        record.frame(k + 1) != EpisodeFrame::Page)
      reader.failAt(k + 1, "a page must follow the tap-still or transition frame " + std::to_string(k));
  }
  // The set-up frame counts as a page here, so the shortest map that passes is intro, set-up, end.
  if (record.frame(count - 1) != EpisodeFrame::Page && record.frame(count - 1) != EpisodeFrame::SetUp)
    reader.failAt(count - 1, "the frame before the end must be a page");
  // A transition at 9 with a tap-still at 12 passes; the reverse order, or a transition alone,
  // fails. A tap-still alone is fine.
  const int trans = record.frameOf(EpisodeFrame::Transition);
  const int tap = record.frameOf(EpisodeFrame::TapStill);
  if (trans != 0 && (tap == 0 || tap < trans))
    reader.failAt(trans, "a transition frame comes before a tap-still frame of the same episode");
}

}  // namespace

// Also the first half of a page's key in the boy's file: frame 3 of "LS2" is looked up as "LS2.3",
// so changing this form breaks the lookup of every written page.
std::string EpisodeRecord::name() const {
  return (kind == Kind::LevelStory ? "LS" : "PE") + std::to_string(number);
}

std::string EpisodeRecord::title() const {
  return "boy " + std::to_string(boy) + " " + name();
}

// Gives the first frame of the kind, counted from 1, which leaves 0 free to mean none.
int EpisodeRecord::frameOf(EpisodeFrame kind) const {
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i] == kind) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The set-up frame counts because it shows the first page: "1 intro · 2 set-up (P) · 3–5 (B0 P B)
// · 6 end …" gives 4.
int EpisodeRecord::pageCount() const {
  return static_cast<int>(std::count_if(frames.begin(), frames.end(), [](EpisodeFrame f) {
    return f == EpisodeFrame::SetUp || f == EpisodeFrame::Page;
  }));
}

// The pointer leads into records and is valid only until that vector grows or is moved from.
const EpisodeRecord* EpisodeBook::find(int boy, EpisodeRecord::Kind kind, int number) const {
  for (const EpisodeRecord& r : records) {
    if (r.boy == boy && r.kind == kind && r.number == number) return &r;
  }
  return nullptr;
}

// Works in a fixed order: boy, kind and number first, since messages and the end's text depend on
// them, then music, then the map, and last the rules that need the finished frame list.
EpisodeRecord EpisodeBook::parseLine(std::string_view line, const std::string& path, int lineNumber) {
  LineReader reader(path, lineNumber);
  const size_t colon = line.find(": ");
  if (colon == std::string_view::npos) reader.fail("expected BOY EPISODE CLASS MUSIC: MAP");
  const std::vector<std::string_view> head = split(line.substr(0, colon), " ");
  if (head.size() != 4) reader.fail("expected BOY EPISODE CLASS MUSIC before the \":\"");
  EpisodeRecord record;
  record.line = lineNumber;
  record.boy = number(head[0]);
  if (record.boy < 1 || record.boy > 4) reader.fail("boy \"" + std::string(head[0]) + "\": expected 1 to 4");
  const std::string_view episode = head[1];
  if (startsWith(episode, "LS")) {
    record.kind = EpisodeRecord::Kind::LevelStory;
  } else if (startsWith(episode, "PE")) {
    record.kind = EpisodeRecord::Kind::Present;
  } else {
    reader.fail("episode \"" + std::string(episode) + "\": expected LS or PE and its number");
  }
  // Both prefixes are two characters long. "LS2" gives 2, while "LS" alone gives -1 and "LS0"
  // gives 0, both refused below.
  record.number = number(episode.substr(2));
  if (record.number < 1)
    reader.fail("episode \"" + std::string(episode) + "\": expected LS or PE and its number");
  record.symbol = std::string(head[2]);
  reader.named(record);
  readMusic(head[3], record, reader);
  readMap(line.substr(colon + 2), record, reader);
  // Compared for equality, so it fails both ways: level story 2 with a plain end, and any other
  // episode with the first meeting's end. The scene chooses its way out by this flag.
  const bool secondHalf = record.kind == EpisodeRecord::Kind::LevelStory && record.number == 2;
  if (record.firstMeeting != secondHalf)
    reader.failAt(record.frameCount(), secondHalf ? "level story 2 ends on the first meeting's end"
                                                  : "only level story 2 ends on the first meeting's end");
  // The range test must come first, because frame() throws std::out_of_range past the end. The
  // set-up frame is not a Page, so the earliest switch is frame 3; only the scene's page script
  // performs the switch.
  if (record.switchFrame != 0 &&
      (record.switchFrame >= record.frameCount() || record.frame(record.switchFrame) != EpisodeFrame::Page))
    reader.failAt(record.switchFrame, "the music changes on a page frame only");
  // Gives pages the same index as frames and codes, k - 1 for frame k; frames without a page keep
  // a default one.
  record.pages.resize(record.frames.size());
  return record;
}

EpisodeBook EpisodeBook::load(const std::string& dir) {
  const std::string path = dir + "/episodes.txt";
  std::string fault;
  const std::optional<std::string> text =
      platform::readDataFile(path, platform::dataFolderOf(path), platform::kMaxDataFileBytes, fault);
  if (!text) throw TextError(TextFile::message(path, "", "", fault));
  return parse(*text, path, dir);
}

// Runs in three steps: each record is checked against its router, then each router place is
// checked for a record, then the pages are filled in. The first fault throws, so a caller never
// gets a partly checked book.
EpisodeBook EpisodeBook::parse(std::string_view text, const std::string& path, const std::string& dir) {
  EpisodeBook book;
  int lineNumber = 0;
  for (std::string_view line : split(text, "\n")) {
    // Counted before blank and comment lines are skipped, so the numbers in messages match the
    // file.
    ++lineNumber;
    // With CRLF line ends the '\r' would otherwise stay on the end item and keep it from matching
    // its exact text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    EpisodeRecord record = parseLine(line, path, lineNumber);
    LineReader reader(path, lineNumber);
    reader.named(record);
    // Looked up before the record is added, so a hit is an earlier line and never the record
    // itself.
    if (book.find(record.boy, record.kind, record.number) != nullptr)
      reader.fail("given twice (first on line " +
                  std::to_string(book.find(record.boy, record.kind, record.number)->line) + ")");
    const EpisodeRouter::Member* router = routerOf(record.boy, record.kind);
    // The number is at least 1 after parseLine, so with this upper bound the index number - 1
    // below is valid.
    if (router == nullptr || record.number > static_cast<int>(router->episodes.size()))
      reader.fail("no frame of the boy's router holds it");
    // The scene is bound to the record's symbol while the router places its own, so the two names
    // must agree for the episode to run where the router holds it.
    const std::string& placed = router->episodes[static_cast<size_t>(record.number - 1)].symbol;
    if (placed != record.symbol)
      reader.fail("class " + record.symbol + ": the router's frame " +
                  EpisodeRouter::episodeLabel(record.number) + " holds " + placed);
    book.records.push_back(std::move(record));
  }
  // Every frame of every router holds an episode.
  for (const EpisodeRouter::Member& m : EpisodeRouter::members()) {
    const auto kind = m.kind == EpisodeRouter::Kind::LevelStory ? EpisodeRecord::Kind::LevelStory
                                                                : EpisodeRecord::Kind::Present;
    for (size_t k = 1; k <= m.episodes.size(); ++k) {
      // Filled only as far as title() needs, to name the missing episode in the message.
      EpisodeRecord wanted;
      wanted.boy = m.boy;
      wanted.kind = kind;
      wanted.number = static_cast<int>(k);
      if (book.find(m.boy, kind, wanted.number) == nullptr)
        throw TextError(TextFile::message(path, wanted.title(), "",
                                          "missing (router " + m.label + " frame " +
                                              EpisodeRouter::episodeLabel(wanted.number) + " holds " +
                                              m.episodes[k - 1].symbol + ")"));
    }
  }

  // The pages: a boy's file holds every page of his episodes, each as its map's code says.
  for (int boy = 1; boy <= 4; ++boy) {
    const std::string pagesPath = dir + "/boy" + std::to_string(boy) + ".json";
    // Decided for each boy separately, so one boy's pages can be written while another's are still
    // placeholders. An empty dir is tested first, as the path would otherwise point at the root
    // folder.
    const bool written = !dir.empty() && std::filesystem::exists(pagesPath);
    // Collects the keys this boy's file is loaded against, one for each frame with a code, such as
    // "LS2.3".
    std::vector<TextEntry> entries;
    for (const EpisodeRecord& r : book.records) {
      if (r.boy != boy) continue;
      for (int k = 1; k <= r.frameCount(); ++k) {
        if (!r.codes[static_cast<size_t>(k - 1)].empty())
          entries.push_back(
              {.key = r.name() + "." + std::to_string(k), .slots = {NameSlot::GivenName}, .moods = true});
      }
    }
    TextFile file;
    if (written) file = TextFile::load(pagesPath, entries);
    for (EpisodeRecord& r : book.records) {
      if (r.boy != boy) continue;
      r.written = written;
      for (int k = 1; k <= r.frameCount(); ++k) {
        const std::string& code = r.codes[static_cast<size_t>(k - 1)];
        if (code.empty()) continue;
        Speaker speaker;
        bool mark = false;
        // The result can be ignored: readMap has already refused any code that speakerOf doesn't
        // know.
        speakerOf(code, speaker, mark);
        PageRecord& page = r.pages[static_cast<size_t>(k - 1)];
        // A placeholder still takes its speaker from the map, and the checks below are skipped
        // because its text was not written for them.
        if (!written) {
          page = unwrittenPage(speaker);
          continue;
        }
        const std::string key = r.name() + "." + std::to_string(k);
        page = file.page(key);
        if (page.speaker != speaker)
          throw TextError(TextFile::message(pagesPath, key, "speaker",
                                            std::string("is ") + speakerCode(page.speaker) +
                                                ", but the frame map of " + r.title() + " says " + code));
        // Must agree both ways: a page coded "B0m" has to name the heroine, and one coded "B0"
        // must not.
        if (page.namesHeroine() != mark)
          throw TextError(TextFile::message(
              pagesPath, key, "line",
              mark ? "the frame map marks this page with m, but no {mname} stands in its line or thought"
                   : "holds {mname}, but the frame map does not mark this page with m"));
      }
    }
  }
  return book;
}

}  // namespace game
