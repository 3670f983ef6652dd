// Page records: speaker codes, name slots and the composition of a page's text.
#include "game/text/PageRecord.h"

#include <array>
#include <utility>

#include "platform/Defect.h"

namespace game {

namespace {

// The code lookups in both directions walk this table, so a new speaker needs a row here and a
// larger array size. Without a row speakerCode() returns an empty string and speakerOfCode()
// refuses the code.
struct SpeakerCode {
  Speaker speaker;
  const char* code;
};
constexpr std::array<SpeakerCode, 5> kSpeakerCodes = {{
    {Speaker::Narration, "N"},
    {Speaker::Heroine, "P"},
    {Speaker::Boy, "B"},
    {Speaker::PlainBoy, "B0"},
    {Speaker::Other, "X"},
}};

// The order of the rows is the order in which moodLabels() hands the labels out and in which the
// error of moodOfLabel() lists them.
struct MoodLabel {
  Mood mood;
  const char* label;
};
constexpr std::array<MoodLabel, 5> kMoodLabels = {{
    {Mood::Neutral, "neutral"},
    {Mood::Smile, "smile"},
    {Mood::Shy, "shy"},
    {Mood::Sad, "sad"},
    {Mood::Surprised, "surprised"},
}};

struct SlotName {
  NameSlot slot;
  const char* name;
};
constexpr std::array<SlotName, 2> kSlotNames = {
    {{NameSlot::GivenName, "mname"}, {NameSlot::FamilyName, "fname"}}};

const char* slotName(NameSlot slot) {
  for (const SlotName& s : kSlotNames) {
    if (s.slot == slot) return s.name;
  }
  return "";
}

}  // namespace

const char* speakerCode(Speaker speaker) {
  for (const SpeakerCode& c : kSpeakerCodes) {
    if (c.speaker == speaker) return c.code;
  }
  return "";
}

// The caller's speaker is written only on a match and keeps its value when false is returned.
// Codes are compared whole, so "B0" does not match the row of "B".
bool speakerOfCode(std::string_view code, Speaker& speaker) {
  for (const SpeakerCode& c : kSpeakerCodes) {
    if (code == c.code) {
      speaker = c.speaker;
      return true;
    }
  }
  return false;
}

const char* moodLabel(Mood mood) {
  for (const MoodLabel& m : kMoodLabels) {
    if (m.mood == mood) return m.label;
  }
  return "";
}

// The labels passed over are gathered during the search, so when the loop ends without a match the
// list for the message is complete.
Mood moodOfLabel(std::string_view label) {
  std::string known;
  for (const MoodLabel& m : kMoodLabels) {
    if (label == m.label) return m.mood;
    known += std::string(known.empty() ? "" : ", ") + m.label;
  }
  throw std::invalid_argument("\"" + std::string(label) + "\" is not one of " + known);
}

// The list is built on the first call and kept; its entries point at the string literals of the
// table, so they stay valid.
const std::vector<const char*>& moodLabels() {
  static const std::vector<const char*> labels = [] {
    std::vector<const char*> all;
    for (const MoodLabel& m : kMoodLabels) all.push_back(m.label);
    return all;
  }();
  return labels;
}

bool showsBust(Speaker speaker) {
  return speaker == Speaker::Heroine || speaker == Speaker::Boy || speaker == Speaker::PlainBoy;
}

// One pass over the bytes splits the text into pieces. Comparing single bytes with braces is sound
// in UTF-8, since the bytes of a multi-byte character are all above the ASCII range.
SlotText SlotText::parse(std::string_view text) {
  SlotText parsed;
  std::string literal;
  // Closes the literal gathered so far into a piece. Empty literals are not stored, so an empty
  // text yields no pieces and empty() holds. The clear() is needed because a moved-from string has
  // no guaranteed content.
  auto flush = [&] {
    if (!literal.empty()) parsed.pieces_.push_back(Piece{std::move(literal)});
    literal.clear();
  };
  // source() writes every joiner back as the mark, so a joiner typed directly could not be told
  // from one that came from a mark.
  if (text.find(kWordJoiner) != std::string_view::npos)
    throw std::invalid_argument("holds a word joiner (U+2060): write the no-break mark " +
                                std::string(kNoBreakMark));
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The closing brace of a slot or mark is skipped by the branches below, so one met here stands
    // alone.
    if (c == '}') throw std::invalid_argument("holds a \"}\" that closes no slot");
    if (c != '{') {
      literal.push_back(c);
      continue;
    }
    // The mark must be tested before the slots, or its "{" would be read as opening an unknown
    // slot named "~".
    if (text.substr(i).starts_with(kNoBreakMark)) {
      // The mark joins the characters either side of it: it needs one on each side.
      const size_t after = i + kNoBreakMark.size();
      // The test for i == 0 and the one on after come first, since they keep text[i - 1] and
      // text[after] within the text.
      if (i == 0 || after >= text.size() || text.substr(after).starts_with(kNoBreakMark) ||
          text[i - 1] == ' ' || text[after] == ' ')
        throw std::invalid_argument("holds a no-break mark " + std::string(kNoBreakMark) +
                                    " that joins no two characters (it goes between two, inside the text)");
      literal += kWordJoiner;
      // The loop's ++i then lands on the character after the mark: in 真壁{~}岳 the mark starts at
      // byte 6, after is 9, i becomes 8 and the next round reads byte 9.
      i = after - 1;
      continue;
    }
    const size_t close = text.find('}', i);
    if (close == std::string_view::npos) throw std::invalid_argument("holds a \"{\" that opens no slot");
    // For "{mname}" at i = 0 the close is at 6, and the five characters from 1 give "mname".
    // Spaces count, so "{ mname}" is refused as unknown.
    const std::string_view name = text.substr(i + 1, close - i - 1);
    bool known = false;
    for (const SlotName& s : kSlotNames) {
      if (name == s.name) {
        // The text before the slot has to be stored first, or the pieces would be out of order.
        flush();
        parsed.pieces_.push_back(Piece{{}, true, s.slot});
        known = true;
      }
    }
    if (!known)
      throw std::invalid_argument("holds the unknown slot {" + std::string(name) +
                                  "} (slots: {mname}, {fname})");
    i = close;
  }
  flush();
  return parsed;
}

std::string SlotText::compose(const PageNames& names) const {
  std::string text;
  for (const Piece& piece : pieces_) {
    if (!piece.isSlot) {
      text += piece.text;
    } else {
      text += piece.slot == NameSlot::GivenName ? names.mname : names.fname;
    }
  }
  return text;
}

// The reverse of parse(): parsing the result gives the same pieces again.
std::string SlotText::source() const {
  std::string text;
  for (const Piece& piece : pieces_) {
    if (piece.isSlot) {
      text += "{" + std::string(slotName(piece.slot)) + "}";
      continue;
    }
    std::string literal = piece.text;
    // The search may restart from the beginning each time, because the mark put in holds no joiner
    // and the loop runs out.
    for (size_t at; (at = literal.find(kWordJoiner)) != std::string::npos;)
      literal.replace(at, kWordJoiner.size(), kNoBreakMark);
    text += literal;
  }
  return text;
}

bool SlotText::holds(NameSlot slot) const {
  for (const Piece& piece : pieces_) {
    if (piece.isSlot && piece.slot == slot) return true;
  }
  return false;
}

std::string PageRecord::speakerLabel(const PageNames& names) const {
  switch (speaker) {
    case Speaker::Narration:
      return {};
    case Speaker::Heroine:
      return names.mname;
    case Speaker::Boy:
      if (names.boyLabel.empty())
        platform::reportDefect("a page spoken by the boy is composed without his label");
      return names.boyLabel;
    case Speaker::PlainBoy:
      return kPlainBoyLabel;
    case Speaker::Other:
      return label;
  }
  return {};
}

// A heroine page with mname "A", line "x" and thought "y" becomes "A", a line feed, then 「x」（y）.
// Narration returns before a label or line feed is added.
std::string PageRecord::compose(const PageNames& names) const {
  if (speaker == Speaker::Narration) return line.compose(names);
  std::string text = speakerLabel(names) + "\n";
  // Without brackets the line alone follows the label; a thought is not composed on this path.
  if (!brackets) return text + line.compose(names);
  // empty() asks whether the record has a line, not whether the composed text is empty, so a page
  // with only a thought shows no empty 「」.
  if (!line.empty()) text += "「" + line.compose(names) + "」";
  if (!thought.empty()) text += "（" + thought.compose(names) + "）";
  return text;
}

// Only the given name counts; a page that holds just {fname} returns false.
bool PageRecord::namesHeroine() const {
  return line.holds(NameSlot::GivenName) || thought.holds(NameSlot::GivenName);
}

}  // namespace game
