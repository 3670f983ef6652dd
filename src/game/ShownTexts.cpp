// Every page and caption of the data files with the box that shows it, for the front end's check.
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameData.h"
#include "game/ads/RequestPanel.h"
#include "game/talk/TalkBook.h"
#include "game/text/HandOver.h"
#include "platform/ShownText.h"

namespace game {
namespace {

// The story text box (opening, tutorial, talks, episodes), the request panels' and the answers'.
constexpr const char* kStoryBox = "シンボル526_9";
constexpr const char* kRequestBox = "シンボル1258_77";
constexpr const char* kAnswerButton = "ボタン_答え";

// A text field of a symbol of the library; throws naming both when it is missing.
platform::TextFieldDef fieldOf(const platform::AssetLibrary& assets, const std::string& symbol,
                               const std::string& name) {
  for (const platform::TextFieldDef& f : assets.get(symbol).textFields) {
    if (f.name == name) return f;
  }
  throw platform::AssetError("symbol " + symbol + " has no text field " + name);
}

}  // namespace

std::vector<platform::ShownText> shownTexts(const platform::AssetLibrary& assets, const Config& config) {
  // The data and the talks the classes were just bound with, else read again.
  const std::shared_ptr<const GameData> data = HandOver<std::shared_ptr<const GameData>>::take(
      config.dataDir, [&config](const std::string&) { return GameData::load(config); });
  const std::shared_ptr<const TalkBook> talkBook = HandOver<std::shared_ptr<const TalkBook>>::take(
      config.dataDir + "/talks",
      [](const std::string& dir) { return std::make_shared<const TalkBook>(TalkBook::load(dir)); });
  const TalkBook& talks = *talkBook;
  const RequestTexts requests = RequestTexts::load(config.dataDir + "/text/requests.json");
  const platform::TextFieldDef story = fieldOf(assets, kStoryBox, "myField");
  const platform::TextFieldDef request = fieldOf(assets, kRequestBox, "myField");
  const platform::TextFieldDef answer = fieldOf(assets, kAnswerButton, "answerText");
  // The widest names the name fields take: four full-width characters each.
  const std::string widest = "ＷＷＷＷ";
  std::vector<platform::ShownText> out;
  const auto add = [&](std::string where, const PageRecord& page, const std::string& boyLabel,
                       const platform::TextFieldDef& box) {
    out.push_back({std::move(where), page.compose({widest, widest, boyLabel}), box});
  };
  const std::string text = config.dataDir + "/text/";
  add(text + "opening.json: prologue: line", data->texts.prologue, "", story);
  add(text + "opening.json: naming: line", data->texts.naming, "", story);
  add(text + "opening.json: warning: line", data->texts.warning, "", story);
  for (size_t i = 0; i < data->texts.tutorial.size(); ++i) {
    add(data->texts.tutorialFile + ": " + data->texts.tutorialEntry + "[" + std::to_string(i) + "]: line",
        data->texts.tutorial[i], "", story);
  }
  for (int boy = 1; boy <= 4; ++boy) {
    const std::string label = data->boys.of(boy);
    const size_t b = static_cast<size_t>(boy - 1);
    add(text + "requests.json: review[" + std::to_string(b) + "]: line", requests.review[b], label, request);
    add(text + "requests.json: video[" + std::to_string(b) + "]: line", requests.video[b], label, request);
  }
  for (const TalkScript& script : talks.scenes()) {
    if (!script.written) continue;
    const std::string file = config.dataDir + "/talks/boy" + std::to_string(script.record.boy) + ".json: tk" +
                             std::to_string(script.record.topic) + ": ";
    const std::string label = data->boys.of(script.record.boy);
    for (const auto& [frame, page] : script.pages)
      add(file + "lines." + std::to_string(frame), page, label, story);
    for (int button = 1; button <= 9; ++button) {
      out.push_back({file + "answers." + script.record.buttonLabel(button), script.caption(button), answer});
    }
  }
  for (const EpisodeRecord& r : data->episodes.records) {
    if (!r.written) continue;
    const std::string file = config.dataDir + "/episodes/boy" + std::to_string(r.boy) + ".json: ";
    for (int k = 2; k < r.frameCount(); ++k) {
      if (r.codes[static_cast<size_t>(k - 1)].empty()) continue;
      add(file + r.name() + "." + std::to_string(k) + ": line", r.page(k), data->boys.of(r.boy), story);
    }
  }
  return out;
}

}  // namespace game
