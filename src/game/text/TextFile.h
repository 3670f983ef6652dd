// The loader of the game's text files (data/text/*.json): pages checked field by field.
//
// A text file is one JSON object whose members are its entries: each entry is one page record or a
// list of them (see data/README.md). The game says which entries a file holds; loading refuses
// anything else and stops at the first fault with one line naming the file, the entry and the field:
//   data/text/tutorial.json: page 3: line: holds a control character (U+000A)
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/text/PageRecord.h"

namespace game {

// A text file that cannot be read or does not hold what the game needs.
class TextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One entry a file must hold.
struct TextEntry {
  std::string key;
  bool list = false;                                    // a list of pages rather than one page
  std::string item = "page";                            // how messages name a page of the list ("page 3")
  bool narrationOnly = false;                           // every page is narration
  std::vector<NameSlot> slots = {NameSlot::GivenName};  // the slots its texts may hold
  bool moods = false;  // its pages show the speaker's bust: a spoken page may give it a mood
};

// The checked pages of one file, by entry. Owns its records; hosts compose them when they show them.
class TextFile {
 public:
  // Objects and lists nest no deeper than this: the file, an entry's list, a page.
  static constexpr size_t kMaxDepth = 3;

  // Reads and checks a file that holds exactly these entries; throws TextError.
  static TextFile load(const std::string& path, const std::vector<TextEntry>& entries);
  // Checks JSON text as the file at path; throws TextError.
  static TextFile parse(std::string_view json, const std::string& path,
                        const std::vector<TextEntry>& entries);

  // "FILE: ENTRY: FIELD: what", leaving out the parts that are empty.
  static std::string message(const std::string& file, const std::string& entry, const std::string& field,
                             const std::string& what);

  const std::string& path() const { return path_; }
  // The page of a one-page entry.
  const PageRecord& page(std::string_view key) const;
  // The pages of an entry, in file order.
  const std::vector<PageRecord>& pages(std::string_view key) const;
  // How messages name an entry's page (index from 0): "page 3" in a list, the key for a one-page entry.
  std::string pageName(std::string_view key, size_t index) const;

 private:
  struct Entry {
    TextEntry wanted;
    std::vector<PageRecord> pages;
  };
  const Entry& entry(std::string_view key) const;

  std::string path_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace game
