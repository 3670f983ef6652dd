// Talk records: one talk scene as a line of data, its frame map read and checked, and the timeline it
// makes.
//
// A record is one line of data/talks/scenes.txt:
//   B1 tk1 シンボル454_162 none: 1–2 open (P B) · 3 Q1 [b1 n1 g1] · 4 "n1" (B) · 5 →end · … · 33 end
// the boy, the topic frame of his visit screen, the scene's symbol, its rain ("none", "loop", or
// "loop@F": the rain stops on line frame F) and the frame map. Items are separated by " · "; a range
// is "a–b" (en dash); "open (codes)" opens the scene, "QK [l l l]" asks question K with buttons 3K−2
// to 3K, "\"label\" (codes)" starts a reply block, "→end" jumps to the end and "end" ends it. A code is
// B, B0, P, N or X (the speaker), with "m" when the line names the heroine and "*" on the frame that
// resets the bar's tint.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/text/PageRecord.h"
#include "platform/Assets.h"

namespace game {

// One frame of a talk scene.
struct TalkFrame {
  enum class Kind { Line, Choice, Jump, End };
  Kind kind = Kind::Line;
  int number = 0;  // the frame, from 1
  // A line frame.
  Speaker speaker = Speaker::Narration;
  bool namesHeroine = false;  // "m": the line holds the heroine's name
  bool tintReset = false;     // "*": the bar's tint goes back to plain after the line starts
  bool stopsRain = false;     // the rain stops (and the main music comes back) before the line
  std::string label;          // the reply label on a block's first frame; empty otherwise
  // A choice frame: its question (1 to 3) and the labels its three buttons lead to, in order.
  int question = 0;
  std::array<std::string, 3> buttons;
};

// What an answer does, decided by the kind of the label it leads to alone.
struct Answer {
  enum class Kind { LeadOn, Closing, Neutral, Bad };
  enum class Tint { Unchanged, Pink, Blue };
  Kind kind = Kind::LeadOn;
  std::optional<int> award;  // written to the bar's `exp`; none for a good answer to question 1 or 2
  const char* sound = "ClickSE";
  Tint tint = Tint::Unchanged;
  // The bar is replayed (and so applies the award) exactly when there is an award.
  bool replaysBar() const { return award.has_value(); }
  // The answer of a reply label ("g1" … "b3"); nullopt for anything else.
  static std::optional<Answer> of(std::string_view label);
};

// One talk scene: who, where, and its frames.
struct TalkRecord {
  int boy = 0;    // 1 to 4
  int topic = 0;  // 1 to 8: the visit screen's frame "tk" topic
  std::string symbol;
  bool rain = false;  // the scene holds the rain player `ame`
  std::vector<TalkFrame> frames;
  std::string file;  // where it was written, for messages
  int line = 0;      // its line in that file

  // How messages and the text tables name the scene: "B1 tk1".
  std::string key() const;
  // The number of frames; the last is the end frame.
  int frameCount() const { return static_cast<int>(frames.size()); }
  // A frame by number (1 to frameCount()).
  const TalkFrame& frame(int number) const { return frames.at(static_cast<size_t>(number - 1)); }
  // The frame of a reply label or "end"; 0 when the scene has none.
  int frameOf(std::string_view label) const;
  // The line frames, in order.
  std::vector<int> lineFrames() const;
  // The label button 1 to 9 leads to.
  const std::string& buttonLabel(int button) const;
  // The choice frame of question 1 to 3.
  int choiceFrame(int question) const;

  // Reads and checks one line of the scene table; throws TextError "FILE: B1 tk1: frame 27: what".
  static TalkRecord parse(std::string_view text, const std::string& file, int line);

  // The timeline the record makes: its frames, its labels, and its instances with their spans
  // (the bar, the two busts and the text box on every frame, the rain on every frame of a rain
  // scene, the three answer buttons of question K on its choice frame only). The busts stand on the
  // text box, behind the buttons and the box. The look and the instances' symbols come from the
  // caller.
  struct Art {
    std::string barSymbol;
    std::string textBoxSymbol;
    std::string buttonSymbol;
    std::string rainSymbol;
    const platform::Symbol* textBoxArt = nullptr;  // the text box's symbol, whose top the busts stand on
    platform::Look look;
  };
  platform::Symbol timeline(const Art& art) const;
};

// Where the generated timeline puts its instances (stage units of the design stage).
struct TalkLayout {
  static constexpr double kBarX = 320, kBarY = 120;
  static constexpr double kButtonX = 320;
  static constexpr std::array<double, 3> kButtonY = {400, 540, 680};
  static constexpr double kBoxX = 320, kBoxY = 835;  // the box's y is set again by the layout rule
};

}  // namespace game
