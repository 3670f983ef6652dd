// The start-up checks' cache files: the user's cache folder, and a file written whole or not at all.
//
// The picture and text checks keep what they found good between runs, keyed by what it depends on; a
// cache that cannot be read or written only costs the next start its checking, never a wrong result.
#pragma once

#include <filesystem>
#include <string>

namespace frontend {

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::filesystem::path userCacheFolder();

// Puts text in place as the file target (its folder made when missing): a new file renamed over the
// old one, so a reader never sees half of it. Returns false, leaving no stray file, when it cannot.
bool replaceCacheFile(const std::filesystem::path& target, const std::string& text);

}  // namespace frontend
