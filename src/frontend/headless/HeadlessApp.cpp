// The headless front end: virtual frames, injected input, screenshots and dumps.
#include "frontend/headless/HeadlessApp.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "frontend/common/AppOptions.h"
#include "frontend/common/Screenshot.h"
#include "platform/Render.h"
#include "platform/Stage.h"

namespace frontend {

namespace {

// The wall clock at launch when the device gives none: a fixed time, so runs repeat.
constexpr int64_t kDefaultClockStartSeconds = 1'700'000'000;

// The last millisecond the wall clock may show.
constexpr int64_t kLatestWallMs = kLatestClockSeconds * 1000 + 999;

// Fills in the headless defaults of the device; throws for a clock start out of bounds, before its
// milliseconds are taken.
DeviceOptions withDefaults(DeviceOptions o) {
  if (!o.clockStartSeconds) o.clockStartSeconds = kDefaultClockStartSeconds;
  if (*o.clockStartSeconds < 0 || *o.clockStartSeconds > kLatestClockSeconds) {
    throw std::invalid_argument("clock start " + std::to_string(*o.clockStartSeconds) +
                                " s is outside 0 to " + std::to_string(kLatestClockSeconds) +
                                " (1970 to the end of year 9999)");
  }
  return o;
}

// Throws std::out_of_range unless wallMs + moveMs lies within 1970 to the end of 9999.
void checkWall(int64_t wallMs, int64_t moveMs) {
  int64_t to = 0;
  const bool overflow = __builtin_add_overflow(wallMs, moveMs, &to);
  if ((overflow && moveMs > 0) || (!overflow && to > kLatestWallMs)) {
    throw std::out_of_range("the wall clock would pass the end of year 9999 (" +
                            std::to_string(kLatestClockSeconds) + " s since 1970)");
  }
  if (overflow || to < 0) throw std::out_of_range("the wall clock would go back before 1970");
}

// Throws std::invalid_argument unless ms is a duration a wait or swipe may last.
void checkDuration(int64_t ms) {
  if (ms < 0 || ms > HeadlessApp::kMaxDurationMs) {
    throw std::invalid_argument(std::to_string(ms) + " ms is outside 0 to " +
                                std::to_string(HeadlessApp::kMaxDurationMs) + " (24 hours)");
  }
}

// A new empty folder under the system's temporary folder, named after the game's store folder.
std::filesystem::path makeTempDir(const std::string& storeFolder) {
  const std::string stem = storeFolder.empty() ? std::string("store") : storeFolder;
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder for the store");
  return pattern;
}

// A store value as JSON of its own type.
nlohmann::json toJson(const platform::StoreValue& v) {
  return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}

// A flag's text as JSON: "true"/"false" as Booleans, whole numbers as numbers.
nlohmann::json flagJson(const std::string& text) {
  if (text == "true") return true;
  if (text == "false") return false;
  try {
    size_t used = 0;
    long long n = std::stoll(text, &used);
    if (used == text.size()) return n;
  } catch (const std::exception&) {
  }
  return text;
}

// The front-most visible clip under clip (inclusive) holding a visible text field of that name.
platform::Clip* fieldIn(platform::Clip& clip, std::string_view field) {
  if (!clip.visible) return nullptr;
  for (int i = clip.numChildren() - 1; i >= 0; --i) {
    if (platform::Clip* found = fieldIn(*clip.childAt(i), field)) return found;
  }
  for (const platform::TextField& f : clip.textFields()) {
    if (f.name() == field && f.visible) return &clip;
  }
  return nullptr;
}

}  // namespace

HeadlessApp::HeadlessApp(GameModule game, DeviceOptions device)
    : options_(withDefaults(std::move(device))),
      game_(AppCore::resolve(std::move(game), options_)),
      clock_(*options_.clockStartSeconds * 1000),
      sound_(clock_, game_.config.musicFolder()),
      web_(options_.offline ? HeadlessWebViews::LoadPolicy::Fail : HeadlessWebViews::LoadPolicy::Complete),
      video_(options_.video) {
  if (options_.savePath.empty()) {
    tempDir_ = makeTempDir(game_.config.storeFolder);
    savePath_ = (tempDir_ / "save.sqlite").string();
  } else {
    savePath_ = options_.savePath;
  }
  DeviceOptions onSave = options_;
  onSave.savePath = savePath_;
  onSave.throwawaySave = !tempDir_.empty();
  try {
    core_ = std::make_unique<AppCore>(game_, onSave, clock_, sound_, &web_, video_, browser_);
  } catch (...) {
    if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_);
    throw;
  }
  sound_.attach(core_->stage());
  web_.attach(core_->stage());
  video_.attach(core_->stage());
  core_->start();
}

HeadlessApp::~HeadlessApp() {
  core_.reset();  // the game and its streams and views go before the services they use
  if (!tempDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
  }
}

void HeadlessApp::step() {
  const int64_t next = framesRun_ + 1;
  const int64_t due = platform::frameStartMs(next);
  if (clock_.runMs() < due) clock_.advance(due - clock_.runMs());
  sound_.update();
  core_->stage().tick();
  framesRun_ = next;
  if (afterFrame_) afterFrame_();
}

void HeadlessApp::checkMove(int64_t ms) const {
  int64_t run = 0;
  if (__builtin_add_overflow(clock_.runMs(), ms, &run))
    throw std::out_of_range("the run clock would overflow");
  checkWall(clock_.wallMs(), ms);
}

void HeadlessApp::wait(int64_t ms) {
  checkDuration(ms);
  checkMove(ms);
  const int64_t target = clock_.runMs() + ms;
  while (platform::frameStartMs(framesRun_ + 1) <= target) step();
  if (clock_.runMs() < target) clock_.advance(target - clock_.runMs());
}

void HeadlessApp::frames(int n) {
  for (int i = 0; i < n; ++i) step();
}

void HeadlessApp::away(int64_t seconds) {
  if (seconds < -kMaxAwaySeconds || seconds > kMaxAwaySeconds) {
    throw std::invalid_argument(std::to_string(seconds) + " s is beyond " + std::to_string(kMaxAwaySeconds) +
                                " s (100 years) either way");
  }
  checkWall(clock_.wallMs(), seconds * 1000);
  clock_.jumpWall(seconds * 1000);
}

bool HeadlessApp::tap(std::string_view path) {
  platform::Clip* clip = core_->stage().findVisible(path);
  if (!clip) return false;
  std::optional<platform::Rect> box = clip->stageBounds();
  if (!box) return false;
  tapAt(box->x + box->w / 2, box->y + box->h / 2);
  return true;
}

void HeadlessApp::tapAt(double x, double y) {
  core_->stage().touchDown({x, y});
  core_->stage().touchUp({x, y});
}

void HeadlessApp::swipe(double x1, double y1, double x2, double y2, int64_t ms) {
  checkDuration(ms);
  // Frames in 64 bits: at most 24 hours of them, 2'592'000.
  const int64_t n =
      std::max<int64_t>(1, std::llround(static_cast<double>(ms) * platform::kFrameRate / 1000.0));
  checkMove(std::max<int64_t>(0, platform::frameStartMs(framesRun_ + n) - clock_.runMs()));
  platform::Stage& stage = core_->stage();
  stage.touchDown({x1, y1});
  for (int64_t i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / static_cast<double>(n);
    stage.touchMove({x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
    step();
  }
  stage.touchUp({x2, y2});
}

platform::Clip* HeadlessApp::findField(std::string_view field) const {
  return core_->root() ? fieldIn(*core_->root(), field) : nullptr;
}

bool HeadlessApp::type(std::string_view field, std::string_view text) {
  platform::Clip* owner = findField(field);
  if (!owner) return false;
  platform::TextField* f = owner->textField(field);
  if (!f || !f->isInput()) return false;
  core_->stage().focus(owner, field);
  core_->stage().textInput(text);
  return true;
}

bool HeadlessApp::key(std::string_view name) {
  platform::Stage& stage = core_->stage();
  if (name != "backspace" && name != "enter")
    throw std::invalid_argument("key: no key \"" + std::string(name) + "\"");
  platform::TextField* field = stage.focusedField();
  if (field == nullptr || !field->isInput()) return false;
  if (name == "backspace") {
    stage.backspace();
  } else {
    stage.enter();
  }
  return true;
}

bool HeadlessApp::link(double x, double y, const std::string& url) {
  // Views are drawn oldest first, so the newest one holding the point lies on top.
  for (int id = web_.count(); id >= 1; --id) {
    const WebViewRecord* view = web_.view(id);
    if (view->disposed || !view->viewport || !view->viewport->contains({x, y})) continue;
    web_.linkTapped(id, url);
    return true;
  }
  return false;
}

void HeadlessApp::deactivate() {
  core_->stage().deactivate();
}

void HeadlessApp::activate() {
  core_->stage().activate();
}

std::string HeadlessApp::label() const {
  return root().currentLabel();
}

platform::Clip& HeadlessApp::root() const {
  return *core_->root();
}

void HeadlessApp::shot(const std::string& path) {
  namespace fs = std::filesystem;
  // A shot stays inside the shots folder (or the working folder): the script checked the path's
  // words, and a folder on the way that is a link leading out of it is refused here.
  const fs::path base = options_.shotsDir.empty() ? fs::path(".") : fs::path(options_.shotsDir);
  const fs::path file = base / path;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path top = fs::weakly_canonical(base, ec);
  const fs::path folder = fs::weakly_canonical(file.parent_path(), ec);
  const auto [end, _] = std::mismatch(top.begin(), top.end(), folder.begin(), folder.end());
  if (ec || end != top.end()) {
    throw std::runtime_error("cannot write the screenshot " + file.string() +
                             ": it leads out of the folder " + base.string());
  }
  std::vector<platform::DrawOp> ops;
  platform::buildDisplayList(root(), ops);
  web_.draw(ops);  // web views lie over the game, as in the window
  Screenshot::write(file.string(), ops, options_.screenWidth, options_.screenHeight);
}

nlohmann::json HeadlessApp::dump() {
  nlohmann::json flags = nlohmann::json::object();
  if (game_.rootFlags) {
    for (const auto& [name, value] : game_.rootFlags(root())) flags[name] = flagJson(value);
  }
  nlohmann::json store = nlohmann::json::object();
  for (const auto& [key, value] : core_->store().entries()) store[key] = toJson(value);
  nlohmann::json sound = sound_.ledger();
  nlohmann::json effects = sound["effects"];
  sound.erase("effects");
  return {{"label", label()},         {"flag", flags},
          {"store", store},           {"music", sound},
          {"effects", effects},       {"web", web_.ledger()},
          {"video", video_.ledger()}, {"browser", browser_.ledger()},
          {"frame", framesRun_},      {"wallMs", clock_.wallMs()}};
}

std::map<std::string, platform::StoreValue> HeadlessApp::savedOnDisk() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(savePath_, ec)) return {};
  // The store reads the file and its write-ahead log together, as a relaunch does; it reads a copy of
  // both so that nothing it does on opening (a row dropped, a file set aside) touches the real save.
  const fs::path dir = makeTempDir(game_.config.storeFolder);
  const fs::path copy = dir / "saved.sqlite";
  std::map<std::string, platform::StoreValue> values;
  try {
    fs::copy_file(savePath_, copy);
    if (fs::exists(savePath_ + "-wal", ec)) fs::copy_file(savePath_ + "-wal", copy.string() + "-wal");
    auto hub = platform::StoreHub::forFile(copy.string());
    values = hub->open(game_.config.appId).entries();
  } catch (...) {
    fs::remove_all(dir, ec);
    throw;
  }
  fs::remove_all(dir, ec);
  return values;
}

nlohmann::json HeadlessApp::savedJson() const {
  nlohmann::json saved = nlohmann::json::object();
  for (const auto& [key, value] : savedOnDisk()) saved[key] = toJson(value);
  return saved;
}

}  // namespace frontend
