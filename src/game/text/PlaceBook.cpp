// Reading the table of places, settings and titles of the story scenes.
#include "game/text/PlaceBook.h"

#include <fstream>
#include <sstream>

#include "game/text/Split.h"
#include "game/text/TextFile.h"

namespace game {

namespace {

// The spaces belong to the separator, so a "|" without a space on both sides stays part of the
// title or passage.
constexpr std::string_view kBar = " | ";

// Dropping the empty parts lets a row be aligned with several spaces. The views point into the
// given text and must not outlive it.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view w : split(text, " ")) {
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

// Returns -1 for anything but one or two digits, so signs, "" and "123" are refused and the value
// cannot overflow. "07" gives 7 and "0" gives 0, so callers test the lower bound themselves.
int smallNumber(std::string_view text) {
  if (text.empty() || text.size() > 2) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Leaves time unchanged when the word is none of the three.
bool timeOf(std::string_view word, TimeOfDay& time) {
  if (word == "day")
    time = TimeOfDay::Day;
  else if (word == "evening")
    time = TimeOfDay::Evening;
  else if (word == "night")
    time = TimeOfDay::Night;
  else
    return false;
  return true;
}

const char* timeName(TimeOfDay time) {
  switch (time) {
    case TimeOfDay::Day:
      return "day";
    case TimeOfDay::Evening:
      return "evening";
    case TimeOfDay::Night:
      return "night";
  }
  return "day";
}

}  // namespace

// The file is opened in binary, so the carriage returns of Windows line ends reach parse(), which
// strips them.
PlaceBook PlaceBook::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TextError(TextFile::message(path, "", "", "cannot read the file"));
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), path);
}

// Each row is checked in full before it is added, and the first fault throws, so a book is
// returned only when all its rows passed.
PlaceBook PlaceBook::parse(std::string_view text, const std::string& path) {
  PlaceBook book;
  book.path_ = path;
  int lineNumber = 0;
  for (std::string_view line : split(text, "\n")) {
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Messages name the row by its line until its own name is known; fail captures entry by
    // reference and so uses whichever is current.
    std::string entry = "line " + std::to_string(lineNumber);
    // This always throws, and the code after each call relies on that: the columns and words
    // indexed below exist only because a wrong count ended here.
    auto fail = [&](const std::string& field, const std::string& what) {
      throw TextError(TextFile::message(path, entry, field, what));
    };
    const std::vector<std::string_view> columns = split(line, kBar);
    const std::vector<std::string_view> head = words(columns[0]);
    // A line of spaces alone is not empty, so it passes the skip above and is refused here.
    if (head.empty()) fail("", "expected place, episode or talk");
    // Looks only among the places read so far, so a place row must stand above the rows that use
    // it. Names are unique by the check on place rows, so there is at most one match.
    auto setting = [&](std::string_view placeWord, std::string_view timeWord) {
      Setting s;
      const PlaceRecord* found = nullptr;
      for (const PlaceRecord& p : book.places_) {
        if (p.name == placeWord) found = &p;
      }
      if (found == nullptr) fail("place", "\"" + std::string(placeWord) + "\" is no place named above");
      // The record is copied into the setting, so later growth of the places list cannot leave it
      // dangling.
      s.place = *found;
      if (!timeOf(timeWord, s.time))
        fail("time", "\"" + std::string(timeWord) + "\": expected day, evening or night");
      // A place drawn at day passes with any time. One drawn at evening passes with evening and
      // fails with day or night.
      if (found->drawn != TimeOfDay::Day && found->drawn != s.time)
        fail("time", std::string(timeName(s.time)) + ": place " + found->name + " is drawn at " +
                         timeName(found->drawn) + " and shows at that time only");
      return s;
    };

    if (head[0] == "place") {
      if (head.size() != 4 || columns.size() != 1) fail("", "expected place NAME TIME PICTURE");
      PlaceRecord p;
      p.name = std::string(head[1]);
      entry = "place " + p.name;
      if (!timeOf(head[2], p.drawn))
        fail("time", "\"" + std::string(head[2]) + "\": expected day, evening or night");
      p.picture = std::string(head[3]);
      // The length of 5 asks for at least one character before ".svg" and keeps the subtraction
      // from wrapping on short names. The comparison is case-sensitive, so ".SVG" is refused.
      if (p.picture.size() < 5 || p.picture.substr(p.picture.size() - 4) != ".svg")
        fail("picture", "\"" + p.picture + "\" is no SVG file");
      p.line = lineNumber;
      for (const PlaceRecord& other : book.places_) {
        if (other.name == p.name) fail("", "given twice (first on line " + std::to_string(other.line) + ")");
      }
      book.places_.push_back(std::move(p));
    } else if (head[0] == "episode") {
      if (head.size() != 6 || (columns.size() != 2 && columns.size() != 3))
        fail("", "expected episode BOY EPISODE PLACE TIME NAME | TITLE [| PASSAGE]");
      EpisodeStage e;
      e.line = lineNumber;
      e.boy = smallNumber(head[1]);
      if (e.boy < 1 || e.boy > 4) fail("boy", "\"" + std::string(head[1]) + "\": expected 1 to 4");
      // "LS2" splits into the kind and the number 2. A bare "LS" leaves an empty rest, which
      // smallNumber() turns into -1 and the test below refuses.
      const std::string_view ep = head[2];
      if (ep.substr(0, 2) == "LS") {
        e.kind = EpisodeKind::LevelStory;
      } else if (ep.substr(0, 2) == "PE") {
        e.kind = EpisodeKind::Present;
      } else {
        fail("episode", "\"" + std::string(ep) + "\": expected LS or PE and its number");
      }
      e.number = smallNumber(ep.substr(2));
      if (e.number < 1) fail("episode", "\"" + std::string(ep) + "\": expected LS or PE and its number");
      // The row's name is built from boy, kind and number, so it can be set only after all three
      // have been checked.
      entry = entryOf(e);
      // The kind is part of the key: LS2 and PE2 of one boy may both exist.
      if (const EpisodeStage* other = book.episode(e.boy, e.kind, e.number))
        fail("", "given twice (first on line " + std::to_string(other->line) + ")");
      e.setting = setting(head[3], head[4]);
      if (head[5] == "name") {
        e.named = true;
      } else if (head[5] != "-") {
        fail("name", "\"" + std::string(head[5]) + "\": expected name or -");
      }
      e.title = std::string(columns[1]);
      if (e.title.empty()) fail("title", "is empty");
      // The passage is optional, but a third column that is given must hold words; an absent one
      // leaves the passage empty.
      if (columns.size() == 3) {
        e.passage = std::string(columns[2]);
        if (e.passage.empty()) fail("passage", "is empty");
      }
      book.episodes_.push_back(std::move(e));
    } else if (head[0] == "talk") {
      if (head.size() != 5 || columns.size() != 1) fail("", "expected talk BOY tkTOPIC PLACE TIME");
      TalkStage t;
      t.line = lineNumber;
      t.boy = smallNumber(head[1]);
      if (t.boy < 1 || t.boy > 4) fail("boy", "\"" + std::string(head[1]) + "\": expected 1 to 4");
      // The prefix is tested first, so substr(2) is taken only from a word with at least two
      // characters. Without it the -1 falls outside 1 to 8 and gives the same message as a bad
      // number.
      t.topic = head[2].substr(0, 2) == "tk" ? smallNumber(head[2].substr(2)) : -1;
      if (t.topic < 1 || t.topic > 8) fail("topic", "\"" + std::string(head[2]) + "\": expected tk1 to tk8");
      entry = "boy " + std::to_string(t.boy) + " tk" + std::to_string(t.topic);
      if (const TalkStage* other = book.talk(t.boy, t.topic))
        fail("", "given twice (first on line " + std::to_string(other->line) + ")");
      t.setting = setting(head[3], head[4]);
      book.talks_.push_back(std::move(t));
    } else {
      fail("", "\"" + std::string(head[0]) + "\": expected place, episode or talk");
    }
  }
  return book;
}

// The check runs both ways: each talk given needs a row here, and each row here must belong to a
// talk given. Either mismatch throws at the first one found.
void PlaceBook::checkTalks(const std::vector<std::pair<int, int>>& talks) const {
  for (const auto& [boy, topic] : talks) {
    if (talk(boy, topic) == nullptr)
      throw TextError(TextFile::message(path_, "boy " + std::to_string(boy) + " tk" + std::to_string(topic),
                                        "", "missing"));
  }
  for (const TalkStage& t : talks_) {
    bool known = false;
    for (const auto& [boy, topic] : talks) known = known || (boy == t.boy && topic == t.topic);
    if (!known)
      throw TextError(TextFile::message(path_,
                                        "boy " + std::to_string(t.boy) + " tk" + std::to_string(t.topic), "",
                                        "no such talk in the records"));
  }
}

// The pointer leads into this book's own list, so it is valid only while the book lives and its
// list is unchanged. parse() also uses the lookup to find a row given twice.
const EpisodeStage* PlaceBook::episode(int boy, EpisodeKind kind, int number) const {
  for (const EpisodeStage& e : episodes_) {
    if (e.boy == boy && e.kind == kind && e.number == number) return &e;
  }
  return nullptr;
}

// As with episode(), the result belongs to the book; checkTalks() takes nullptr as a missing row.
const TalkStage* PlaceBook::talk(int boy, int topic) const {
  for (const TalkStage& t : talks_) {
    if (t.boy == boy && t.topic == topic) return &t;
  }
  return nullptr;
}

std::string PlaceBook::entryOf(const EpisodeStage& stage) {
  return "boy " + std::to_string(stage.boy) + " " + (stage.kind == EpisodeKind::LevelStory ? "LS" : "PE") +
         std::to_string(stage.number);
}

// Level story 3 titled "T" gives 第3話, a full-width space and "T"; a present entry shows its title
// without a number.
std::string PlaceBook::albumCaption(const EpisodeStage& stage) {
  if (stage.kind == EpisodeKind::Present) return stage.title;
  return "第" + std::to_string(stage.number) + "話\xE3\x80\x80" + stage.title;  // a full-width space
}

}  // namespace game
