// Affection bars: the table of the four bars and their update.
#include "game/boys/AffectionBar.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "game/shell/AppRoot.h"
#include "game/shell/SavedValues.h"

namespace game {

namespace {
constexpr const char* kMomentTag = "levelUpMoment";
// The fill's left edge and width in the bar, and where the hearts start and how far they rise.
constexpr double kFillLeft = -190, kFillWidth = 380;
constexpr double kHeartStartY = 17, kHeartRise = 110;
// Each heart's own sway and lift, so the flourish does not rise in one line (fixed: the moment draws
// from no random source, so it changes no later draw).
constexpr double kSway[AffectionBar::kHeartCount] = {7, -9, 6, -6, 9, -7, 8};
constexpr double kLift[AffectionBar::kHeartCount] = {0.8, 1.0, 0.7, 1.1, 0.75, 0.95, 0.85};
}  // namespace

const std::vector<AffectionBar::Member>& AffectionBar::members() {
  // Each boy's bar over his row of the boys' progress, Boy1 to Boy4.
  static const std::vector<Member> table = [] {
    const char* const symbols[] = {"シンボル796_89", "シンボル952_109", "シンボル983_121",
                                   "シンボル1014_135"};
    std::vector<Member> bars;
    for (const BoyProgress& p : boysProgress()) bars.push_back({p, symbols[p.boy - 1]});
    return bars;
  }();
  return table;
}

const AffectionBar::Member& AffectionBar::of(int boy) {
  for (const Member& m : members()) {
    if (m.boy == boy) return m;
  }
  throw std::out_of_range("AffectionBar::of: no boy " + std::to_string(boy));
}

AffectionBar::Outcome AffectionBar::apply(const Member& member, platform::Store& store, int64_t award) {
  const int64_t points = readSavedInt(store, member.pointsKey);
  const int64_t level = readSavedInt(store, member.levelKey);
  if (level < 1 || level > member.cap()) return {Outcome::Kind::OutOfRange, points, 0, level};
  const int need = member.needs[static_cast<size_t>(level - 1)];
  if (level == member.cap()) return {Outcome::Kind::Cap, need, need, level};
  const int64_t total = points + award;
  if (total >= need) {
    // The remainder and the next level travel in one flush, so a crash never keeps one without the other.
    store.setInt(member.pointsKey, total - need);
    store.setInt(member.levelKey, level + 1);
    store.flushOrRetryLater();
    return {Outcome::Kind::LevelUp, need, need, level};
  }
  store.setInt(member.pointsKey, total);
  store.flushOrRetryLater();
  return {Outcome::Kind::Below, total, need, level};
}

AffectionBar::AffectionBar(const Member& member) : member_(member) {
  frameScript(2, [this] { update(); });
}

void AffectionBar::settle() {
  if (currentFrame() == 1) gotoAndStop(2);
}

void AffectionBar::update() {
  stop();
  endMoment();
  platform::Store& store = SaveStore(*this);
  const int64_t before = store.getInt(member_.pointsKey);
  const Outcome out = apply(member_, store, exp);
  platform::TextField* hp = textField("hpText");
  platform::TextField* shin = textField("shinText");
  const std::string level = "親愛" + std::to_string(out.level);
  switch (out.kind) {
    case Outcome::Kind::Below:
    case Outcome::Kind::LevelUp:
      if (Clip* fill = instance("bar2")) {
        fill->scaleX = std::clamp(static_cast<double>(out.shown) / out.need, 0.0, 1.0);
      }
      if (hp) hp->text = std::to_string(out.shown) + "/" + std::to_string(out.need);
      if (shin) shin->text = level;
      if (out.kind == Outcome::Kind::LevelUp) {
        flag = true;
        startMoment(std::clamp(static_cast<double>(before) / out.need, 0.0, 1.0));
      }
      break;
    case Outcome::Kind::Cap:
      // The fill is left as it is and the award is dropped.
      if (hp) hp->text = std::to_string(out.need) + "/" + std::to_string(out.need);
      if (shin) shin->text = "MAX";
      break;
    case Outcome::Kind::OutOfRange:
      // No need belongs to such a level: the points are shown alone and the fill is left alone.
      if (hp) hp->text = std::to_string(out.shown);
      if (shin) shin->text = level;
      break;
  }
}

void AffectionBar::startMoment(double from) {
  fillFrom_ = from;
  momentTick_ = 0;
  if (Clip* fill = instance("bar2")) fill->scaleX = from;
  addEnterFrame(kMomentTag, [this] { momentStep(); });
}

void AffectionBar::momentStep() {
  const int t = ++momentTick_;
  if (Clip* fill = instance("bar2")) {
    // Eased out: quick at first, settling on full.
    const double u = std::min(1.0, static_cast<double>(t) / kFillFrames);
    fill->scaleX = fillFrom_ + (1 - fillFrom_) * (1 - (1 - u) * (1 - u));
  }
  for (int i = 0; i < kHeartCount; ++i) {
    const int age = t - kFillFrames - i * kHeartGap;
    if (age == 0) {
      Clip* heart = addChild(kHeartSymbol);
      if (heart) heart->mouseEnabled = false;
      hearts_.emplace_back(heart);
    }
    if (age < 0 || static_cast<size_t>(i) >= hearts_.size()) continue;
    Clip* heart = hearts_[static_cast<size_t>(i)].get();
    if (heart == nullptr) continue;
    if (age >= kHeartFrames) {
      heart->discard();
      continue;
    }
    const double a = static_cast<double>(age) / kHeartFrames;
    heart->x =
        kFillLeft + kFillWidth * (i + 0.5) / kHeartCount + kSway[i] * std::sin(a * 2 * std::numbers::pi);
    heart->y = kHeartStartY - kHeartRise * kLift[i] * (1 - (1 - a) * (1 - a));
    heart->alpha = 1 - a * a;
  }
  if (t >= kMomentFrames) endMoment();
}

void AffectionBar::endMoment() {
  if (momentTick_ < 0) return;
  removeEnterFrame(kMomentTag);
  for (platform::Handle<Clip>& h : hearts_) {
    if (Clip* heart = h.get()) heart->discard();
  }
  hearts_.clear();
  if (Clip* fill = instance("bar2")) fill->scaleX = 1;
  momentTick_ = -1;
}

}  // namespace game
