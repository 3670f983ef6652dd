// Generating the episodes' timelines and their places on the routers from the records.
#include "game/episodes/EpisodeSymbols.h"

#include <algorithm>
#include <filesystem>

#include "game/boys/EpisodeRouter.h"
#include "game/shell/AdvanceClip.h"
#include "game/shell/Bust.h"
#include "game/shell/MusicPlayer.h"
#include "game/shell/TypingTextBox.h"
#include "game/text/TextFile.h"

namespace game {

namespace {

// Where the text box stands before the set-up frame places it.
constexpr double kBoxX = 320;
constexpr double kBoxY = 835;

// The title card on the intro frame, in stage units: the plate's centre, and the name ribbon's above it.
constexpr double kCardX = 320;
constexpr double kCardY = 440;
constexpr double kRibbonY = -118;       // from the plate's centre
constexpr double kCardTextWidth = 400;  // the plate's width between its hearts
// The tap hint over a still: in the stage's bottom band, which the stills keep clear of their subject.
constexpr double kHintY = 905;

// The picture behind every frame, over the whole stage and its margins: the episode's place.
platform::Look backdrop(const EpisodeStage& stage) {
  platform::Look look;
  look.hasBox = true;
  look.x = -640;
  look.y = -960;
  look.w = 1920;
  look.h = 2880;
  look.fill = 0xFFF4F0F8;
  look.stroke = 0xFF9C8AB0;
  look.captionSize = 36;
  look.captionColor = 0xFF5A4A70;
  look.picture = stage.setting.place.picture;
  return look;
}

// "boy1-LS7": how the episode's generated symbols and stills are named.
std::string artName(const EpisodeRecord& r) {
  return "boy" + std::to_string(r.boy) + "-" + r.name();
}

const std::string& advanceSymbol(bool intro) {
  for (const AdvanceClip::Member& m : AdvanceClip::members()) {
    if (m.sound.empty() != intro) return m.symbol;
  }
  return AdvanceClip::members().front().symbol;
}

const std::string& musicSymbol(const std::string& instance) {
  for (const MusicPlayer::Member& m : MusicPlayer::members()) {
    if (m.instance == instance) return m.symbol;
  }
  return instance;
}

platform::Placement placement(std::string name, std::string symbol, platform::FrameSet frames, int depth,
                              const std::string& source, const EpisodeRecord& r) {
  platform::Placement p;
  p.name = std::move(name);
  p.symbol = std::move(symbol);
  p.frames = std::move(frames);
  p.depth = depth;
  p.file = source;
  p.field = r.title();
  return p;
}

// A symbol of a box alone, with its look.
platform::Symbol boxSymbol(std::string name, double w, double h, const std::string& source) {
  platform::Symbol s;
  s.name = std::move(name);
  s.file = source;
  s.look.hasBox = true;
  s.look.x = -w / 2;
  s.look.y = -h / 2;
  s.look.w = w;
  s.look.h = h;
  return s;
}

// The tap hint over the stills.
void addHint(platform::AssetLibrary& library, const std::string& source) {
  platform::Symbol hint = boxSymbol("ストーリー_タップ", 300, 48, source);
  hint.look.picture = "story/hint.svg";
  hint.look.caption = "（タップで進む）";
  hint.look.captionSize = 24;
  hint.look.captionColor = 0xFF5A4636;
  library.add(std::move(hint));
}

// The intro frame's title card: the title on a plate, under a ribbon with the boy's name once the
// story knows it.
platform::Symbol titleCard(const EpisodeRecord& r, const EpisodeStage& stage, const std::string& label,
                           const std::string& source, platform::AssetLibrary& library) {
  platform::Symbol card = boxSymbol("ストーリー_題_" + artName(r), 560, 200, source);
  card.look.picture = "story/title-plate.svg";
  std::string caption = PlaceBook::albumCaption(stage);
  const std::string space = "\xE3\x80\x80";  // the album's full-width space: a line of its own here
  if (const size_t at = caption.find(space); at != std::string::npos) caption.replace(at, space.size(), "\n");
  card.look.caption = caption;
  // The longest line fits between the plate's hearts: smaller type for a long title.
  size_t longest = 0, chars = 0;
  for (const char c : caption) {
    if (c == '\n') {
      chars = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      longest = std::max(longest, ++chars);
    }
  }
  card.look.captionSize = std::min(40.0, kCardTextWidth / static_cast<double>(std::max<size_t>(longest, 1)));
  card.look.captionColor = 0xFFE0603A;
  if (stage.named) {
    platform::Symbol ribbon = boxSymbol("ストーリー_名_boy" + std::to_string(r.boy), 400, 60, source);
    ribbon.look.picture = "shell/heading-ribbon.svg";
    ribbon.look.caption = label;
    ribbon.look.captionSize = 32;
    ribbon.look.captionColor = 0xFF5A4A70;
    platform::Placement p = placement("", ribbon.name, platform::FrameSet::range(1, 1), 0, source, r);
    p.y = kRibbonY;
    card.placements.push_back(std::move(p));
    library.add(std::move(ribbon));
  }
  return card;
}

// The transition: a fade through a colour of the time of day, its card on a plate held in the middle,
// over the frames its advance clip plays.
platform::Symbol passageCard(const EpisodeRecord& r, const EpisodeStage& stage, const std::string& source,
                             platform::AssetLibrary& library) {
  platform::Symbol s = boxSymbol("ストーリー_転換_" + artName(r), 1920, 2880, source);
  s.look.x = -640;
  s.look.y = -960;
  s.frames = AdvanceClip::kAdvanceFrame;
  const platform::Color colour = stage.setting.time == TimeOfDay::Day ? 0xFFFFF6E9 : 0xFFD8C8EE;
  constexpr int kFade = 8;  // frames of the fade in, and of the fade out
  for (int k = 1; k <= s.frames; ++k) {
    const int in = std::min({k, s.frames + 1 - k, kFade});
    platform::Look look = s.look;
    look.fill = (static_cast<platform::Color>(255 * in / kFade) << 24) | (colour & 0xFFFFFF);
    s.frameLooks.emplace_back(platform::FrameSet::range(k, k), look);
  }
  s.look = s.frameLooks.front().second;
  platform::Symbol plate = boxSymbol("ストーリー_転換札_" + artName(r), 520, 100, source);
  plate.look.picture = "story/passage-plate.svg";
  plate.look.caption = stage.passage;
  plate.look.captionSize = 34;
  plate.look.captionColor = 0xFF5A4636;
  platform::Placement p =
      placement("", plate.name, platform::FrameSet::range(kFade, s.frames + 1 - kFade), 0, source, r);
  p.x = kCardX;
  p.y = kCardY;
  s.placements.push_back(std::move(p));
  library.add(std::move(plate));
  return s;
}

// The symbol of one record; its busts stand on a text box of the symbol boxArt (nullptr: none known).
platform::Symbol episodeSymbol(const EpisodeRecord& r, const EpisodeStage& stage, const std::string& label,
                               const std::string& source, platform::AssetLibrary& library) {
  const platform::Symbol* boxArt = library.find(TypingTextBox::members().front().symbol);
  platform::Symbol s;
  s.name = r.symbol;
  s.frames = r.frameCount();
  s.file = source;
  s.look = backdrop(stage);
  const int count = r.frameCount();
  int depth = 0;
  auto place = [&](std::string name, std::string symbol, platform::FrameSet frames) -> platform::Placement& {
    s.placements.push_back(
        placement(std::move(name), std::move(symbol), std::move(frames), depth++, source, r));
    return s.placements.back();
  };
  if (stage.setting.washed())
    place("", storyWashSymbol(stage.setting.time), platform::FrameSet::range(1, count));

  platform::Symbol card = titleCard(r, stage, label, source, library);
  platform::Placement& cardAt = place("", card.name, platform::FrameSet::range(1, 1));
  cardAt.x = kCardX;
  cardAt.y = kCardY;
  library.add(std::move(card));

  if (const int tap = r.frameOf(EpisodeFrame::TapStill)) {
    const std::string still = "stills/" + artName(r) + "-" + std::to_string(tap) + ".svg";
    platform::Look look = backdrop(stage);
    if (!std::filesystem::exists(library.picturePath(still))) {
      throw platform::AssetError(library.picturePath(still) + ": missing, the still of " + r.title() +
                                 " frame " + std::to_string(tap) + " (" + source + ")");
    }
    look.picture = still;
    platform::Placement& hint = place("", "ストーリー_タップ", platform::FrameSet::range(tap, tap));
    hint.x = 320;
    hint.y = kHintY;
    s.frameLooks.emplace_back(platform::FrameSet::range(tap, tap), look);
  }

  s.placements.push_back(
      placement(r.music, musicSymbol(r.music), platform::FrameSet::range(1, count), depth++, source, r));
  if (!r.laterMusic.empty()) {
    s.placements.push_back(placement(r.laterMusic, musicSymbol(r.laterMusic),
                                     platform::FrameSet::range(r.switchFrame, count), depth++, source, r));
  }
  s.placements.push_back(
      placement("intro", advanceSymbol(true), platform::FrameSet::range(1, 1), depth++, source, r));
  if (const int trans = r.frameOf(EpisodeFrame::Transition)) {
    platform::Symbol passage = passageCard(r, stage, source, library);
    place("", passage.name, platform::FrameSet::range(trans, trans));
    library.add(std::move(passage));
    s.placements.push_back(placement("trans", advanceSymbol(false), platform::FrameSet::range(trans, trans),
                                     depth++, source, r));
  }
  const platform::FrameSet pages = platform::FrameSet::range(2, count - 1);
  for (platform::Placement& bust : Bust::placements(r.boy, pages, boxArt, kBoxX, kBoxY, depth)) {
    bust.file = source;
    bust.field = r.title();
    s.placements.push_back(std::move(bust));
    ++depth;
  }
  platform::Placement box =
      placement("textBox", TypingTextBox::members().front().symbol, pages, depth++, source, r);
  box.x = kBoxX;
  box.y = kBoxY;
  s.placements.push_back(std::move(box));
  return s;
}

}  // namespace

const char* storyWashSymbol(TimeOfDay time) {
  switch (time) {
    case TimeOfDay::Evening:
      return "ストーリー_夕方";
    case TimeOfDay::Night:
      return "ストーリー_夜";
    case TimeOfDay::Day:
      break;
  }
  return nullptr;
}

void addStoryWashes(platform::AssetLibrary& library, const std::string& source) {
  struct Wash {
    TimeOfDay time;
    platform::Color fill;
  };
  for (const Wash& w : {Wash{TimeOfDay::Evening, 0x59F39C8E}, Wash{TimeOfDay::Night, 0x8C3E3A4F}}) {
    platform::Symbol s = boxSymbol(storyWashSymbol(w.time), 1920, 2880, source);
    s.look.x = -640;
    s.look.y = -960;
    s.look.fill = w.fill;
    library.add(std::move(s));
  }
}

void checkEpisodePlaces(const PlaceBook& places, const EpisodeBook& book) {
  const std::string& path = places.path();
  for (const EpisodeRecord& r : book.records) {
    const EpisodeStage* stage = places.episode(r.boy, r.kind, r.number);
    if (stage == nullptr) throw TextError(TextFile::message(path, r.title(), "", "missing"));
    const bool hasPassage = r.frameOf(EpisodeFrame::Transition) != 0;
    if (hasPassage != !stage->passage.empty())
      throw TextError(TextFile::message(path, r.title(), "passage",
                                        hasPassage
                                            ? "missing: its frame map has a transition frame (" +
                                                  std::to_string(r.frameOf(EpisodeFrame::Transition)) + ")"
                                            : "given, but its frame map has no transition frame"));
  }
  for (const EpisodeStage& e : places.episodes()) {
    if (book.find(e.boy, e.kind, e.number) == nullptr)
      throw TextError(TextFile::message(path, PlaceBook::entryOf(e), "", "no such episode in the records"));
  }
}

void generateEpisodeSymbols(platform::AssetLibrary& library, const EpisodeBook& book, const PlaceBook& places,
                            const BoyLabels& labels, const std::string& source) {
  checkEpisodePlaces(places, book);
  addStoryWashes(library, places.path());
  addHint(library, places.path());
  for (const EpisodeRecord& r : book.records) {
    if (const platform::Symbol* existing = library.find(r.symbol)) {
      throw platform::AssetError(existing->file + ": symbol " + r.symbol + ": is generated from " + source +
                                 " (" + r.title() + "); remove it from the asset files");
    }
    const EpisodeStage& stage = *places.episode(r.boy, r.kind, r.number);
    library.add(episodeSymbol(r, stage, labels.of(r.boy), source, library));
  }
  // Each router places its boy's episodes, one on each of its "ep" frames.
  for (const EpisodeRouter::Member& m : EpisodeRouter::members()) {
    const platform::Symbol* found = library.find(m.symbol);
    if (found == nullptr) continue;  // the binding's check names the missing router
    platform::Symbol router = *found;
    const auto kind = m.kind == EpisodeRouter::Kind::LevelStory ? EpisodeRecord::Kind::LevelStory
                                                                : EpisodeRecord::Kind::Present;
    for (size_t k = 1; k <= m.episodes.size(); ++k) {
      const EpisodeRecord* r = book.find(m.boy, kind, static_cast<int>(k));
      const int frame = router.frameOf(EpisodeRouter::episodeLabel(static_cast<int>(k)));
      if (r == nullptr || frame == 0) continue;  // the records and the binding's check name these
      router.placements.push_back(placement("episode", r->symbol, platform::FrameSet::range(frame, frame),
                                            static_cast<int>(router.placements.size()), source, *r));
    }
    library.add(std::move(router));
  }
}

}  // namespace game
