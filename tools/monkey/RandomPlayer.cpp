// The random player's draws.
#include "monkey/RandomPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontend/headless/ScriptPlayer.h"
#include "monkey/Screen.h"
#include "monkey/Texts.h"
#include "platform/Stage.h"

namespace monkey {

namespace {

// The actions the player draws from, with their weights.
enum class Action {
  TapTarget,
  TapPoint,
  SwipeCustomer,
  SwipeRandom,
  Type,
  Key,
  Wait,
  App,
  Clock,
  Video,
  Shot,
  Relaunch,
  Link
};

struct Weighted {
  Action action;
  double weight;
};

// The weights: mostly taps and waits, customers swiped while there are any, the rare events rare.
constexpr Weighted kWeights[] = {
    {Action::TapTarget, 34}, {Action::TapPoint, 7}, {Action::SwipeCustomer, 14}, {Action::SwipeRandom, 3},
    {Action::Type, 6},       {Action::Key, 4},      {Action::Wait, 26},          {Action::App, 2.5},
    {Action::Clock, 2.5},    {Action::Video, 1.5},  {Action::Shot, 0.5},         {Action::Relaunch, 0.25},
    {Action::Link, 3},
};

// Addresses a link in an advert page may lead to: web pages, other schemes, and broken ones.
const std::vector<std::string> kLinks = {
    "https://example.com/",
    "http://example.org/path?q=1&r=2#frag",
    "HTTPS://EXAMPLE.COM/UPPER",
    "https://例え.jp/パス",
    "https://",
    "http:/one-slash",
    "//example.com/no-scheme",
    "javascript:alert(1)",
    "intent://scan/#Intent;scheme=zxing;end",
    "market://details?id=jp.example",
    "file:///etc/passwd",
    "tel:0312345678",
    "about:blank",
    "data:text/html,<b>x</b>",
    " https://example.com/leading-space",
    "https://example.com/\"quote\" and space",
    "https://example.com/\x01"
    "control",
};

}  // namespace

std::string coordinate(double v) {
  char text[32];
  if (v == std::floor(v)) {
    std::snprintf(text, sizeof text, "%.0f", v);
  } else {
    std::snprintf(text, sizeof text, "%.2f", v);
  }
  return text;
}

std::string RandomPlayer::waitLine() {
  const uint64_t kind = rng_.below(1000);
  int64_t ms = 0;
  if (kind < 500) {
    ms = rng_.range(0, 300);
  } else if (kind < 850) {
    ms = rng_.range(300, 2000);
  } else if (kind < 970) {
    ms = rng_.range(2000, 10000);
  } else if (kind < 995) {
    ms = rng_.range(10000, 60000);
  } else {
    ms = rng_.range(60000, 600000);
  }
  return "wait " + std::to_string(ms);
}

std::string RandomPlayer::clockJump(int64_t wallMs) {
  const int64_t now = wallMs / 1000;
  const uint64_t size = rng_.below(100);
  int64_t seconds = size < 55   ? rng_.range(1, 600)
                    : size < 85 ? rng_.range(600, 2 * 86400)
                    : size < 97 ? rng_.range(2 * 86400, 400 * 86400)
                                : rng_.range(400 * 86400, 30LL * 366 * 86400);
  if (rng_.chance(0.3)) seconds = -seconds;
  // Kept within the monkey's years: a jump that would leave them goes the other way.
  if (now + seconds > kLatestWall || now + seconds < kEarliestWall) seconds = -seconds;
  seconds = std::clamp<int64_t>(seconds, kEarliestWall - now, kLatestWall - now);
  if (seconds == 0) seconds = 1;
  return std::string("clock ") + (seconds > 0 ? "+" : "-") + std::to_string(std::llabs(seconds));
}

Entry RandomPlayer::next(Session& session) {
  if (!queued_.empty()) {
    Entry e = queued_.front();
    queued_.pop_front();
    return e;
  }
  frontend::HeadlessApp& app = session.app();
  const Screen screen = look(app);
  const bool video = app.video().showing();
  const bool active = app.stage().active();
  platform::TextField* focused = app.stage().focusedField();
  const bool canKey = focused != nullptr && focused->isInput();

  std::vector<TapTarget> activeTaps;
  for (const TapTarget& t : screen.taps) {
    if (t.active) activeTaps.push_back(t);
  }

  // The weights of what can be done now; the rest are 0.
  std::vector<double> weights;
  for (const Weighted& w : kWeights) {
    double weight = w.weight;
    const bool touch = !video && active;  // a video covers the game; the background takes no touch
    switch (w.action) {
      case Action::TapTarget:
        weight = touch && !screen.taps.empty() ? weight : 0;
        break;
      case Action::TapPoint:
      case Action::SwipeRandom:
        weight = touch ? weight : 0;
        break;
      case Action::SwipeCustomer:
        weight = touch && !screen.actors.empty() && screen.counter ? weight : 0;
        break;
      case Action::Type:
        // A form on the screen is there to be typed into: it gets typed into.
        weight = touch && !screen.fields.empty() ? 30 : 0;
        break;
      case Action::Key:
        weight = touch && canKey ? 15 : 0;
        break;
      case Action::Video:
        weight = !active ? 0 : video ? 12 : weight;
        break;
      case Action::Link:
        weight = touch && !screen.webViews.empty() ? weight : 0;
        break;
      case Action::App:
        weight = active ? weight : 20;  // a player in the background comes back soon
        break;
      default:
        break;
    }
    weights.push_back(weight);
  }
  const Action action = kWeights[rng_.weighted(weights)].action;

  // A point the player can touch: shown, and not on a web view.
  auto touchablePoint = [&]() -> std::optional<platform::Point> {
    for (int tries = 0; tries < 20; ++tries) {
      const platform::Point p{std::round(rng_.real(screen.visible.x, screen.visible.x + screen.visible.w)),
                              std::round(rng_.real(screen.visible.y, screen.visible.y + screen.visible.h))};
      if (screen.touchable(p)) return p;
    }
    return std::nullopt;
  };

  switch (action) {
    case Action::TapTarget: {
      // Mostly what takes the tap; now and then anything shown. Instances tapped less often on this
      // screen are drawn more often, so the rare buttons (a talk's answers, a shop's purchase) get
      // their turn beside the ones every screen shows.
      const std::vector<TapTarget>& from =
          !activeTaps.empty() && rng_.chance(0.85) ? activeTaps : screen.taps;
      const std::string label = app.label();
      std::vector<double> novelty;
      for (const TapTarget& t : from) novelty.push_back(1.0 / std::sqrt(1.0 + tapped_[label + " " + t.name]));
      const TapTarget& t = from[rng_.weighted(novelty)];
      ++tapped_[label + " " + t.name];
      return Entry::of("tap " + t.name);
    }
    case Action::TapPoint:
      if (auto p = touchablePoint()) return Entry::of("tap " + coordinate(p->x) + " " + coordinate(p->y));
      break;
    case Action::SwipeCustomer: {
      // The rarer an actor's symbol among those swiped so far, the likelier its swipe: the boy who
      // visits now and then beside a crowd of customers gets his share.
      std::vector<double> novelty;
      for (const Actor& a : screen.actors) novelty.push_back(1.0 / (1.0 + swiped_[a.symbol]));
      const Actor& actor = screen.actors[rng_.weighted(novelty)];
      ++swiped_[actor.symbol];
      const platform::Point from = actor.at;
      platform::Point to = *screen.counter;
      to.x = std::round(to.x + rng_.real(-40, 40));
      to.y = std::round(to.y + rng_.real(-20, 20));
      // Now and then a swipe across the crowd, as a player sweeps the floor.
      if (rng_.chance(0.15))
        to = {std::round(rng_.real(screen.visible.x, screen.visible.x + screen.visible.w)), from.y};
      if (!screen.touchable(to) || !screen.touchable(from)) break;
      return Entry::of("swipe " + coordinate(std::round(from.x)) + " " + coordinate(std::round(from.y)) +
                       " " + coordinate(to.x) + " " + coordinate(to.y) + " " +
                       std::to_string(rng_.range(60, 900)));
    }
    case Action::SwipeRandom: {
      const auto a = touchablePoint();
      const auto b = touchablePoint();
      if (!a || !b) break;
      return Entry::of("swipe " + coordinate(a->x) + " " + coordinate(a->y) + " " + coordinate(b->x) + " " +
                       coordinate(b->y) + " " + std::to_string(rng_.range(0, 1500)));
    }
    case Action::Type: {
      const std::string& field = rng_.pick(screen.fields);
      // Room for the command, the field's name and the escapes (at most four bytes per byte).
      const size_t room = (frontend::ScriptPlayer::kMaxLineBytes - 16 - field.size()) / 4 - 2;
      const std::string text = randomText(rng_, std::min<size_t>(room, 12000));
      return Entry::of("type " + field + " " + frontend::ScriptPlayer::typeLiteral(text));
    }
    case Action::Key:
      return Entry::of(rng_.chance(0.75) ? "key backspace" : "key enter");
    case Action::Wait:
      return Entry::of(waitLine());
    case Action::App:
      return Entry::of(active ? "deactivate" : (rng_.chance(0.9) ? "activate" : "deactivate"));
    case Action::Clock:
      return Entry::of(clockJump(app.clock().wallMs()));
    case Action::Video: {
      if (video && rng_.chance(0.8)) return Entry::of("video finish");
      const uint64_t v = rng_.below(10);
      return Entry::of(v < 6 ? "video available" : v < 9 ? "video none" : "video finish");
    }
    case Action::Link: {
      // A link tapped inside a page, at a point of its view-port the screen shows.
      const platform::Rect& view = rng_.pick(screen.webViews);
      const platform::Point p{std::round(rng_.real(view.x, view.x + view.w)),
                              std::round(rng_.real(view.y, view.y + view.h))};
      if (!view.contains(p) || !screen.visible.contains(p)) break;
      std::string url = rng_.pick(kLinks);
      if (rng_.chance(0.1)) url += std::string(static_cast<size_t>(rng_.range(100, 3000)), 'x');
      return Entry::of("link " + coordinate(p.x) + " " + coordinate(p.y) + " " +
                       frontend::ScriptPlayer::typeLiteral(url));
    }
    case Action::Shot:
      return Entry::of(std::string("shot ") + kShot);
    case Action::Relaunch: {
      // The new launch starts at the player's default clock: its first line brings the wall clock to
      // where it stood, plus the time the app was closed (rarely, a clock set back meanwhile).
      const int64_t away = rng_.chance(0.1) ? -rng_.range(1, 86400) : rng_.range(0, 3 * 86400);
      int64_t target = app.clock().wallMs() / 1000 + away;
      target = std::clamp(target, kEarliestWall, kLatestWall);
      const int64_t jump = target - Session::kLaunchWallMs / 1000;
      if (jump != 0) {
        queued_.push_back(
            Entry::of(std::string("clock ") + (jump > 0 ? "+" : "-") + std::to_string(std::llabs(jump))));
      }
      // Half the time the app is closed cleanly (a deactivate first, so the floor saves); else it
      // is killed where it stands.
      if (active && rng_.chance(0.5)) {
        queued_.push_front(Entry::relaunch());
        return Entry::of("deactivate");
      }
      return Entry::relaunch();
    }
  }
  return Entry::of(waitLine());
}

}  // namespace monkey
