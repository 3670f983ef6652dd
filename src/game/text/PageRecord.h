// One page of typed text, as the data files give it, and the page text composed from it.
//
// Every text the typing text box shows (the opening, the tutorial, the talk scenes and the story
// episodes) is a page record: who speaks, and the line with slots for the heroine's names. A host
// composes the record with the names of its run into the text it puts in `myData`:
//   narration:      the line as it stands, no label, no line feed;
//   a spoken page:  the speaker label, a line feed, then the line in 「」, its thought in （）.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Who speaks a page; the letters are the codes the scene notes use for them.
enum class Speaker {
  Narration,  // N: no label
  Heroine,    // P: her label is her given name
  Boy,        // B: the scene's boy under his name label
  PlainBoy,   // B0: the boy under the plain label "少年", before his name is known
  Other,      // X: another character, under a label of the page's own
};

// The code of a speaker ("N", "P", "B", "B0", "X").
const char* speakerCode(Speaker speaker);
// The speaker of a code; false when the code is none of them.
bool speakerOfCode(std::string_view code, Speaker& speaker);

// The expression a page asks of its speaker's bust. Its name is the label of the bust's frame that
// shows it; a page that gives none is neutral.
enum class Mood { Neutral, Smile, Shy, Sad, Surprised };

// The frame label of a mood ("neutral", "smile", "shy", "sad", "surprised").
const char* moodLabel(Mood mood);
// The mood of a label; throws std::invalid_argument naming the five when it is none of them.
Mood moodOfLabel(std::string_view label);
// The five labels, in order.
const std::vector<const char*>& moodLabels();
// Whether a page of this speaker shows a bust: the heroine and the scene's boy do, narration and
// other characters do not.
bool showsBust(Speaker speaker);

// A name joined into a line where the line holds its slot.
enum class NameSlot {
  GivenName,   // {mname}: the heroine's given name
  FamilyName,  // {fname}: her family name
};

// The names a page is composed with: the heroine's (from the store) and the scene's boy.
struct PageNames {
  std::string mname;     // her given name: her speaker label and the {mname} slot
  std::string fname;     // her family name: the {fname} slot
  std::string boyLabel;  // the name label of the scene's boy (speaker B)
};

// The plain label of a boy not yet named.
inline constexpr const char* kPlainBoyLabel = "少年";

// What a line, a page or a caption whose text is not written yet shows, so it is seen at once.
inline constexpr const char* kUnwrittenText = "(未執筆)";

// The no-break mark of the text format: written between two characters that no line may break
// between (a name the dictionary splits, 真壁{~}岳). A page holds it as a word joiner, U+2060, which
// the layout keeps together and never draws, and which the text box does not type or count.
inline constexpr std::string_view kNoBreakMark = "{~}";
inline constexpr std::string_view kWordJoiner = "\u2060";

// Text with name slots, held as pieces: literal text, and the slots between them.
//
// Written in the files as text with "{mname}" and "{fname}" where the names go, and the no-break
// mark "{~}". Braces are only ever these: any other "{...}" or a lone brace is refused, so a misspelt
// slot never reaches the screen; a mark that joins no two characters and a word joiner written as
// it stands are refused too.
class SlotText {
 public:
  SlotText() = default;
  // Parses text with slots; throws std::invalid_argument saying what is wrong.
  static SlotText parse(std::string_view text);

  // The text with each slot filled from names.
  std::string compose(const PageNames& names) const;
  // The text as written, slots as "{mname}" and "{fname}", no-break marks as "{~}".
  std::string source() const;
  // Whether a slot of that name occurs.
  bool holds(NameSlot slot) const;
  bool empty() const { return pieces_.empty(); }

 private:
  struct Piece {
    std::string text;  // literal text, when not a slot
    bool isSlot = false;
    NameSlot slot = NameSlot::GivenName;
  };
  std::vector<Piece> pieces_;
};

// One page as the data give it.
struct PageRecord {
  Speaker speaker = Speaker::Narration;
  std::string label;          // the speaker's own label (Other only)
  SlotText line;              // the narration, or the speech (in 「」 unless brackets is false)
  SlotText thought;           // a spoken page's thought, in （） after the speech (or alone)
  bool brackets = true;       // false: a spoken line shown as it stands (a bare sound word)
  Mood mood = Mood::Neutral;  // the expression of the speaker's bust

  // The speaker's label with these names; empty for narration.
  std::string speakerLabel(const PageNames& names) const;
  // The page text for `myData`.
  std::string compose(const PageNames& names) const;
  // The line or the thought names the heroine (the "m" of the scene notes).
  bool namesHeroine() const;
};

}  // namespace game
