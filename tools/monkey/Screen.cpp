// Looking at the screen: tap targets, fields, actors and web views.
#include "monkey/Screen.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/Stage.h"

namespace monkey {

namespace {

// The visible part of the stage: the device shows the whole stage scaled to fit, centred, and what
// lies in the margins around it.
platform::Rect visibleArea(const frontend::DeviceOptions& o) {
  const double scale =
      std::min(o.screenWidth / platform::Stage::kWidth, o.screenHeight / platform::Stage::kHeight);
  const double w = o.screenWidth / scale, h = o.screenHeight / scale;
  return {(platform::Stage::kWidth - w) / 2, (platform::Stage::kHeight - h) / 2, w, h};
}

// True when a name can stand in a `tap NAME` line as one instance: no spaces, no dots (a dotted path
// names instances inside one another), not a number (`tap X Y` takes numbers), no comment mark.
bool tappableName(const std::string& name) {
  if (name.empty() || name[0] == '#') return false;
  if (name.find_first_of(" \t.") != std::string::npos) return false;
  double number = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
  return !(ec == std::errc() && end == name.data() + name.size());
}

// True when ancestor is clip or one of its containers.
bool within(const platform::Clip* clip, const platform::Clip* ancestor) {
  for (const platform::Clip* c = clip; c != nullptr; c = c->parent()) {
    if (c == ancestor) return true;
  }
  return false;
}

// True when a touch on the clip reaches a listener: on it or on a container.
bool listened(const platform::Clip* clip) {
  using platform::TouchType;
  for (const platform::Clip* c = clip; c != nullptr; c = c->parent()) {
    if (c->hasTouch(TouchType::Tap) || c->hasTouch(TouchType::Press) || c->hasTouch(TouchType::Release))
      return true;
  }
  return false;
}

// Collects the names of shown clips and the shown input fields under clip, front-most last.
void collect(const platform::Clip& clip, std::vector<std::string>& names, std::set<std::string>& seen,
             std::vector<std::pair<const platform::Clip*, const platform::TextField*>>& fields) {
  if (!clip.visible || clip.discarded()) return;
  if (tappableName(clip.name()) && seen.insert(clip.name()).second) names.push_back(clip.name());
  for (const platform::TextField& f : clip.textFields()) {
    if (f.isInput() && f.visible) fields.emplace_back(&clip, &f);
  }
  for (int i = 0; i < clip.numChildren(); ++i) collect(*clip.childAt(i), names, seen, fields);
}

}  // namespace

bool Screen::touchable(platform::Point p) const {
  if (!visible.contains(p)) return false;
  return std::none_of(webViews.begin(), webViews.end(),
                      [&](const platform::Rect& r) { return r.contains(p); });
}

Screen look(frontend::HeadlessApp& app) {
  Screen s;
  s.visible = visibleArea(app.options());
  frontend::HeadlessWebViews& web = app.web();
  for (int id = 1; id <= web.count(); ++id) {
    const frontend::WebViewRecord* view = web.view(id);
    if (!view->disposed && view->viewport) s.webViews.push_back(*view->viewport);
  }
  platform::Stage& stage = app.stage();
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::vector<std::pair<const platform::Clip*, const platform::TextField*>> fields;
  collect(app.root(), names, seen, fields);
  for (const std::string& name : names) {
    platform::Clip* clip = stage.findVisible(name);
    if (clip == nullptr) continue;
    const std::optional<platform::Rect> box = clip->stageBounds();
    if (!box) continue;
    const platform::Point centre{box->x + box->w / 2, box->y + box->h / 2};
    if (!s.touchable(centre)) continue;
    const platform::Clip* hit = stage.hitTest(centre);
    s.taps.push_back({name, centre, hit != nullptr && within(hit, clip) && listened(hit)});
  }
  std::set<std::string> fieldNames;
  for (const auto& [owner, field] : fields) {
    if (!fieldNames.insert(field->name()).second) continue;
    s.fields.push_back(field->name());
    if (field->text.empty()) s.emptyFields.push_back(field->name());
  }
  // The floor: its actors are the children that take a touch moving over them; its counter is dBox.
  if (app.label() == "game") {
    if (platform::Clip* floor = app.root().child("game"); floor != nullptr && floor->visible) {
      for (int i = 0; i < floor->numChildren(); ++i) {
        const platform::Clip* actor = floor->childAt(i);
        if (actor->discarded() || !actor->visible || !actor->hasTouch(platform::TouchType::Move)) continue;
        if (const auto box = actor->stageBounds())
          s.actors.push_back({{box->x + box->w / 2, box->y + box->h / 2}, actor->symbol().name});
      }
      if (platform::Clip* counter = floor->child("dBox")) {
        if (const auto box = counter->stageBounds())
          s.counter = platform::Point{box->x + box->w / 2, box->y + box->h / 2};
      }
    }
  }
  return s;
}

bool floorUsable(frontend::HeadlessApp& app) {
  if (!app.stage().active() || app.video().showing() || app.label() != "game") return false;
  platform::Clip* button = app.root().child("setupBtn");
  if (button == nullptr || !button->visibleOnStage()) return false;
  const std::optional<platform::Rect> box = button->stageBounds();
  if (!box) return false;
  const platform::Clip* hit = app.stage().hitTest({box->x + box->w / 2, box->y + box->h / 2});
  return hit != nullptr && within(hit, button);
}

}  // namespace monkey
