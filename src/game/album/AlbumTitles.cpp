// Writing the episodes' titles into the album entries' art.
#include "game/album/AlbumTitles.h"

#include "game/album/AlbumPresentMenu.h"
#include "game/album/AlbumStoryMenu.h"

namespace game {

namespace {

// The art placed as `entry` on a menu's symbol, captioned with the title of that episode.
void title(platform::AssetLibrary& library, const std::string& menu, const std::string& entry,
           const EpisodeStage* stage) {
  const platform::Symbol* found = library.find(menu);
  if (found == nullptr || stage == nullptr) return;  // the bindings' and the table's checks name these
  for (const platform::Placement& p : found->placements) {
    if (p.name != entry) continue;
    const platform::Symbol* art = library.find(p.symbol);
    if (art == nullptr) return;  // the library's check names it
    if (!art->look.caption.empty())
      throw platform::AssetError(art->file + ": symbol " + art->name +
                                 ": caption: the album's titles come from the places table; remove it");
    platform::Symbol titled = *art;
    titled.look.caption = PlaceBook::albumCaption(*stage);
    library.add(std::move(titled));
    return;
  }
}

}  // namespace

void titleAlbumEntries(platform::AssetLibrary& library, const PlaceBook& places) {
  for (const AlbumStoryMenu::Member& m : AlbumStoryMenu::members()) {
    for (int story = m.first; story <= m.last; ++story)
      title(library, m.symbol, AlbumStoryMenu::entryName(story),
            places.episode(m.boy, EpisodeKind::LevelStory, story));
  }
  for (const AlbumPresentMenu::Member& m : AlbumPresentMenu::members()) {
    for (int present = 1; present <= AlbumPresentMenu::kPresents; ++present)
      title(library, m.symbol, AlbumPresentMenu::entryName(present),
            places.episode(m.boy, EpisodeKind::Present, present));
  }
}

}  // namespace game
