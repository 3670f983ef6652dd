// The talk book: reading the scene table and the boys' texts, and holding every scene to its record.
#include "game/talk/TalkBook.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game/boys/VisitScreen.h"
#include "game/text/StrictJson.h"
#include "game/text/TextFile.h"
#include "platform/DataFile.h"
#include "platform/Utf8.h"

namespace game {

namespace {

using Json = nlohmann::json;

// A boy's file nests no deeper than this: the file, a scene, its lines or answers, an X line.
constexpr int kMaxDepth = 4;

// A fault of a scene table or a boy's file: "FILE: ENTRY: FIELD: what".
[[noreturn]] void fail(const std::string& file, const std::string& entry, const std::string& field,
                       const std::string& what) {
  // Every check below counts on this throw: the code after a failed check goes straight on to read
  // the value it has just ruled on.
  throw TextError(TextFile::message(file, entry, field, what));
}

// The whole file as text.
std::string readText(const std::string& path) {
  std::string fault;
  // The reader gives back either the text or nothing plus a reason in `fault`; that reason becomes
  // the message, with entry and field left blank because the whole file is at fault.
  std::optional<std::string> text =
      platform::readDataFile(path, platform::dataFolderOf(path), platform::kMaxDataFileBytes, fault);
  if (!text) fail(path, "", "", fault);
  return std::move(*text);
}

// A shown text: not empty, no control character, every character in the Basic Multilingual Plane
// (the box counts UTF-16 units, and the fonts draw the plane).
std::string shownText(const Json& value, const std::string& file, const std::string& entry,
                      const std::string& field) {
  // The type is checked before the read, since nlohmann's get on a non-string throws its own
  // exception, which would carry no file, entry or field.
  if (!value.is_string()) fail(file, entry, field, "expected text");
  std::string text = value.get<std::string>();
  if (text.empty()) fail(file, entry, field, "is empty");
  for (char32_t cp : platform::utf8::decode(text)) {
    if (platform::utf8::isUnsafeInLine(cp)) fail(file, entry, field, "holds a control character");
    // A character above U+FFFF takes two UTF-16 units: U+1F600 is refused, while 旅 (U+65C5)
    // passes.
    if (cp > 0xFFFF) fail(file, entry, field, "holds a character outside the Basic Multilingual Plane");
  }
  return text;
}

// The page of one line frame, from its record's code and its text: the text alone, or an object of
// the text ("line"), an X line's own label ("label") and the bust's expression ("mood").
PageRecord readPage(const TalkFrame& frame, const Json& value, const std::string& file,
                    const std::string& entry) {
  const std::string field = "lines." + std::to_string(frame.number);
  PageRecord page;
  page.speaker = frame.speaker;
  // A bare text is its own line; the object form moves this pointer to its "line" member, so both
  // forms go through the same checks further down.
  const Json* line = &value;
  if (value.is_object()) {
    // Unknown keys are refused rather than skipped, so a misspelt "mood" stops the load instead of
    // quietly leaving the page on its default expression.
    for (const auto& [key, member] : value.items()) {
      if (key != "label" && key != "line" && key != "mood")
        fail(file, entry, field + "." + key, "unknown field (a line has line, label, mood)");
    }
    if (!value.contains("line")) fail(file, entry, field + ".line", "missing");
    line = &value["line"];
  }
  if (frame.speaker == Speaker::Other) {
    if (!value.is_object() || !value.contains("label"))
      fail(file, entry, field, "an X line is {\"label\": …, \"line\": …}");
    page.label = shownText(value["label"], file, entry, field + ".label");
  } else if (value.is_object() && value.contains("label")) {
    fail(file, entry, field + ".label", "only an X line has a label of its own");
  }
  if (value.is_object() && value.contains("mood")) {
    const std::string at = field + ".mood";
    // Mood is accepted only for a speaker who shows a bust; N and X lines are refused even when
    // the mood's name is a good one.
    if (!showsBust(frame.speaker))
      fail(file, entry, at,
           frame.speaker == Speaker::Narration ? "narration shows no bust" : "speaker X shows no bust");
    if (!value["mood"].is_string()) fail(file, entry, at, "expected text");
    // moodOfLabel knows only the word it was given, so its exception is caught here and thrown
    // again with the file, scene and frame.
    try {
      page.mood = moodOfLabel(value["mood"].get<std::string>());
    } catch (const std::invalid_argument& e) {
      fail(file, entry, at, e.what());
    }
  }
  const std::string text = shownText(*line, file, entry, field);
  // One bracket at either end is enough to be refused. Narration is exempt and may open or close
  // with a quotation.
  if (frame.speaker != Speaker::Narration && (text.starts_with("「") || text.ends_with("」")))
    fail(file, entry, field, "is written without its 「」 (the page adds them)");
  try {
    page.line = SlotText::parse(text);
  } catch (const std::invalid_argument& e) {
    fail(file, entry, field, e.what());
  }
  if (page.line.holds(NameSlot::FamilyName))
    fail(file, entry, field, "holds {fname}, which a talk does not fill");
  // Text and record must agree in both directions: {mname} under code "B" fails, and so does a
  // line without it under "Bm".
  const bool names = page.line.holds(NameSlot::GivenName);
  if (names != frame.namesHeroine) {
    fail(file, entry, field,
         names ? "holds {mname}, but the record's code has no \"m\""
               : "the record's code is marked \"m\" but the line holds no {mname}");
  }
  return page;
}

// Fills a scene with the placeholder.
void fillUnwritten(TalkScript& script) {
  for (int frame : script.record.lineFrames()) {
    PageRecord page;
    page.speaker = script.record.frame(frame).speaker;
    if (page.speaker == Speaker::Other) page.label = "？";
    page.line = SlotText::parse(TalkBook::kUnwritten);
    script.pages[frame] = page;
  }
  script.captions.fill(TalkBook::kUnwritten);
}

// Reads one written scene of a boy's file into its script.
void readScene(TalkScript& script, const Json& entry, const std::string& file, const std::string& name) {
  if (!entry.is_object()) fail(file, name, "", "expected an object with \"lines\" and \"answers\"");
  for (const auto& [key, value] : entry.items()) {
    if (key != "subject" && key != "lines" && key != "answers") fail(file, name, key, "unknown field");
  }
  // The subject is optional and is checked like a shown text, but the result is dropped: the
  // script has no place for it.
  if (entry.contains("subject")) shownText(entry["subject"], file, name, "subject");
  if (!entry.contains("lines") || !entry["lines"].is_object())
    fail(file, name, "lines", "expected an object of lines by frame");
  if (!entry.contains("answers") || !entry["answers"].is_object())
    fail(file, name, "answers", "expected an object of the nine captions by label");
  const TalkRecord& record = script.record;
  const Json& lines = entry["lines"];
  for (const auto& [key, value] : lines.items()) {
    // A frame is its number written plainly: "02", " 2" or "+2" would be a second text for frame 2.
    int frame = 0;
    // std::stoi throws on "abc" and on a number too large for int, and stops early on "2x" (one
    // character used out of two). All of these end as frame 0, which the range check below
    // refuses.
    try {
      size_t used = 0;
      frame = std::stoi(key, &used);
      if (used != key.size() || std::to_string(frame) != key) frame = 0;
    } catch (const std::exception&) {
      frame = 0;
    }
    // The range test has to come first, because record.frame throws its own exception for a number
    // outside the record.
    if (frame < 1 || frame > record.frameCount() || record.frame(frame).kind != TalkFrame::Kind::Line)
      fail(file, name, "lines." + key, "frame " + key + " of " + record.key() + " is no line frame");
    script.pages[frame] = readPage(record.frame(frame), value, file, name);
  }
  // Keys that are no line frame were refused above, so once this loop passes the pages match the
  // record's line frames exactly.
  for (int frame : record.lineFrames()) {
    if (!script.pages.contains(frame))
      fail(file, name, "lines." + std::to_string(frame),
           "missing: frame " + std::to_string(frame) + " is a line of " + record.key());
  }
  const Json& answers = entry["answers"];
  for (const auto& [key, value] : answers.items()) {
    if (!Answer::of(key)) fail(file, name, "answers." + key, "not a reply label n1 … g3");
  }
  // Captions are stored by button, not by label. If question 1 is [b1 n1 g1], button 1 takes
  // answers.b1 into index 0 and button 3 takes answers.g1 into index 2.
  for (int button = 1; button <= 9; ++button) {
    const std::string& label = record.buttonLabel(button);
    if (!answers.contains(label)) fail(file, name, "answers." + label, "missing");
    script.captions[static_cast<size_t>(button - 1)] =
        shownText(answers[label], file, name, "answers." + label);
  }
  // Set last, once all pages and captions are in; parse fills any scene without this mark with the
  // placeholder.
  script.written = true;
}

}  // namespace

// All five files must be readable, so a boy with no written scene still needs his file. The boys'
// files are read first, and the first fault found ends the load.
TalkBook TalkBook::load(const std::string& dir) {
  std::array<std::string, kBoys> texts;
  std::array<std::string, kBoys> paths;
  for (int boy = 1; boy <= kBoys; ++boy) {
    paths[static_cast<size_t>(boy - 1)] = dir + "/boy" + std::to_string(boy) + ".json";
    texts[static_cast<size_t>(boy - 1)] = readText(paths[static_cast<size_t>(boy - 1)]);
  }
  const std::string scenes = dir + "/scenes.txt";
  return parse(readText(scenes), scenes, texts, paths);
}

// Works in three passes: the scene table builds and checks all records, the boys' files then fill
// the scenes they hold, and the rest get the placeholder. The texts come second because each is
// checked against its record.
TalkBook TalkBook::parse(const std::string& scenesText, const std::string& scenesPath,
                         const std::array<std::string, kBoys>& boyTexts,
                         const std::array<std::string, kBoys>& boyPaths) {
  // The records, in file order, checked one by one and then as a set.
  std::map<std::pair<int, int>, TalkScript> byTopic;
  std::set<std::string> symbols;
  std::istringstream in(scenesText);
  std::string line;
  // The count includes blank and comment lines, so the number in a message is the line's place in
  // the file.
  for (int number = 1; std::getline(in, line); ++number) {
    // std::getline removes only the newline; with CRLF endings the leftover '\r' would make a
    // blank line look like a record.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    TalkScript script;
    script.record = TalkRecord::parse(line, scenesPath, number);
    const TalkRecord& r = script.record;
    const std::string where = "line " + std::to_string(number);
    if (byTopic.contains({r.boy, r.topic})) fail(scenesPath, where, "", r.key() + " is given twice");
    if (!symbols.insert(r.symbol).second)
      fail(scenesPath, r.key(), "", "symbol " + r.symbol + " is given twice");
    // The visit screen places this symbol on the topic frame: the two tables must agree.
    const std::string& placed =
        VisitScreen::members().at(static_cast<size_t>(r.boy - 1)).topics.at(static_cast<size_t>(r.topic - 1));
    if (placed != r.symbol)
      fail(scenesPath, r.key(), "",
           "symbol " + r.symbol + ", but the visit screen shows " + placed + " on tk" +
               std::to_string(r.topic));
    // `r` refers into `script`, so it must not be used after this move; the key's two numbers are
    // copied out before the move happens.
    byTopic.emplace(std::pair{r.boy, r.topic}, std::move(script));
  }
  for (int boy = 1; boy <= kBoys; ++boy) {
    for (int topic = 1; topic <= kTopics; ++topic) {
      // Together with the duplicate check this leaves no gap in the 4 × 8 grid, which the lookup
      // by position in scene() depends on.
      if (!byTopic.contains({boy, topic}))
        fail(scenesPath, "B" + std::to_string(boy) + " tk" + std::to_string(topic), "", "missing");
    }
  }

  // The texts of each boy's written scenes.
  for (int boy = 1; boy <= kBoys; ++boy) {
    const std::string& file = boyPaths[static_cast<size_t>(boy - 1)];
    const Json doc = parseStrictJson(boyTexts[static_cast<size_t>(boy - 1)], file, kMaxDepth, entryAndField);
    if (!doc.is_object()) fail(file, "", "", "expected an object of scenes by topic frame (\"tk1\" …)");
    for (const auto& [key, entry] : doc.items()) {
      int topic = 0;
      // One digit is read: "tk3" gives 3, while "tk9", "tk10" and "TK1" stay 0 and are refused.
      // The '8' repeats kTopics and has to change with it.
      if (key.size() == 3 && key.starts_with("tk") && key[2] >= '1' && key[2] <= '8') topic = key[2] - '0';
      if (topic == 0) fail(file, key, "", "not a topic frame tk1 … tk8");
      readScene(byTopic.at({boy, topic}), entry, file, key);
    }
  }

  TalkBook book;
  // The map runs in order of boy and then topic, whatever the order of lines in the table, so the
  // scenes land where scene() looks for them.
  for (auto& [where, script] : byTopic) {
    if (!script.written) fillUnwritten(script);
    book.scenes_.push_back(std::move(script));
  }
  return book;
}

const TalkScript& TalkBook::scene(int boy, int topic) const {
  // Boy 2 on topic 3 is (2 − 1) × 8 + 2 = index 10. Each argument must be within its own range:
  // at() checks only the combined index, and boy 1 with topic 9 would give index 8, the first
  // scene of boy 2.
  return scenes_.at(static_cast<size_t>((boy - 1) * kTopics + (topic - 1)));
}

int TalkBook::unwrittenScenes() const {
  int count = 0;
  for (const TalkScript& s : scenes_) count += s.written ? 0 : 1;
  return count;
}

int TalkBook::unwrittenLines() const {
  int count = 0;
  for (const TalkScript& s : scenes_) {
    // Counts line frames from the record, so choice, jump and end frames and the nine captions are
    // not included.
    if (!s.written) count += static_cast<int>(s.record.lineFrames().size());
  }
  return count;
}

}  // namespace game
