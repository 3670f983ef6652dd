// The shell's page texts: the opening's prologue and naming pages, the name-entry warning, and the
// fourteen tutorial pages that the opening and the tutorial replay both show.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace game {

// The texts of data/text/opening.json and data/text/tutorial.json, checked on load. It owns nothing
// but the strings; hosts join the naming page with the player's names through naming().
class TextTables {
 public:
  static constexpr int kTutorialPages = 14;

  // Loads and checks both files of a folder; throws std::runtime_error "FILE: entry E: what".
  static TextTables loadDir(const std::string& dir);

  // The naming page with the family name directly followed by the given name in its 『』.
  std::string naming(const std::string& fname, const std::string& mname) const;

  std::string prologue;
  std::string warning;
  std::vector<std::string> tutorialPages;

 private:
  // The naming page around its names: before 『, between 』 and the end.
  std::string namingBefore_;
  std::string namingAfter_;
};

}  // namespace game
