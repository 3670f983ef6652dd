// The text layout report: loads the texts, sets each with the real font in its box's text field.
#include "app/TextLayoutReport.h"

#include <cmath>

#include "app/KitchenCarGame.h"
#include "frontend/common/FontSet.h"
#include "frontend/common/TextLayout.h"
#include "game/ads/RequestPanel.h"
#include "game/episodes/EpisodeBook.h"
#include "game/shell/ShellTexts.h"
#include "game/shell/TypingTextBox.h"
#include "game/talk/TalkBook.h"
#include "game/text/BoyLabels.h"
#include "platform/Assets.h"

namespace program {

namespace {

// A text field of a symbol; throws naming both when the library lacks it.
const platform::TextFieldDef& fieldOf(const platform::AssetLibrary& assets, const std::string& symbol,
                                      const std::string& name) {
  // The first field of that name wins if a symbol has several.
  for (const platform::TextFieldDef& f : assets.get(symbol).textFields) {
    if (f.name == name) return f;
  }
  throw std::runtime_error(symbol + " has no text field " + name);
}

// One Report serves the whole run, so every text is measured with the same FontSet.
class Report {
 public:
  Report(std::ostream& out) : out_(out) {}

  // One text set in a field; labelled: its first line is the speaker's label, not counted.
  void print(const std::string& file, const std::string& entry, const std::string& speaker,
             const std::string& text, const platform::TextFieldDef& field, bool labelled) {
    // Captures this for fonts_, so it must not outlive the Report; it is used only within this
    // call.
    const frontend::Measure measure = [this](std::string_view t, double size) {
      return fonts_.measure(t, size);
    };
    const frontend::TextLayout layout =
        frontend::layoutText(text, field.size, field.w, field.h, false, measure);
    // The check for an empty layout keeps the unsigned size() - skip below from wrapping round
    // when a labelled text gives no lines.
    const size_t skip = labelled && !layout.lines.empty() ? 1 : 0;
    std::string lines;
    for (size_t i = skip; i < layout.lines.size(); ++i) {
      const frontend::TextLine& l = layout.lines[i];
      if (i > skip) lines += "⏎";
      if (l.x > 0) lines += "\u3000";
      // begin and end are byte offsets into text, so the slice must come from the same string that
      // was laid out.
      lines += frontend::visibleText(std::string_view(text).substr(l.begin, l.end - l.begin));
    }
    // The small addition keeps a quotient that should be whole from being floored one too low:
    // 5.9999999999 counts as 6, while 5.4 stays 5. With 6 lines of room, a labelled text is shown
    // against 5.
    const int room = static_cast<int>(std::floor(field.h / (field.size * frontend::kLeading) + 1e-9));
    // skip is cast to int so that the subtraction stays signed: a field with room for 0 lines
    // prints -1 for a labelled text, not a huge number. A text that is too long is still printed,
    // with N above MAX.
    out_ << file << '\t' << entry << '\t' << speaker << '\t' << lines << '\t' << layout.lines.size() - skip
         << '/' << room - static_cast<int>(skip) << '\n';
  }

  // A page record in a field.
  void page(const std::string& file, const std::string& entry, const game::PageRecord& page,
            const game::PageNames& names, const platform::TextFieldDef& field) {
    // Narration has no speaker's label, so its first line is counted as text.
    print(file, entry, game::speakerCode(page.speaker), page.compose(names), field,
          page.speaker != game::Speaker::Narration);
  }

 private:
  std::ostream& out_;
  frontend::FontSet fonts_;
};

}  // namespace

void printTextLayout(const std::string& dataDir, std::ostream& out) {
  frontend::GameModule module = gameModule();
  // Set before loading, because generateSymbols below reads its data through module.config.
  module.config.dataDir = dataDir;
  // The fields taken below are references obtained from this library, so it has to live until the
  // last line is printed.
  const platform::AssetLibrary assets = platform::AssetLibrary::loadDir(
      dataDir + "/assets",
      [&](platform::AssetLibrary& library) { module.generateSymbols(library, module.config); });
  const platform::TextFieldDef& box = fieldOf(assets, game::TypingTextBox::members().at(0).symbol, "myField");
  const platform::TextFieldDef& requestBox =
      fieldOf(assets, game::TypingTextBox::members().at(1).symbol, "myField");
  const platform::TextFieldDef& button = fieldOf(assets, "ボタン_答え", "answerText");
  const platform::TextFieldDef& warning = fieldOf(assets, "警告表示", "msg");

  const game::ShellTexts shell = game::ShellTexts::load(dataDir + "/text");
  const game::BoyLabels boys = game::BoyLabels::load(dataDir + "/text/boys.json");
  const game::RequestTexts requests = game::RequestTexts::load(dataDir + "/text/requests.json");
  const game::TalkBook talks = game::TalkBook::load(dataDir + "/talks");
  const game::EpisodeBook episodes = game::EpisodeBook::load(dataDir + "/episodes");
  const game::PageNames heroine{kReportName, kReportName, {}};

  Report report(out);
  report.page("text/opening.json", "prologue", shell.prologue, {}, box);
  report.page("text/opening.json", "naming", shell.naming, heroine, box);
  report.page("text/opening.json", "warning", shell.warning, heroine, warning);
  for (size_t i = 0; i < shell.tutorial.size(); ++i) {
    report.page("text/tutorial.json", "page " + std::to_string(i + 1), shell.tutorial[i], {}, box);
  }
  // The pairs hold pointers, so neither list is copied.
  for (const auto& [key, lines] :
       {std::pair{"review", &requests.review}, std::pair{"video", &requests.video}}) {
    for (size_t i = 0; i < lines->size(); ++i) {
      // The lists count from 0 and the boys from 1: entry 0 is printed as "boy 1" and takes the
      // label of boy 1.
      const game::PageNames names{kReportName, kReportName, boys.of(static_cast<int>(i) + 1)};
      report.page("text/requests.json", std::string(key) + " boy " + std::to_string(i + 1), (*lines)[i],
                  names, requestBox);
    }
  }
  for (const game::TalkScript& script : talks.scenes()) {
    // Scenes not yet written are left out of the report instead of failing it.
    if (!script.written) continue;
    const std::string file = "talks/boy" + std::to_string(script.record.boy) + ".json";
    const std::string topic = "tk" + std::to_string(script.record.topic);
    const game::PageNames names{kReportName, {}, boys.of(script.record.boy)};
    for (const auto& [frame, page] : script.pages) {
      report.page(file, topic + " f" + std::to_string(frame), page, names, box);
    }
    // Captions have no speaker's label, so labelled is false and their first line counts.
    for (int b = 1; b <= 9; ++b) {
      report.print(file, topic + " " + script.record.buttonLabel(b), "-", script.caption(b), button, false);
    }
  }
  for (const game::EpisodeRecord& r : episodes.records) {
    if (!r.written) continue;
    const std::string file = "episodes/boy" + std::to_string(r.boy) + ".json";
    const game::PageNames names{kReportName, {}, boys.of(r.boy)};
    for (int k = 1; k <= r.frameCount(); ++k) {
      // Frames count from 1 and codes from 0, so frame 16 looks at codes[15]. A frame with an
      // empty code is skipped but keeps its number, so the printed numbers can have gaps.
      if (r.codes[static_cast<size_t>(k - 1)].empty()) continue;
      report.page(file, r.name() + "." + std::to_string(k), r.page(k), names, box);
    }
  }
}

}  // namespace program
