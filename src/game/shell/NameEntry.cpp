// The name entry's fields, send and warning.
#include "game/shell/NameEntry.h"

#include <utility>

#include "game/shell/AppRoot.h"
#include "game/shell/NameRules.h"
#include "game/shell/SavedValues.h"
#include "game/shell/ShellData.h"
#include "platform/Defect.h"
#include "platform/Store.h"

namespace game {

namespace {

// The warning's message field.
constexpr const char* kWarningField = "msg";

// The input field of a name-entry instance (fnameText or mnameText); a defect when the instance is
// there but holds no field of its name.
platform::TextField* nameField(const platform::Clip& host, const char* name) {
  platform::Clip* holder = host.instance(name);
  platform::TextField* field = holder ? holder->textField(name) : nullptr;
  if (holder != nullptr && field == nullptr)
    platform::reportDefect(host.symbol().name + ": " + name + " holds no input field " + name);
  return field;
}

// The name a field holds as it may be stored (empty when the field is missing).
std::string fieldName(const platform::Clip& host, const char* name) {
  platform::TextField* field = nameField(host, name);
  return field ? cleanName(field->text) : std::string();
}

}  // namespace

void showNameFields(platform::Clip& host, std::string& fname, std::string& mname) {
  platform::Store& store = SaveStore(host);
  if (store.has("fname")) {
    fname = readSavedName(store, "fname").value_or("");
    mname = readSavedName(store, "mname").value_or("");
  } else {
    const Config& config = ShellData::of(host).config;
    fname = config.defaultFamilyName;
    mname = config.defaultGivenName;
  }
  for (auto [name, shown] : {std::pair{"fnameText", &fname}, std::pair{"mnameText", &mname}}) {
    if (platform::TextField* field = nameField(host, name)) {
      field->text = cleanName(*shown);
      field->maxChars = static_cast<int>(kMaxNameChars);
    }
  }
}

bool sendNames(platform::Clip& host, std::string& fname, std::string& mname) {
  if (platform::Clip* send = host.instance("sendBtn")) send->gotoAndPlay("off");
  const std::string family = fieldName(host, "fnameText");
  const std::string given = fieldName(host, "mnameText");
  if (family.empty() || given.empty()) {
    if (platform::Clip* arat = host.instance("arat")) {
      arat->gotoAndStop(2);
      if (platform::TextField* msg = arat->textField(kWarningField))
        msg->text = ShellData::of(host).texts.warning.compose(PageNames{mname, fname, {}});
    }
    return false;
  }
  fname = family;
  mname = given;
  platform::Store& store = SaveStore(host);
  store.setText("fname", fname);
  store.setText("mname", mname);
  store.flushOrRetryLater();
  return true;
}

}  // namespace game
