// Loading the shell's pages through the game's text loader.
#include "game/shell/ShellTexts.h"

#include "game/text/TextFile.h"

namespace game {

namespace {
// The naming page holds her names together, family name first, inside these brackets.
constexpr const char* kNames = "『{fname}{mname}』";
}  // namespace

// Both files are loaded and checked before anything is returned, so a caller gets either a
// complete ShellTexts or an exception.
ShellTexts ShellTexts::load(const std::string& dir) {
  ShellTexts texts;
  const std::string openingFile = dir + "/opening.json";
  const TextFile opening = TextFile::load(
      openingFile,
      {
          {.key = "prologue", .narrationOnly = true, .slots = {}},
          {.key = "naming", .narrationOnly = true, .slots = {NameSlot::GivenName, NameSlot::FamilyName}},
          {.key = "warning", .narrationOnly = true, .slots = {}},
      });
  texts.prologue = opening.page("prologue");
  texts.naming = opening.page("naming");
  texts.warning = opening.page("warning");
  std::string naming = texts.naming.line.source();
  // The slot list alone does not fix the order or the brackets, so the exact run is cut out of a
  // copy and the rest searched. After one cut, a second 『{fname}{mname}』 or a stray {mname} still
  // leaves a '{' and is refused.
  const size_t at = naming.find(kNames);
  if (at != std::string::npos) naming.erase(at, std::string(kNames).size());
  if (at == std::string::npos || naming.find('{') != std::string::npos) {
    throw TextError(TextFile::message(openingFile, "naming", "line",
                                      std::string("must hold ") + kNames + " once, and no other slot"));
  }

  texts.tutorialFile = dir + "/tutorial.json";
  // The entry name is kept in the result and used for both the load and the lookup, so later
  // messages name the same entry.
  texts.tutorialEntry = "pages";
  const TextFile tutorial = TextFile::load(
      texts.tutorialFile, {{.key = texts.tutorialEntry, .list = true, .narrationOnly = true, .slots = {}}});
  texts.tutorial = tutorial.pages(texts.tutorialEntry);
  return texts;
}

}  // namespace game
