// Generating the episodes' timelines and their places on the routers from the records.
#include "game/episodes/EpisodeSymbols.h"

#include "game/boys/EpisodeRouter.h"
#include "game/shell/AdvanceClip.h"
#include "game/shell/Bust.h"
#include "game/shell/MusicPlayer.h"
#include "game/shell/TypingTextBox.h"

namespace game {

namespace {

// Where the text box stands before the set-up frame places it.
constexpr double kBoxX = 320;
constexpr double kBoxY = 835;

// The picture behind every frame, over the whole stage and its margins: the park for the two
// meetings (they happen at the truck), the boy's own place (his visit screen's backdrop) after.
platform::Look backdrop(const EpisodeRecord& r) {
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
  const bool meeting = r.kind == EpisodeRecord::Kind::LevelStory && r.number <= 2;
  look.picture = meeting ? "title/park.svg" : "visit/boy" + std::to_string(r.boy) + "-place.svg";
  return look;
}

// The caption of the intro frame: the boy and the episode.
std::string introCaption(const EpisodeRecord& r) {
  std::string title;
  if (r.kind == EpisodeRecord::Kind::Present) {
    title = "プレゼント" + std::to_string(r.number) + "のお話";
  } else if (r.number == 1) {
    title = "出会い（前編）";
  } else if (r.number == 2) {
    title = "出会い（後編）";
  } else {
    title = "ストーリー" + std::to_string(r.number);
  }
  return "男の子" + std::to_string(r.boy) + "\n" + title;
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

// The symbol of one record; its busts stand on a text box of the symbol boxArt (nullptr: none known).
platform::Symbol episodeSymbol(const EpisodeRecord& r, const std::string& source,
                               const platform::Symbol* boxArt) {
  platform::Symbol s;
  s.name = r.symbol;
  s.frames = r.frameCount();
  s.file = source;
  s.look = backdrop(r);
  const int count = r.frameCount();
  auto caption = [&](int frame, std::string text) {
    platform::Look look = backdrop(r);
    look.caption = std::move(text);
    s.frameLooks.emplace_back(platform::FrameSet::range(frame, frame), look);
  };
  caption(1, introCaption(r));
  if (const int tap = r.frameOf(EpisodeFrame::TapStill)) caption(tap, "（タップで進む）");
  if (const int trans = r.frameOf(EpisodeFrame::Transition)) caption(trans, "……");

  int depth = 0;
  s.placements.push_back(
      placement(r.music, musicSymbol(r.music), platform::FrameSet::range(1, count), depth++, source, r));
  if (!r.laterMusic.empty()) {
    s.placements.push_back(placement(r.laterMusic, musicSymbol(r.laterMusic),
                                     platform::FrameSet::range(r.switchFrame, count), depth++, source, r));
  }
  s.placements.push_back(
      placement("intro", advanceSymbol(true), platform::FrameSet::range(1, 1), depth++, source, r));
  if (const int trans = r.frameOf(EpisodeFrame::Transition)) {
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

void generateEpisodeSymbols(platform::AssetLibrary& library, const EpisodeBook& book,
                            const std::string& source) {
  for (const EpisodeRecord& r : book.records) {
    if (const platform::Symbol* existing = library.find(r.symbol)) {
      throw platform::AssetError(existing->file + ": symbol " + r.symbol + ": is generated from " + source +
                                 " (" + r.title() + "); remove it from the asset files");
    }
    library.add(episodeSymbol(r, source, library.find(TypingTextBox::members().front().symbol)));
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
