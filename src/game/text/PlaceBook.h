// Where each story scene plays: data/places.txt names the places (a backdrop picture each, drawn at
// one time of day), then the place and time of day of every story episode and talk, and each
// episode's title (its intro card and its album entry read it from here and nowhere else), whether
// the card names the boy yet, and what its transition card says.
//
//   place NAME TIME PICTURE
//   episode BOY EPISODE PLACE TIME NAME | TITLE
//   episode BOY EPISODE PLACE TIME NAME | TITLE | PASSAGE
//   talk BOY tkTOPIC PLACE TIME
//
// TIME is day, evening or night. An episode's NAME is "name" when the card shows the boy's name label
// (the story knows it by then) or "-" before he has given it; PASSAGE is the words of its transition
// card, given exactly when its frame map has a transition frame. A place drawn at day may be shown
// at evening or night (a wash of that time lies over it); one drawn at evening or night only at its
// own time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/text/EpisodeKind.h"

namespace game {

// The table of the story scenes' places and titles, inside the data folder.
inline constexpr const char* kPlacesFile = "places.txt";

enum class TimeOfDay { Day, Evening, Night };

struct PlaceRecord {
  std::string name;
  std::string picture;  // inside the pictures folder
  TimeOfDay drawn = TimeOfDay::Day;
  int line = 0;
};

// Where and when a scene plays.
struct Setting {
  PlaceRecord place;
  TimeOfDay time = TimeOfDay::Day;
  // True when the place's picture is drawn at another time than the scene's: a wash covers it.
  bool washed() const { return place.drawn != time; }
};

struct EpisodeStage {
  int boy = 0;
  EpisodeKind kind = EpisodeKind::LevelStory;
  int number = 0;
  Setting setting;
  bool named = false;   // the card shows the boy's name label
  std::string title;    // the episode's own title, without the album's "第K話"
  std::string passage;  // the transition card's words; empty when it has no transition frame
  int line = 0;
};

struct TalkStage {
  int boy = 0;
  int topic = 0;
  Setting setting;
  int line = 0;
};

class PlaceBook {
 public:
  // Reads and checks the file; throws TextError naming the file, the entry and the field.
  static PlaceBook load(const std::string& path);
  static PlaceBook parse(std::string_view text, const std::string& path);

  // Checks that every talk of (boy, topic) has its row; throws TextError naming this file.
  void checkTalks(const std::vector<std::pair<int, int>>& talks) const;

  // The row of an episode, or of a talk; nullptr when there is none.
  const EpisodeStage* episode(int boy, EpisodeKind kind, int number) const;
  const TalkStage* talk(int boy, int topic) const;
  // Every episode's row, in the file's order (the episodes check them against their records).
  const std::vector<EpisodeStage>& episodes() const { return episodes_; }
  // How messages name an episode's row: "boy 1 LS2".
  static std::string entryOf(const EpisodeStage& stage);

  // The caption of an album story entry ("第3話　TITLE") or present entry (the title).
  static std::string albumCaption(const EpisodeStage& stage);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<PlaceRecord> places_;
  std::vector<EpisodeStage> episodes_;
  std::vector<TalkStage> talks_;
};

}  // namespace game
