// Talk records: reading a scene line, the rules every frame map keeps, and the timeline it makes.
#include "game/talk/TalkRecord.h"

#include <charconv>
#include <set>

#include "game/shell/Bust.h"
#include "game/text/TextFile.h"

namespace game {

namespace {

// Turns one text line of the scene table into a checked TalkRecord, and turns that record into a
// platform symbol. The parser splits off the head, then walks the map items once, appending frames
// as it goes, so the frame list itself tells it which number must come next. An Expect value
// carries the allowed successor from item to item, and totals kept on the way are checked after
// the last one. The first broken rule throws a TextError, so no partly read record is returned.
// The lookups and the timeline lean on what parsing has established, above all that frame N sits
// at index N − 1.
constexpr std::string_view kSeparator = " \u00B7 ";  // space, middle dot, space
constexpr std::string_view kEnDash = "\u2013";
constexpr std::string_view kJump = "\u2192end";

// A fault of one record, named by file, scene and frame.
[[noreturn]] void fail(const std::string& file, const std::string& scene, int frame,
                       const std::string& what) {
  // Frame 0 means the fault belongs to the whole record, and the message then carries no frame
  // part.
  throw TextError(TextFile::message(file, scene, frame > 0 ? "frame " + std::to_string(frame) : "", what));
}

// A whole decimal number, or nullopt.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so comparing ptr with the end
  // rejects "12x". It accepts a minus sign, hence the test for negatives, and a value too large
  // for int comes back through ec.
  if (text.empty() || ec != std::errc() || ptr != end || value < 0) return std::nullopt;
  return value;
}

// The text split at every occurrence of a separator.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  // The parts are views into the caller's text and live no longer than it does. There is always at
  // least one part, and two separators in a row give an empty one, so a doubled space changes the
  // count that callers check.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Whether a text is a reply label: n, b or g and a question 1 to 3.
bool isReplyLabel(std::string_view label) {
  // The length is tested first, which keeps both index reads in range for an empty or one-letter
  // label.
  return label.size() == 2 && (label[0] == 'n' || label[0] == 'b' || label[0] == 'g') && label[1] >= '1' &&
         label[1] <= '3';
}

// One speaker code with its marks.
struct Code {
  Speaker speaker;
  bool m = false;
  bool star = false;
};

// Reads "B0m*" and its like; nullopt when it is no code.
std::optional<Code> readCode(std::string_view text) {
  // Marks are peeled from the back, the star before the m, so their order is fixed: "B0m*" leaves
  // "B0" with both marks set, while "B0*m" leaves "B0*" to be looked up as the speaker.
  Code code{};
  bool star = !text.empty() && text.back() == '*';
  if (star) text.remove_suffix(1);
  bool m = !text.empty() && text.back() == 'm';
  if (m) text.remove_suffix(1);
  if (!speakerOfCode(text, code.speaker)) return std::nullopt;
  code.m = m;
  code.star = star;
  return code;
}

// The state of the map's walk: which item may come next.
enum class Expect { Opening, Question, Block, Jump, End, Nothing };

}  // namespace

std::optional<Answer> Answer::of(std::string_view label) {
  if (!isReplyLabel(label)) return std::nullopt;
  // The digit is used without a range check because isReplyLabel has already limited it to 1 to 3.
  const int question = label[1] - '0';
  Answer answer;
  switch (label[0]) {
    case 'g':
      if (question < 3) return answer;  // leads on: no award, ClickSE, no tint
      answer.kind = Kind::Closing;
      answer.award = 15;
      answer.sound = "loveSE";
      answer.tint = Tint::Pink;
      return answer;
    case 'n':
      answer.kind = Kind::Neutral;
      // The award grows with the question: n1 gives 2, n2 gives 4 and n3 gives 6.
      answer.award = 2 * question;
      return answer;
    default:
      answer.kind = Kind::Bad;
      // Zero is still an award. Unlike the empty optional of g1 and g2, it makes replaysBar()
      // true, so the bar is written and replayed after a bad answer.
      answer.award = 0;
      answer.sound = "dameSE";
      answer.tint = Tint::Blue;
      return answer;
  }
}

std::string TalkRecord::key() const {
  return "B" + std::to_string(boy) + " tk" + std::to_string(topic);
}

int TalkRecord::frameOf(std::string_view label) const {
  // The parser leaves the end frame's label empty, so the search below would miss it. The answer
  // comes from its position as the last frame.
  if (label == "end") return frameCount();
  for (const TalkFrame& f : frames) {
    if (f.label == label) return f.number;
  }
  return 0;
}

std::vector<int> TalkRecord::lineFrames() const {
  std::vector<int> out;
  for (const TalkFrame& f : frames) {
    if (f.kind == TalkFrame::Kind::Line) out.push_back(f.number);
  }
  return out;
}

const std::string& TalkRecord::buttonLabel(int button) const {
  // Buttons are numbered through all questions, three to each: button 5 gives 4 / 3 + 1 = question
  // 2, and 4 % 3 = index 1, its second button. If the question has no choice frame, the number 0
  // makes the checked access in frame() throw.
  const TalkFrame& choice = frame(choiceFrame((button - 1) / 3 + 1));
  return choice.buttons.at(static_cast<size_t>((button - 1) % 3));
}

int TalkRecord::choiceFrame(int question) const {
  for (const TalkFrame& f : frames) {
    if (f.kind == TalkFrame::Kind::Choice && f.question == question) return f.number;
  }
  return 0;
}

TalkRecord TalkRecord::parse(std::string_view text, const std::string& file, int line) {
  TalkRecord record;
  record.file = file;
  record.line = line;
  // Until boy and topic are known to be valid, faults are reported by line number; after that the
  // scene's key takes over.
  const std::string where = "line " + std::to_string(line);

  // The head: "B1 tk1 SYMBOL RAIN: map".
  const size_t colon = text.find(": ");
  if (colon == std::string_view::npos) fail(file, where, 0, "expected \"B<boy> tk<topic> SYMBOL RAIN: map\"");
  const std::vector<std::string_view> head = split(text.substr(0, colon), " ");
  // The count is tested first, so the indexing after it stays in range. The two-character limit on
  // the boy part allows one digit only, and the "tk" test makes the later substr(2) valid.
  if (head.size() != 4 || head[0].size() != 2 || head[0][0] != 'B' || head[1].substr(0, 2) != "tk") {
    fail(file, where, 0, "expected \"B<boy> tk<topic> SYMBOL RAIN\" before the map");
  }
  const std::optional<int> boy = number(head[0].substr(1));
  const std::optional<int> topic = number(head[1].substr(2));
  if (!boy || *boy < 1 || *boy > 4) fail(file, where, 0, "boy " + std::string(head[0]) + ": not B1 to B4");
  if (!topic || *topic < 1 || *topic > 8)
    fail(file, where, 0, "topic " + std::string(head[1]) + ": not tk1 to tk8");
  record.boy = *boy;
  record.topic = *topic;
  record.symbol = std::string(head[2]);
  const std::string scene = record.key();

  // Zero stands for no stop. The frame can't be checked yet, as the map is still unread, so the
  // number is held until the frames exist.
  int rainStop = 0;
  const std::string_view rain = head[3];
  if (rain == "loop") {
    record.rain = true;
  } else if (rain.substr(0, 5) == "loop@") {
    record.rain = true;
    const std::optional<int> at = number(rain.substr(5));
    if (!at || *at < 1) fail(file, scene, 0, "rain \"" + std::string(rain) + "\": expected loop@<frame>");
    rainStop = *at;
  } else if (rain != "none") {
    fail(file, scene, 0, "rain \"" + std::string(rain) + "\": expected none, loop or loop@<frame>");
  }

  // The map, item by item, in timeline order with no gap.
  Expect expect = Expect::Opening;
  int question = 0;               // the question asked last
  std::set<std::string> seen;     // the reply labels met so far
  std::string block;              // the label of the last reply block
  std::vector<int> closingLines;  // the line frames of "g3"
  int stars = 0;
  int lines = 0;
  for (std::string_view item : split(text.substr(colon + 2), kSeparator)) {
    // Frames are only ever appended, one for each number, so the count so far plus one is the
    // frame this item has to start on.
    const int at = record.frameCount() + 1;
    if (expect == Expect::Nothing) fail(file, scene, at, "nothing follows the end frame");
    // Tested before the item is taken apart, so that a missing jump is reported with the name of
    // its block. This only looks for the arrow somewhere in the item; the exact form is matched
    // further down.
    if (expect == Expect::Jump && item.find(kJump) == std::string_view::npos)
      fail(file, scene, at, "the block \"" + block + "\" ends with one jump →end, expected here");
    const size_t space = item.find(' ');
    std::string_view range = item.substr(0, space);
    // An item without a space has an empty body, which matches no branch below and ends in the
    // last failure.
    std::string_view body = space == std::string_view::npos ? std::string_view() : item.substr(space + 1);
    int first = 0, last = 0;
    if (const size_t dash = range.find(kEnDash); dash != std::string_view::npos) {
      const std::optional<int> a = number(range.substr(0, dash));
      const std::optional<int> b = number(range.substr(dash + kEnDash.size()));
      if (!a || !b || *b < *a) fail(file, scene, at, "\"" + std::string(range) + "\": not a range a–b");
      first = *a;
      last = *b;
    } else {
      const std::optional<int> a = number(range);
      if (!a) fail(file, scene, at, "\"" + std::string(item) + "\": expected a frame number first");
      first = last = *a;
    }
    // This one comparison rules out gaps, overlaps and items out of order. After three frames,
    // "4–6" passes with first = 4 and count = 3, while "5–6" fails.
    if (first != at) {
      fail(file, scene, at,
           "item \"" + std::string(item) + "\" starts on frame " + std::to_string(first) + ", expected " +
               std::to_string(at) + " (items cover every frame in order)");
    }
    const int count = last - first + 1;

    // Line frames: "open (codes)" or "\"label\" (codes)".
    auto readLines = [&](std::string_view codes, const std::string& label) {
      if (codes.size() < 2 || codes.front() != '(' || codes.back() != ')')
        fail(file, scene, at, "expected the speakers in parentheses, got \"" + std::string(codes) + "\"");
      const std::vector<std::string_view> list = split(codes.substr(1, codes.size() - 2), " ");
      // Each frame of the range needs its own speaker: "1–2 open (P B)" has a count of 2 and two
      // codes.
      if (static_cast<int>(list.size()) != count) {
        fail(file, scene, at,
             std::to_string(list.size()) + " speakers for " + std::to_string(count) + " frames");
      }
      for (size_t i = 0; i < list.size(); ++i) {
        const std::optional<Code> code = readCode(list[i]);
        const int frame = first + static_cast<int>(i);
        if (!code)
          fail(file, scene, frame, "\"" + std::string(list[i]) + "\": not a speaker code (B, B0, P, N, X)");
        TalkFrame f;
        f.kind = TalkFrame::Kind::Line;
        f.number = frame;
        f.speaker = code->speaker;
        f.namesHeroine = code->m;
        f.tintReset = code->star;
        // Only the block's first frame carries the label, so frameOf and the timeline's label both
        // lead to the start of the block. The opening passes an empty label.
        if (i == 0) f.label = label;
        if (code->star) {
          ++stars;
          // The frame is added to closingLines only after this test, so a size of 1 means one
          // closing line came before and this is the second.
          if (label != "g3" || closingLines.size() != 1)
            fail(file, scene, frame, "the tint resets only on the second line of the closing \"g3\"");
        }
        if (label == "g3") closingLines.push_back(frame);
        record.frames.push_back(f);
        ++lines;
      }
    };

    if (body.substr(0, 5) == "open ") {
      if (expect != Expect::Opening) fail(file, scene, at, "the opening comes first, on frame 1");
      readLines(body.substr(5), "");
      expect = Expect::Question;
    } else if (body.size() > 2 && body[0] == 'Q') {
      // For "Q1 [b1 n1 g1]" the bracket is at 2, so the number is read from one character, "1".
      // Without a bracket the length is 0, number() gets an empty text and the item is refused.
      const size_t bracket = body.find(" [");
      const std::optional<int> k =
          number(body.substr(1, bracket == std::string_view::npos ? 0 : bracket - 1));
      if (!k || *k < 1 || *k > 3 || body.back() != ']')
        fail(file, scene, at, "\"" + std::string(body) + "\": expected Q<1-3> [l l l]");
      if (count != 1) fail(file, scene, at, "a question takes one frame");
      if (expect != Expect::Question || *k != question + 1) {
        fail(file, scene, at,
             "question " + std::to_string(*k) + " must follow " +
                 (question == 0 ? std::string("the opening")
                                : "the good block \"g" + std::to_string(question) + "\""));
      }
      question = *k;
      // The earlier test for a final "]" keeps this length from wrapping below zero. In "Q1 [b1 n1
      // g1]" it is 13 − 2 − 3 = 8, which is exactly "b1 n1 g1".
      const std::vector<std::string_view> labels =
          split(body.substr(bracket + 2, body.size() - bracket - 3), " ");
      const std::string q = std::to_string(question);
      const std::set<std::string> want = {"n" + q, "b" + q, "g" + q};
      std::set<std::string> got(labels.begin(), labels.end());
      // Both tests are needed: "b1 b1 n1 g1" has the right set but four entries, and "b1 b1 g1"
      // has three entries but the wrong set.
      if (labels.size() != 3 || got != want)
        fail(file, scene, at,
             "the buttons of question " + q + " lead to n" + q + ", b" + q + " and g" + q + " once each");
      TalkFrame f;
      f.kind = TalkFrame::Kind::Choice;
      f.number = at;
      f.question = question;
      // The written order is kept, since a button's position decides its number and so which reply
      // it leads to.
      for (size_t i = 0; i < 3; ++i) f.buttons[i] = std::string(labels[i]);
      record.frames.push_back(f);
      expect = Expect::Block;
    } else if (body.size() > 2 && body[0] == '"') {
      const size_t close = body.find('"', 1);
      // The length is checked before the character after the closing quote is read, as the quote
      // may be the last one in the body.
      if (close == std::string_view::npos || close + 2 > body.size() || body[close + 1] != ' ')
        fail(file, scene, at, "\"" + std::string(body) + "\": expected \"label\" (codes)");
      const std::string label(body.substr(1, close - 1));
      if (!isReplyLabel(label)) fail(file, scene, at, "\"" + label + "\": not a reply label n1 … g3");
      if (expect != Expect::Block || label[1] - '0' != question)
        fail(file, scene, at,
             "block \"" + label + "\" outside the replies of question " + std::to_string(question));
      if (!seen.insert(label).second) fail(file, scene, at, "label \"" + label + "\" appears twice");
      block = label;
      // The good block must be last of its three because it has no jump: it runs straight on into
      // the next question or the end, and no block of this question is accepted after it.
      if (label[0] == 'g') {
        const std::string q = std::to_string(question);
        if (!seen.contains("n" + q) || !seen.contains("b" + q))
          fail(file, scene, at,
               "the good block \"" + label + "\" comes after the blocks n" + q + " and b" + q);
      }
      readLines(body.substr(close + 2), label);
      // Neutral and bad blocks must be followed by a jump, g1 and g2 by the next question, and g3
      // by the end.
      expect = label[0] == 'g' ? (question == 3 ? Expect::End : Expect::Question) : Expect::Jump;
    } else if (body == kJump) {
      if (count != 1) fail(file, scene, at, "a jump takes one frame");
      if (expect != Expect::Jump) fail(file, scene, at, "a jump follows each neutral and bad block, once");
      TalkFrame f;
      f.kind = TalkFrame::Kind::Jump;
      f.number = at;
      record.frames.push_back(f);
      // Back to Block with the question unchanged, so the next item must be another reply to the
      // same question.
      expect = Expect::Block;
    } else if (body == "end") {
      if (count != 1) fail(file, scene, at, "the end takes one frame");
      if (expect != Expect::End) fail(file, scene, at, "the end follows the closing \"g3\"");
      TalkFrame f;
      f.kind = TalkFrame::Kind::End;
      f.number = at;
      record.frames.push_back(f);
      expect = Expect::Nothing;
    } else {
      fail(file, scene, at, "\"" + std::string(item) + "\": not an item of a frame map");
    }
  }
  const int frames = record.frameCount();
  // Catches a map that breaks off early, which the item-by-item checks can't see because each item
  // was valid where it stood.
  if (record.frames.empty() || record.frames.back().kind != TalkFrame::Kind::End)
    fail(file, scene, frames, "the map ends with \"end\" after the closing \"g3\"");
  if (seen.size() != 9) fail(file, scene, frames, "the nine reply labels appear once each");
  if (stars != 1) fail(file, scene, frames, "exactly one tint reset, on the second closing line");
  // The ten frames without a line are three choices, six jumps (one after each n and b block) and
  // the end, so a map of 33 frames has 23 lines.
  if (frames != lines + 10)
    fail(file, scene, frames,
         std::to_string(frames) + " frames for " + std::to_string(lines) + " lines (frames = lines + 10)");
  if (rainStop != 0) {
    // The upper bound comes first, so a stop beyond the map gets this message and not an
    // out-of-range exception from frame().
    if (rainStop > frames || record.frame(rainStop).kind != TalkFrame::Kind::Line)
      fail(file, scene, rainStop, "the rain stops on a line frame");
    record.frames[static_cast<size_t>(rainStop - 1)].stopsRain = true;
  }
  return record;
}

platform::Symbol TalkRecord::timeline(const Art& art) const {
  platform::Symbol symbol;
  // The local variable hides the member of the same name, so this-> is needed to reach the
  // record's own symbol.
  symbol.name = this->symbol;
  symbol.frames = frameCount();
  // Names the table and the scene as the symbol's origin; generateTalkSymbols prints this field
  // when a symbol name is already taken.
  symbol.file = file + ": " + key();
  symbol.look = art.look;
  for (const TalkFrame& f : frames) {
    if (!f.label.empty()) symbol.labels[f.label] = f.number;
  }
  symbol.labels["end"] = frameCount();
  const platform::FrameSet all = platform::FrameSet::range(1, frameCount());
  auto place = [&](std::string name, const std::string& placed, platform::FrameSet span, double x, double y) {
    platform::Placement p;
    p.name = std::move(name);
    p.symbol = placed;
    p.frames = std::move(span);
    p.x = x;
    p.y = y;
    // Depth is the number of instances placed so far, so the order of the calls below is the
    // stacking order: rain, bar, busts, buttons, text box. Moving a call changes what covers what.
    p.depth = static_cast<int>(symbol.placements.size());
    symbol.placements.push_back(std::move(p));
  };
  if (rain) place("ame", art.rainSymbol, all, 0, 0);
  place("bar1", art.barSymbol, all, TalkLayout::kBarX, TalkLayout::kBarY);
  // The busts get the current count as their starting depth and are appended directly, so the
  // instances placed after them carry on from the new total.
  for (platform::Placement& bust :
       Bust::placements(boy, all, art.textBoxArt, TalkLayout::kBoxX, TalkLayout::kBoxY,
                        static_cast<int>(symbol.placements.size())))
    symbol.placements.push_back(std::move(bust));
  for (int k = 1; k <= 3; ++k) {
    const int choice = choiceFrame(k);
    for (int i = 0; i < 3; ++i) {
      // The number must follow the same rule as in buttonLabel and TalkScene, which finds the clip
      // by this name: k = 2 and i = 1 give "serect5Btn".
      place("serect" + std::to_string(3 * (k - 1) + i + 1) + "Btn", art.buttonSymbol,
            platform::FrameSet::range(choice, choice), TalkLayout::kButtonX,
            TalkLayout::kButtonY[static_cast<size_t>(i)]);
    }
  }
  place("textBox", art.textBoxSymbol, all, TalkLayout::kBoxX, TalkLayout::kBoxY);
  return symbol;
}

}  // namespace game
