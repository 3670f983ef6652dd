// Speakers' busts: the family's table, their places on a scene's timeline and the page's choice.
#include "game/shell/Bust.h"

#include <algorithm>

#include "platform/Render.h"
#include "platform/Stage.h"

namespace game {

// Links a speaker number to a bust symbol, then serves a scene in two stages. The static side
// (wiring, placements, wire) describes the busts as timeline data, while standOn, showFor and
// prepareMoods work on a live host and find its busts by the same two instance names. Both stages
// take the height from standY, so the busts keep their footing when the box moves. Nothing is
// remembered between calls except the constant table.
const std::vector<Bust::Member>& Bust::members() {
  static const std::vector<Member> table = {
      {"バスト_主人公", 0},  {"バスト_男の子1", 1}, {"バスト_男の子2", 2},
      {"バスト_男の子3", 3}, {"バスト_男の子4", 4},
  };
  return table;
}

const std::string& Bust::symbolOf(int boy) {
  for (const Member& m : members()) {
    if (m.boy == boy) return m.symbol;
  }
  // A number outside 0 to 4 falls back to the first row, so the heroine must stay first in the
  // table.
  return members().front().symbol;
}

platform::Wiring Bust::wiring() {
  platform::Wiring w;
  for (const char* label : moodLabels()) w.labels.push_back({label, ""});
  return w;
}

double Bust::standY(const platform::Symbol& box, double boxY) {
  // look.y is an offset from the box's own origin: with look.y at -20 and boxY at 600, the bust
  // stands at 580.
  return box.look.hasBox ? boxY + box.look.y : boxY;
}

std::vector<platform::Placement> Bust::placements(int boy, const platform::FrameSet& frames,
                                                  const platform::Symbol* box, double boxX, double boxY,
                                                  int depth) {
  std::vector<platform::Placement> out;
  for (const auto& [name, symbol] : {std::pair{kHeroine, symbolOf(0)}, std::pair{kBoy, symbolOf(boy)}}) {
    platform::Placement p;
    p.name = name;
    p.symbol = symbol;
    p.frames = frames;
    p.x = boxX;
    p.y = box ? standY(*box, boxY) : boxY;
    p.visible = false;
    // The heroine takes the given depth and the boy the next, so a caller must keep two depths
    // free: 7 gives 7 and 8.
    p.depth = depth++;
    out.push_back(std::move(p));
  }
  return out;
}

void Bust::wire(platform::Wiring& wiring, const std::string& frame) {
  wiring.instances.push_back({frame, kHeroine, ""});
  wiring.instances.push_back({frame, kBoy, ""});
}

void Bust::standOn(const platform::Clip& host, const platform::Clip& box) {
  for (const char* name : {kHeroine, kBoy}) {
    if (Bust* bust = host.instanceAs<Bust>(name)) {
      bust->x = box.x;
      bust->y = standY(box.symbol(), box.y);
    }
  }
}

void Bust::showFor(const platform::Clip& host, const PageRecord* page) {
  // The null test comes first and guards every later read of page, since heroine and the mood call
  // both depend on shown.
  const bool shown = page != nullptr && showsBust(page->speaker);
  const bool heroine = shown && page->speaker == Speaker::Heroine;
  Bust* heroineBust = host.instanceAs<Bust>(kHeroine);
  Bust* boyBust = host.instanceAs<Bust>(kBoy);
  if (heroineBust) heroineBust->visible = heroine;
  if (boyBust) boyBust->visible = shown && !heroine;
  Bust* speaking = heroine ? heroineBust : boyBust;
  if (shown && speaking) speaking->showMood(page->mood);
}

void Bust::prepareMoods(platform::Clip& host, int boy) {
  // Each where the host's timeline places it (what shows of a picture is made, and the code moves
  // them only along with the box they stand on).
  const platform::StagePlace at = platform::stagePlace(host);
  std::vector<platform::Stage::NextFrame> moods;
  for (const auto& [name, symbol] : {std::pair{kHeroine, symbolOf(0)}, std::pair{kBoy, symbolOf(boy)}}) {
    const platform::Symbol* bust = host.stage().assets().find(symbol);
    const auto placed =
        std::find_if(host.symbol().placements.begin(), host.symbol().placements.end(),
                     [&, instance = name](const platform::Placement& p) { return p.name == instance; });
    // A bust with no symbol or no placement on the host's timeline is skipped, and the other is
    // still prepared.
    if (bust == nullptr || placed == host.symbol().placements.end()) continue;
    const platform::StagePlace stands = at.within(placed->x, placed->y, placed->scaleX, placed->scaleY);
    // Frames count from 1, so the last one is included.
    for (int frame = 1; frame <= bust->frames; ++frame) moods.push_back({bust->name, frame, stands});
  }
  host.stage().prepareNext(host, std::move(moods));
}

void Bust::showMood(Mood mood) {
  gotoAndStop(moodLabel(mood));
}

}  // namespace game
