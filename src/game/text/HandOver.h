// A data book read once a start: the generated symbols need it while the asset library loads, and the
// classes bound right after need it again (and the texts' check after them, which takes the books
// the classes share). The first keeps what it read; the second takes it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace game {

template <class Book>
class HandOver {
 public:
  // Keeps the book read from dir for the next take of the same folder (on this thread).
  static void keep(const std::string& dir, Book book) { slot().emplace(dir, std::move(book)); }
  // The book kept for dir, handed over once; or, when none is, read by load.
  template <class Load>
  static Book take(const std::string& dir, Load load) {
    std::optional<std::pair<std::string, Book>>& kept = slot();
    if (kept && kept->first == dir) {
      Book book = std::move(kept->second);
      kept.reset();
      return book;
    }
    kept.reset();
    return load(dir);
  }
  // Forgets the book kept, if any (a start that begins drops what an earlier one left).
  static void drop() { slot().reset(); }

 private:
  static std::optional<std::pair<std::string, Book>>& slot() {
    static thread_local std::optional<std::pair<std::string, Book>> kept;
    return kept;
  }
};

}  // namespace game
